// The initial program: what every program holds before the factory bank or a chunk replaces it,
// and what a program text leaves out.
#pragma once

#include <array>

#include "model/ProgramRecord.h"

// Each wavetable's initial cycle: a smooth, sine-like shape pinned to 0 at both ends.
constexpr std::array<StoredPoint, 5> kInitialPoints{{{0, 0.0f, kMaxMultiplicity},
                                                     {2047, 1.0f, kMinMultiplicity},
                                                     {4095, 0.0f, kMaxMultiplicity},
                                                     {6143, -1.0f, kMinMultiplicity},
                                                     {kPointXMax, 0.0f, kMaxMultiplicity}}};

// Named "Init", every parameter at its default, the four routes at their initial rows (off), and
// the initial cycle in all four wavetables. Bytes not named here are zero.
ProgramRecord initialProgram();
