#include "model/TableSet.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace {

constexpr double kTwoPiOver32768 = 0.00019174759848570515;  // sine slot step, 2 pi / 32768
constexpr double kUniformScale = 3.0518509447574615e-05;    // float nearest 1/32767
constexpr double kNoiseDeviation = 0.5;
constexpr int kFftSizes[Wavetable::kNumLevels] = {32768, 8192, 4096, 2048, 1024, 512, 256,
                                                  128,   64,   32,   16,   8,    4};
constexpr int kSpectrumLevel = 6;  // 256 samples: the level whose spectrum the editor shows
constexpr int kSpectrumHarmonics = 64;

// The classic linear congruential generator, one state per thread starting at 1, so that the
// noise table is the same on every platform.
int nextRandom() noexcept {
    thread_local std::uint32_t state = 1;
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fffu);
}

}  // namespace

static_assert(std::atomic<std::uint8_t>::is_always_lock_free);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
static_assert(std::atomic<std::thread::id>::is_always_lock_free);

TableSet::TableSet() {
    for (int level = 0; level < Wavetable::kNumLevels; ++level) {
        fft[static_cast<std::size_t>(level)] = std::make_unique<Fft>(kFftSizes[level]);
        fftByLevel.byLevel[level] = fft[static_cast<std::size_t>(level)].get();
    }

    // Level 0 of the fixed slots.
    for (int k = 0; k < Wavetable::kLevel0Size; ++k) {
        const double t = k / 8192.0;
        levels.level0[index(Slot::Sine)][k] = static_cast<float>(std::sin(k * kTwoPiOver32768));
        levels.level0[index(Slot::Saw)][k] = static_cast<float>(k / 16384.0 - 1.0);
        levels.level0[index(Slot::Square)][k] = k < 16384 ? -1.0f : 1.0f;
        levels.level0[index(Slot::Triangle)][k] =
            static_cast<float>(k <= 8191 ? t : (k <= 24575 ? 2.0 - t : t - 4.0));
    }
    for (Slot s : {Slot::Silence, Slot::Sine, Slot::Saw, Slot::Square, Slot::Triangle}) {
        build(index(s), false);
    }

    // Gaussian noise by Box-Muller, one value per pair of draws; a first draw of 0 is drawn
    // again, since its logarithm is infinite.
    for (int k = 0; k < kNoiseSize; ++k) {
        int r1 = nextRandom();
        while (r1 == 0) r1 = nextRandom();
        const int r2 = nextRandom();
        const double u1 = r1 * kUniformScale;
        const double u2 = r2 * kUniformScale;
        noiseTable[static_cast<std::size_t>(k)] =
            static_cast<float>(std::cos(2.0 * std::numbers::pi * u2) *
                               std::sqrt(-2.0 * std::log(u1)) * kNoiseDeviation);
    }
}

TableSet::~TableSet() = default;

void TableSet::beginAudioBlock() noexcept {
    audioThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    audioEpoch.fetch_add(1, std::memory_order_seq_cst);
}

void TableSet::endAudioBlock() noexcept { audioEpoch.fetch_add(1, std::memory_order_seq_cst); }

bool TableSet::onAudioThread() const noexcept {
    return std::this_thread::get_id() == audioThread.load(std::memory_order_relaxed);
}

void TableSet::waitForRetiredCopy(std::size_t slot) noexcept {
    // The copy about to be rewritten was live until the last switch; a block that was running
    // then may still read it, so wait for that block (never the other way round).
    const std::uint32_t epoch = retiredEpoch[slot];
    if ((epoch & 1u) == 0) return;
    while (audioEpoch.load(std::memory_order_seq_cst) == epoch) std::this_thread::yield();
}

void TableSet::build(int slot, bool spectral) noexcept {
    if (slot < 0 || slot >= kNumSlots) return;
    const auto s = static_cast<std::size_t>(slot);
    if (onAudioThread()) buildsOnAudioThread.fetch_add(1, std::memory_order_relaxed);
    waitForRetiredCopy(s);
    auto& live = liveMips[s];
    const int target = 1 - live.load(std::memory_order_relaxed);
    Wavetable::SlotMips& out = levels.mips[s][target];
    if (spectral) {
        Wavetable::buildSpectral(levels.level0[s], out, spectra, fftByLevel);
    } else {
        Wavetable::buildAveraged(levels.level0[s], out);
    }
    Wavetable::computeCompanions(out);
    builtSpectral[s] = spectral;
    live.store(static_cast<std::uint8_t>(target), std::memory_order_seq_cst);
    retiredEpoch[s] = audioEpoch.load(std::memory_order_seq_cst);
}

void TableSet::refreshSpectrum(int slot) noexcept {
    const OctaveTable table = octaveTable(slot, kSpectrumLevel - 1);
    float* spectrum = spectra.at(kSpectrumLevel);
    fftByLevel.byLevel[kSpectrumLevel]->forward(table.samples, spectrum);
    const std::ptrdiff_t half = Wavetable::levelSize(kSpectrumLevel) / 2;
    std::fill(spectrum + kSpectrumHarmonics, spectrum + half, 0.0f);
    std::fill(spectrum + half + kSpectrumHarmonics, spectrum + 2 * half, 0.0f);
}

const float* TableSet::displaySpectrum() const noexcept { return spectra.at(kSpectrumLevel); }
