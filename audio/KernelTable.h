// The table of one instruction set's kernels, written once for every set: each kernel
// translation unit includes this and fills its table with `KernelTable::Set<...>::table(path)`,
// compiled for its instruction set. VORNALUX_KERNEL_ENTRY, defined before the include, is the
// attribute of the entry points (a realigned stack where the set's spills need more than the
// system keeps). Internal linkage, as VecMathKernels.h explains.
#pragma once

#include "audio/OscillatorKernels.h"
#include "audio/Simd.h"
#include "audio/VecMathKernels.h"
#include "audio/VoiceMixKernel.h"
#include "audio/filters/FilterKernels.h"

#ifndef VORNALUX_KERNEL_ENTRY
#define VORNALUX_KERNEL_ENTRY
#endif

namespace {

namespace KernelTable {

using Audio::LadderLanes;
using Audio::LaneIo;
using Audio::OscillatorMix;
using Audio::OscillatorVoices;
using Audio::StateVariableLanes;
using Audio::Simd::Kernels;

// `math` lanes for sin and exp2; `mix` lanes for one oscillator's samples, and for voices side by
// side as many voices as `voices` lanes (and `mix` for the voices left over); filters on vectors
// of two lanes per voice, up to `filter` lanes and `filterVoices` voices a run (more voices run
// in turn, where the registers would not hold their state).
template <int math, int mix, int voices, int filter, int filterVoices>
struct Set {
    template <int count>
    static constexpr int filterWidth = 2 * count < filter ? 2 * count : filter;
    template <int count>
    static constexpr int runVoices = count < filterVoices ? count : filterVoices;

    VORNALUX_KERNEL_ENTRY static void sin(const double* in, double* out, int count) noexcept {
        using V = typename VecMath::Types<math>::Double;
        VecMath::mapArray<math>(in, out, count, [](V v) noexcept { return VecMath::sin<math>(v); });
    }

    VORNALUX_KERNEL_ENTRY static void exp2(const double* in, double* out, int count) noexcept {
        using V = typename VecMath::Types<math>::Double;
        VecMath::mapArray<math>(in, out, count,
                                [](V v) noexcept { return VecMath::exp2<math>(v); });
    }

    VORNALUX_KERNEL_ENTRY static bool voiceMix(const Audio::VoiceMix& m) noexcept {
        return VoiceMixKernel::mixOut<math>(m);
    }

    template <int count>
    VORNALUX_KERNEL_ENTRY static void ladder(LadderLanes& state, const LaneIo& io) noexcept {
        constexpr int run = runVoices<count>;
        FilterKernel::ladder<filterWidth<run>, run>(state, io);
        if constexpr (run < count) {
            FilterKernel::ladder<filterWidth<run>, run, run>(state, io);
        }
    }

    template <int count, int node>
    VORNALUX_KERNEL_ENTRY static void stateVariable(StateVariableLanes& state,
                                                    const LaneIo& io) noexcept {
        constexpr int run = runVoices<count>;
        FilterKernel::stateVariable<filterWidth<run>, run, node>(state, io);
        if constexpr (run < count) {
            FilterKernel::stateVariable<filterWidth<run>, run, node, run>(state, io);
        }
    }

    template <int rule, bool centred, int oscillators>
    VORNALUX_KERNEL_ENTRY static void mixOne(const OscillatorMix& m) noexcept {
        MixKernel::mix<mix, rule, centred, oscillators>(m);
    }

    template <int lanes, int rule, bool centred, int oscillators>
    VORNALUX_KERNEL_ENTRY static void mixVoices(OscillatorVoices& m) noexcept {
        MixKernel::mixVoices<lanes, rule, centred, oscillators>(m);
    }

    template <int node>
    static constexpr Kernels::StateVariableRow stateVariableRow() {
        return {&stateVariable<1, node>, &stateVariable<2, node>, &stateVariable<4, node>,
                &stateVariable<8, node>, &stateVariable<16, node>};
    }

    template <int rule, bool centred>
    static constexpr Kernels::MixRow mixRow() {
        return {&mixOne<rule, centred, 1>, &mixOne<rule, centred, 2>, &mixOne<rule, centred, 3>};
    }

    template <int lanes, int rule, bool centred>
    static constexpr Kernels::VoicesRow voicesRow() {
        return {&mixVoices<lanes, rule, centred, 1>, &mixVoices<lanes, rule, centred, 2>,
                &mixVoices<lanes, rule, centred, 3>};
    }

    template <int rule>
    static constexpr std::array<Kernels::MixRow, 2> mixRule() {
        return {mixRow<rule, false>(), mixRow<rule, true>()};
    }

    template <int lanes, int rule>
    static constexpr std::array<Kernels::VoicesRow, 2> voicesRule() {
        return {voicesRow<lanes, rule, false>(), voicesRow<lanes, rule, true>()};
    }

    template <int lanes>
    static constexpr Kernels::VoicesTable voicesTable() {
        return {voicesRule<lanes, 0>(), voicesRule<lanes, 1>(), voicesRule<lanes, 2>()};
    }

    static constexpr Kernels table(Audio::Simd::Path path) {
        return {
            path,
            &sin,
            &exp2,
            {&ladder<1>, &ladder<2>, &ladder<4>, &ladder<8>, &ladder<16>},
            {stateVariableRow<0>(), stateVariableRow<1>(), stateVariableRow<2>(),
             stateVariableRow<3>(), stateVariableRow<4>()},
            {mixRule<0>(), mixRule<1>(), mixRule<2>()},
            voicesTable<voices>(),
            voices,
            voicesTable<mix>(),
            mix,
            &voiceMix,
            filterVoices,
        };
    }
};

}  // namespace KernelTable

}  // namespace
