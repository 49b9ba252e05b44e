// The instruction set of the audio kernels, chosen once: the widest that the processor and the
// system support (AVX-512, AVX2, or SSE2, the baseline every build runs on), or no wider than
// the one the environment variable VORNALUX_SIMD names ("sse2", "avx2"). All give the same bits:
// the kernels use no fused multiply-add and the same operations in every lane.
#pragma once

#include <array>

#include "audio/OscillatorLanes.h"
#include "audio/VoiceMix.h"
#include "audio/filters/FilterLanes.h"

namespace Audio::Simd {

enum class Path : int { Sse2, Avx2, Avx512 };
constexpr Path kPaths[] = {Path::Sse2, Path::Avx2, Path::Avx512};

// The kernels of one path. Arrays of count doubles; in and out may be the same array.
struct Kernels {
    Path path;
    void (*sin)(const double* in, double* out, int count) noexcept;
    void (*exp2)(const double* in, double* out, int count) noexcept;
    // The resonant filters' recursions by voice count (FilterLanes.h) and, for the
    // state-variable filter, by output node.
    using StateVariableRow = std::array<StateVariableKernel, kLaneCounts>;
    std::array<LadderKernel, kLaneCounts> ladder;
    std::array<StateVariableRow, kStateVariableNodes> stateVariable;
    // The wavetable oscillators' mix by read rule, centred (0 no, 1 yes) and count - 1.
    using MixRow = std::array<OscillatorKernel, kMixedOscillators>;
    std::array<std::array<MixRow, 2>, kMixRules> mix;
    // The same mix for several voices side by side, one per lane: `mixVoices` voices per call,
    // and `fewerMixVoices` (no more) per call of `fewerVoices` for the voices left over.
    using VoicesRow = std::array<OscillatorVoicesKernel, kMixedOscillators>;
    using VoicesTable = std::array<std::array<VoicesRow, 2>, kMixRules>;
    VoicesTable voices;
    int mixVoices;
    VoicesTable fewerVoices;
    int fewerMixVoices;
    // One voice's run-away check and mix into the outputs (VoiceMix.h).
    VoiceMixKernel voiceMix;
    // The voices the engine renders as one group: as many as one filter run takes, so that the
    // group's buffers stay in the nearest cache between its steps.
    int groupVoices;
};

// The active kernels: chosen at the first call from the processor's flags and VORNALUX_SIMD,
// without a lock (a race between two first calls picks the same set twice). Any thread.
const Kernels& active() noexcept;
// Whether this build and processor can run the path.
bool supported(Path path) noexcept;
// The kernels of a supported path (the SSE2 ones for an unsupported path).
const Kernels& of(Path path) noexcept;
// Makes a supported path the active one (tests and benchmarks compare the paths with it); not
// while another thread renders. Returns false, changing nothing, for an unsupported path.
bool use(Path path) noexcept;
const char* name(Path path) noexcept;

}  // namespace Audio::Simd
