// Storage and arithmetic of the mip levels of one table slot: level 0 holds 32768 samples of one
// cycle, levels 1..12 hold 8192 down to 4 samples, each with its linear and cubic companions.
#pragma once

#include <cstdint>

class Fft;

namespace Wavetable {

constexpr int kNumLevels = 13;      // 0..12
constexpr int kLevel0Size = 32768;  // samples of level 0
constexpr int kMipSamples = 16380;  // levels 1..12 of one slot together
constexpr int kNumOctaves = 12;     // octave b is level b + 1

// Samples per cycle at a level: 32768, then 8192 >> (level - 1).
constexpr int levelSize(int level) { return level == 0 ? kLevel0Size : 8192 >> (level - 1); }
// Start of level 1..12 inside a slot's mip arrays: 16384 - 2 * size.
constexpr int mipOffset(int level) { return 16384 - 2 * levelSize(level); }

// Levels 1..12 of one slot and their interpolation companions, level L at mipOffset(L).
struct SlotMips {
    float samples[kMipSamples];  // s[j]
    float delta[kMipSamples];    // s[j+1] - s[j], wrapping at the end of each level
    // Catmull-Rom {c3, c2, c1, s} of each index side by side: a cubic read takes one load.
    float cubicRecords[kMipSamples][4];
};

// Packed spectra of every transform size, one buffer per level (32768, 8192, ..., 4).
struct SpectrumBuffers {
    float level0[32768];
    float mips[kMipSamples];  // level L at mipOffset(L)
    float* at(int level) noexcept { return level == 0 ? level0 : mips + mipOffset(level); }
    const float* at(int level) const noexcept {
        return level == 0 ? level0 : mips + mipOffset(level);
    }
};

// The thirteen transforms, indexed by level (sizes 32768, 8192, ..., 4).
struct FftSet {
    Fft* byLevel[kNumLevels];
};

// Levels 1..12 from level 0 by plain averaging (four samples, then pairs).
void buildAveraged(const float* level0, SlotMips& out) noexcept;
// Levels 1..12 from level 0 by removing, per level, the harmonics it cannot hold.
void buildSpectral(const float* level0, SlotMips& out, SpectrumBuffers& spectra,
                   const FftSet& ffts) noexcept;
// Differences and Catmull-Rom coefficients of levels 1..12 from their samples.
void computeCompanions(SlotMips& out) noexcept;

}  // namespace Wavetable
