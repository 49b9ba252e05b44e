// The tables a voice looks up by note and by velocity, and the sample rate the note tables follow.
//
// Threads: every value is read whole (relaxed atomics) on any thread, the audio thread included.
// setSampleRate and update run on one non-audio thread at a time (the model's edit lock).
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>

constexpr int kNumVelocityMaps = 3;
constexpr int kNumNotes = 128;
constexpr float kDefaultSampleRate = 44100.0f;

class NoteTables {
public:
    // The velocity maps, and the note tables for the default rate.
    NoteTables() noexcept;

    float sampleRate() const noexcept { return rate.load(std::memory_order_relaxed); }
    // A rate that could not be played (zero, negative, not finite) changes nothing.
    void setSampleRate(float newRate) noexcept;
    // Recomputes the note tables from the current rate.
    void update() noexcept;

    // Inline: the oscillators and LFOs of every voice look up once per block.
    double phaseStep(int note) const noexcept {  // cycle units (8192) per sample
        return std::atomic_ref<double>(const_cast<double&>(notePhaseStep[clampNote(note)]))
            .load(std::memory_order_relaxed);
    }
    double frequency(int note) const noexcept {  // Hz
        return std::atomic_ref<double>(const_cast<double&>(noteFrequency[clampNote(note)]))
            .load(std::memory_order_relaxed);
    }
    double velocityValue(int map, int velocity) const noexcept;

private:
    static std::size_t clampNote(int note) noexcept {
        return static_cast<std::size_t>(std::clamp(note, 0, kNumNotes - 1));
    }
    std::atomic<float> rate{kDefaultSampleRate};
    std::array<std::array<double, kNumNotes>, kNumVelocityMaps> velocityMap{};
    // Doubles shared with the audio thread are 8-aligned, as whole-value atomic access needs.
    alignas(8) std::array<double, kNumNotes> noteFrequency{};
    alignas(8) std::array<double, kNumNotes> notePhaseStep{};
};
