// The baseline (SSE2) kernels: two lanes per vector, one voice's left and right in a filter.
#include "audio/VecMath.h"
#include "audio/VecMathKernels.h"
#include "audio/OscillatorKernels.h"
#include "audio/filters/FilterKernels.h"

namespace Audio {

namespace {

using V2 = VecMath::Types<2>::Double;

void sinSse2(const double* in, double* out, int count) noexcept {
    VecMath::mapArray<2>(in, out, count, [](V2 v) noexcept { return VecMath::sin<2>(v); });
}

void exp2Sse2(const double* in, double* out, int count) noexcept {
    VecMath::mapArray<2>(in, out, count, [](V2 v) noexcept { return VecMath::exp2<2>(v); });
}

template <int voices>
void ladderSse2(LadderLanes& state, const LaneIo& io) noexcept {
    FilterKernel::ladder<2, voices>(state, io);
}

template <int voices, int node>
void stateVariableSse2(StateVariableLanes& state, const LaneIo& io) noexcept {
    FilterKernel::stateVariable<2, voices, node>(state, io);
}

template <int node>
constexpr Simd::Kernels::StateVariableRow stateVariableRow() {
    return {&stateVariableSse2<1, node>, &stateVariableSse2<2, node>, &stateVariableSse2<4, node>,
            &stateVariableSse2<8, node>};
}

template <int rule, bool centred, int oscillators>
void mixSse2(const OscillatorMix& m) noexcept {
    MixKernel::mix<2, rule, centred, oscillators>(m);
}

template <int rule, bool centred>
constexpr Simd::Kernels::MixRow mixRow() {
    return {&mixSse2<rule, centred, 1>, &mixSse2<rule, centred, 2>, &mixSse2<rule, centred, 3>};
}

template <int rule>
constexpr std::array<Simd::Kernels::MixRow, 2> mixRule() {
    return {mixRow<rule, false>(), mixRow<rule, true>()};
}

template <int rule, bool centred, int oscillators>
void voicesSse2(OscillatorVoices& m) noexcept {
    MixKernel::mixVoices<2, rule, centred, oscillators>(m);
}

template <int rule, bool centred>
constexpr Simd::Kernels::VoicesRow voicesRow() {
    return {&voicesSse2<rule, centred, 1>, &voicesSse2<rule, centred, 2>,
            &voicesSse2<rule, centred, 3>};
}

template <int rule>
constexpr std::array<Simd::Kernels::VoicesRow, 2> voicesRule() {
    return {voicesRow<rule, false>(), voicesRow<rule, true>()};
}

}  // namespace

namespace Simd {
extern const Kernels kSse2Kernels;
const Kernels kSse2Kernels = {
    Path::Sse2,
    &sinSse2,
    &exp2Sse2,
    {&ladderSse2<1>, &ladderSse2<2>, &ladderSse2<4>, &ladderSse2<8>},
    {stateVariableRow<0>(), stateVariableRow<1>(), stateVariableRow<2>(), stateVariableRow<3>(),
     stateVariableRow<4>()},
    {mixRule<0>(), mixRule<1>(), mixRule<2>()},
    {voicesRule<0>(), voicesRule<1>(), voicesRule<2>()},
    2,
};
}  // namespace Simd

double Math::sin(double x) noexcept { return VecMath::sin<2>(V2{x, x})[0]; }

double Math::exp2(double x) noexcept { return VecMath::exp2<2>(V2{x, x})[0]; }

}  // namespace Audio
