// The AVX2 kernels: four lanes per vector, two voices' left and right in a filter. This file
// alone is compiled with -mavx2 (never -mfma); its functions run only when the processor
// supports AVX2. The entry points realign the stack, which 32-bit Windows keeps at 4 bytes
// only, for the compiler's 32-byte spills.
#include "audio/Simd.h"
#include "audio/VecMathKernels.h"
#include "audio/OscillatorKernels.h"
#include "audio/filters/FilterKernels.h"

#if defined(__i386__)
#define VORNALUX_AVX_ENTRY __attribute__((force_align_arg_pointer))
#else
#define VORNALUX_AVX_ENTRY
#endif

namespace Audio {

namespace {

using V4 = VecMath::Types<4>::Double;

VORNALUX_AVX_ENTRY void sinAvx2(const double* in, double* out, int count) noexcept {
    VecMath::mapArray<4>(in, out, count, [](V4 v) noexcept { return VecMath::sin<4>(v); });
}

VORNALUX_AVX_ENTRY void exp2Avx2(const double* in, double* out, int count) noexcept {
    VecMath::mapArray<4>(in, out, count, [](V4 v) noexcept { return VecMath::exp2<4>(v); });
}

// One voice fills only half a vector: it runs on two lanes.
template <int voices>
VORNALUX_AVX_ENTRY void ladderAvx2(LadderLanes& state, const LaneIo& io) noexcept {
    FilterKernel::ladder<voices == 1 ? 2 : 4, voices>(state, io);
}

template <int voices, int node>
VORNALUX_AVX_ENTRY void stateVariableAvx2(StateVariableLanes& state, const LaneIo& io) noexcept {
    FilterKernel::stateVariable<voices == 1 ? 2 : 4, voices, node>(state, io);
}

template <int node>
constexpr Simd::Kernels::StateVariableRow stateVariableRow() {
    return {&stateVariableAvx2<1, node>, &stateVariableAvx2<2, node>, &stateVariableAvx2<4, node>,
            &stateVariableAvx2<8, node>};
}

template <int rule, bool centred, int oscillators>
VORNALUX_AVX_ENTRY void mixAvx2(const OscillatorMix& m) noexcept {
    MixKernel::mix<4, rule, centred, oscillators>(m);
}

template <int rule, bool centred>
constexpr Simd::Kernels::MixRow mixRow() {
    return {&mixAvx2<rule, centred, 1>, &mixAvx2<rule, centred, 2>, &mixAvx2<rule, centred, 3>};
}

template <int rule>
constexpr std::array<Simd::Kernels::MixRow, 2> mixRule() {
    return {mixRow<rule, false>(), mixRow<rule, true>()};
}

template <int rule, bool centred, int oscillators>
VORNALUX_AVX_ENTRY void voicesAvx2(OscillatorVoices& m) noexcept {
    MixKernel::mixVoices<4, rule, centred, oscillators>(m);
}

template <int rule, bool centred>
constexpr Simd::Kernels::VoicesRow voicesRow() {
    return {&voicesAvx2<rule, centred, 1>, &voicesAvx2<rule, centred, 2>,
            &voicesAvx2<rule, centred, 3>};
}

template <int rule>
constexpr std::array<Simd::Kernels::VoicesRow, 2> voicesRule() {
    return {voicesRow<rule, false>(), voicesRow<rule, true>()};
}

}  // namespace

namespace Simd {
extern const Kernels kAvx2Kernels;
const Kernels kAvx2Kernels = {
    Path::Avx2,
    &sinAvx2,
    &exp2Avx2,
    {&ladderAvx2<1>, &ladderAvx2<2>, &ladderAvx2<4>, &ladderAvx2<8>},
    {stateVariableRow<0>(), stateVariableRow<1>(), stateVariableRow<2>(), stateVariableRow<3>(),
     stateVariableRow<4>()},
    {mixRule<0>(), mixRule<1>(), mixRule<2>()},
    {voicesRule<0>(), voicesRule<1>(), voicesRule<2>()},
    4,
};
}  // namespace Simd

}  // namespace Audio
