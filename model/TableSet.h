// The level tables of the nine table slots, how a rebuilt slot is published to the audio thread,
// the noise table, and the spectrum the editor shows.
//
// Threads: the audio thread brackets each block with beginAudioBlock/endAudioBlock and reads
// octaveTable and noise, lock-free. Everything else (level 0 writes, build, refreshSpectrum,
// displaySpectrum) runs on one non-audio thread at a time (the model's edit lock). Publication:
// each slot has two copies of its levels; build writes the spare copy and makes it live with one
// store. Before it rewrites a copy it waits for the block that may still read it, which began
// before the copy was retired; the audio thread never waits for a build.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>

#include "wavetable/Fft.h"
#include "wavetable/MipLevels.h"

constexpr int kNumSlots = 9;  // table slots 0..8
constexpr int kNoiseSize = 16384;

// Table slots; the oscillator type equals the slot, and type 9 plays the noise table.
enum class Slot : int {
    Silence = 0,
    Wavetable1 = 1,
    Wavetable2 = 2,
    Wavetable3 = 3,
    Wavetable4 = 4,
    Sine = 5,
    Saw = 6,
    Square = 7,
    Triangle = 8,
};
constexpr int kNoiseOscillator = 9;
constexpr int index(Slot s) { return static_cast<int>(s); }

// What an oscillator reads for one octave of one slot.
struct OctaveTable {
    const float* samples;       // one cycle of `length` samples
    const float* delta;         // linear slopes
    const float* cubicRecords;  // {c3, c2, c1, s} per index, four floats each
    int length;                 // 8192 >> octave
};

class TableSet {
public:
    // The transforms, the fixed slots (silence, sine, saw, square, triangle) built by averaging,
    // and the noise table (the C library's classic generator on this thread).
    TableSet();
    ~TableSet();
    TableSet(const TableSet&) = delete;
    TableSet& operator=(const TableSet&) = delete;

    // ---- audio thread (or any thread), lock-free ----

    // Octave 0..11 (level octave + 1) of a slot, as last published. Inline: every oscillator
    // of every voice asks once per block.
    OctaveTable octaveTable(int slot, int octave) const noexcept {
        const std::size_t s = clampSlot(slot);
        octave = std::clamp(octave, 0, Wavetable::kNumOctaves - 1);
        // Sequentially consistent, like the block bracket, so that a block begun after a switch
        // plays the new copy (which the rebuild relies on to rewrite the old one).
        const int live = liveMips[s].load(std::memory_order_seq_cst);
        const Wavetable::SlotMips& m = levels.mips[s][live];
        const int offset = Wavetable::mipOffset(octave + 1);
        return {m.samples + offset, m.delta + offset, m.cubicRecords[offset],
                Wavetable::levelSize(octave + 1)};
    }
    const float* noise() const noexcept { return noiseTable.data(); }
    // The block bracket: a build never rewrites levels that a running block may read.
    void beginAudioBlock() noexcept;
    void endAudioBlock() noexcept;
    // The thread that began the last block; no thread until a block was rendered.
    bool onAudioThread() const noexcept;
    // Builds made on the audio thread (0 while the audio path builds nothing).
    std::uint32_t audioThreadBuilds() const noexcept {
        return buildsOnAudioThread.load(std::memory_order_relaxed);
    }

    // ---- one non-audio thread at a time ----

    // Level 0 of a slot (32768 samples), which a build turns into levels 1..12.
    float* level0(int slot) noexcept { return levels.level0[clampSlot(slot)]; }
    const float* level0(int slot) const noexcept { return levels.level0[clampSlot(slot)]; }
    // Rebuilds and publishes levels 1..12 of a slot, band-limited when spectral. May wait for
    // the running audio block; overwrites the display spectrum (refresh it afterwards).
    void build(int slot, bool spectral) noexcept;
    // How the slot's live levels were built.
    bool builtSpectrally(int slot) const noexcept { return builtSpectral[clampSlot(slot)]; }
    // The display spectrum of a slot's 256-sample level, harmonics above 64 cleared.
    void refreshSpectrum(int slot) noexcept;
    const float* displaySpectrum() const noexcept;

private:
    struct LevelTables {
        float level0[kNumSlots][Wavetable::kLevel0Size];
        Wavetable::SlotMips mips[kNumSlots][2];  // two copies per slot: one live, one spare
    };
    static std::size_t clampSlot(int slot) noexcept {
        return static_cast<std::size_t>(std::clamp(slot, 0, kNumSlots - 1));
    }
    void waitForRetiredCopy(std::size_t slot) noexcept;

    std::array<float, kNoiseSize> noiseTable{};
    LevelTables levels{};
    std::array<std::atomic<std::uint8_t>, kNumSlots> liveMips{};  // which copy plays
    std::array<std::uint32_t, kNumSlots> retiredEpoch{};          // audio epoch at the last switch
    std::array<bool, kNumSlots> builtSpectral{};
    Wavetable::SpectrumBuffers spectra{};
    std::array<std::unique_ptr<Fft>, Wavetable::kNumLevels> fft;  // 32768, 8192, ..., 4
    Wavetable::FftSet fftByLevel{};
    std::atomic<std::uint32_t> audioEpoch{0};  // odd while the audio thread renders a block
    std::atomic<std::thread::id> audioThread{};
    std::atomic<std::uint32_t> buildsOnAudioThread{0};
};
