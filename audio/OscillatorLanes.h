// What the oscillators' mixing kernel (OscillatorKernels.h) works on: up to three oscillators'
// read positions over a stretch of samples, already worked out, and their tables and gains.
#pragma once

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

}  // namespace Audio
