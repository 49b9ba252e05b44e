// The tables a voice looks up by note and by velocity, and the sample rate the note tables follow.
//
// Threads: every value is read whole (relaxed atomics) on any thread, the audio thread included.
// setSampleRate and update run on one non-audio thread at a time (the model's edit lock).
#pragma once

#include <array>
#include <atomic>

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

    double phaseStep(int note) const noexcept;  // cycle units (8192) per sample
    double frequency(int note) const noexcept;  // Hz
    double velocityValue(int map, int velocity) const noexcept;

private:
    std::atomic<float> rate{kDefaultSampleRate};
    std::array<std::array<double, kNumNotes>, kNumVelocityMaps> velocityMap{};
    // Doubles shared with the audio thread are 8-aligned, as whole-value atomic access needs.
    alignas(8) std::array<double, kNumNotes> noteFrequency{};
    alignas(8) std::array<double, kNumNotes> notePhaseStep{};
};
