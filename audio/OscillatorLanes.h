// What the oscillators' mixing kernel (OscillatorKernels.h) works on: up to three oscillators'
// read positions over a stretch of samples, already worked out, and their tables and gains.
#pragma once

#include <cstdint>

namespace Audio {

struct OscillatorRead {
    const double* phase;   // read position of each sample, in [0, table length)
    const float* s;        // samples
    const float* d;        // linear slopes (linear rule)
    const float* records;  // {c3, c2, c1, s} Catmull-Rom records, four floats each (cubic rule)
    unsigned mask;         // table length - 1
    double volume;
    double gainLeft;
    double gainRight;
};

// left[i] and right[i] = the oscillators' outputs volume * y, panned and added in oscillator
// order, for i < count; with every oscillator centred one sum serves both channels.
struct OscillatorMix {
    OscillatorRead osc[3];
    double* left;
    double* right;
    int count;
};

// Kernels by read rule (none, linear, cubic), centred or not, and oscillator count 1..3.
// Audio thread.
using OscillatorKernel = void (*)(const OscillatorMix& mix) noexcept;
constexpr int kMixRules = 3;
constexpr int kMixedOscillators = 3;

// Most voices one voice-parallel mix reads side by side (one per vector lane).
constexpr int kMaxMixVoices = 8;

// One oscillator of each of several voices: each lane its own table, phase, step and gains.
struct OscillatorVoiceLanes {
    const float* s[kMaxMixVoices];
    const float* d[kMaxMixVoices];
    const float* records[kMaxMixVoices];
    double phase[kMaxMixVoices];   // read position of the next sample, in [0, length)
    double length[kMaxMixVoices];  // table length
    double step[kMaxMixVoices];    // constant over the stretch (no pitch modulation)
    std::int32_t mask[kMaxMixVoices];
    double volume[kMaxMixVoices];
    double gainLeft[kMaxMixVoices];
    double gainRight[kMaxMixVoices];
};

// Several voices with the same oscillator count, read rule and pan layout, mixed side by side:
// voice v's sums into left[v] and right[v] for samples 0..count-1, each sample read before its
// phase advances (the phases are written back). Per lane the same operations, in the same order,
// as the one-voice kernel with its phase chain.
struct OscillatorVoices {
    OscillatorVoiceLanes osc[kMixedOscillators];
    double* left[kMaxMixVoices];
    double* right[kMaxMixVoices];
    int count;
};
using OscillatorVoicesKernel = void (*)(OscillatorVoices& voices) noexcept;

}  // namespace Audio
