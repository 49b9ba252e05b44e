// Mip levels of one slot. Arithmetic is done in double and rounded once to the stored float, so
// a constant cycle stays exactly constant and averages of one half-cycle of a square stay +-1.
#include "wavetable/MipLevels.h"

#include <cstddef>

#include "wavetable/Fft.h"

namespace Wavetable {

namespace {

constexpr int kFirstMip = 1;  // levels 1..12 live in SlotMips

bool completeSet(const FftSet& ffts) noexcept {
    for (int level = 0; level < kNumLevels; ++level) {
        const Fft* fft = ffts.byLevel[level];
        if (fft == nullptr || fft->size() != levelSize(level)) return false;
    }
    return true;
}

}  // namespace

void buildAveraged(const float* level0, SlotMips& out) noexcept {
    // Level 1: means of four level-0 samples; then each level is the pairwise mean of the last.
    float* first = out.samples + mipOffset(kFirstMip);
    for (std::ptrdiff_t j = 0; j < levelSize(kFirstMip); ++j) {
        const float* x = level0 + 4 * j;
        const double sum = double(x[0]) + x[1] + x[2] + x[3];
        first[j] = static_cast<float>(0.25 * sum);
    }
    for (int level = kFirstMip + 1; level < kNumLevels; ++level) {
        const float* above = out.samples + mipOffset(level - 1);
        float* s = out.samples + mipOffset(level);
        for (std::ptrdiff_t j = 0; j < levelSize(level); ++j) {
            s[j] = static_cast<float>(0.5 * (double(above[2 * j]) + above[2 * j + 1]));
        }
    }
}

void buildSpectral(const float* level0, SlotMips& out, SpectrumBuffers& spectra,
                   const FftSet& ffts) noexcept {
    if (!completeSet(ffts)) {
        buildAveraged(level0, out);  // no transforms to band-limit with: still follow level 0
        return;
    }
    ffts.byLevel[0]->forward(level0, spectra.at(0));
    for (int level = kFirstMip; level < kNumLevels; ++level) {
        // Keep DC, harmonics 1..M/4-1 and the Nyquist term of the larger spectrum; the factor
        // M / sourceSize (0.25, then 0.5) keeps every amplitude through the shorter inverse.
        const int m = levelSize(level);
        const int sourceSize = levelSize(level - 1);
        const float gain = static_cast<float>(m) / static_cast<float>(sourceSize);
        const float* source = spectra.at(level - 1);
        float* spectrum = spectra.at(level);
        for (int k = 0; k < m / 4; ++k) {
            spectrum[k] = gain * source[k];
            spectrum[m / 2 + k] = gain * source[sourceSize / 2 + k];
        }
        float* s = out.samples + mipOffset(level);
        ffts.byLevel[level]->inverse(spectrum, s);
        const float scale = 1.0f / static_cast<float>(m);  // a power of two: exact
        for (int j = 0; j < m; ++j) s[j] *= scale;
    }
}

void computeCompanions(SlotMips& out) noexcept {
    for (int level = kFirstMip; level < kNumLevels; ++level) {
        const int offset = mipOffset(level);
        const int mask = levelSize(level) - 1;  // indices wrap modulo the level size
        const float* s = out.samples + offset;
        for (int j = 0; j <= mask; ++j) {
            const double before = s[(j - 1) & mask];
            const double here = s[j];
            const double next = s[(j + 1) & mask];
            const double after = s[(j + 2) & mask];
            out.delta[offset + j] = static_cast<float>(next - here);
            float* record = out.cubicRecords[offset + j];
            record[0] = static_cast<float>(0.5 * (3.0 * (here - next) - before + after));
            record[1] = static_cast<float>((2.0 * next + before) - 0.5 * (5.0 * here + after));
            record[2] = static_cast<float>(0.5 * (next - before));
            record[3] = s[j];
        }
    }
}

}  // namespace Wavetable
