// What the resonant filters' kernels (FilterKernels.h) work on: the state of up to
// kMaxFilterLanes voices, both channels, and one stretch of their buffers and per-sample
// coefficients. Plain records, shared by the kernels of every instruction set.
#pragma once

#include "audio/filters/Filter.h"

namespace Audio {

// One stretch of samples 0..count-1 of `voices` voices (1, 2, 4, 8 or 16; unused voices point
// at scratch). coef[v] is voice v's coefficient records, `stride` doubles apart (0: one record for
// the whole stretch).
struct LaneIo {
    double* left[kMaxFilterLanes];
    double* right[kMaxFilterLanes];
    const double* coef[kMaxFilterLanes];
    int stride;
    int count;
};

struct LadderLanes {
    double lastOut[kMaxFilterLanes][2];   // per voice, left and right
    double stage[kMaxFilterLanes][4][2];  // per voice and stage, left and right
};

struct StateVariableLanes {
    double low[kMaxFilterLanes][2];
    double high[kMaxFilterLanes][2];
    double band[kMaxFilterLanes][2];
};

// Kernels per voice count: index 0..4 for 1, 2, 4, 8, 16 voices. A ladder record is {k, fb};
// a state-variable record {omega, f, q}. Audio thread.
using LadderKernel = void (*)(LadderLanes& state, const LaneIo& io) noexcept;
using StateVariableKernel = void (*)(StateVariableLanes& state, const LaneIo& io) noexcept;
constexpr int kLaneCounts = 5;
constexpr int kStateVariableNodes = 5;  // Chamberlin12dB::Node: low, high, band, peak, notch

}  // namespace Audio
