// The audio kernels on each instruction set this processor runs: the sine and the power of two
// over a block, the resonant filters' recursions for 1 to 16 voices, three cubic oscillators of
// as many voices side by side as the set's widest mix takes, and one voice's mix-out.
// Items are elements (sin, exp2) or voice-samples (the others).
#include <bit>
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "audio/OscillatorLanes.h"
#include "audio/Simd.h"
#include "audio/VoiceMix.h"
#include "audio/filters/FilterLanes.h"

namespace {

using Audio::Simd::kPaths;
using Audio::Simd::name;
using Audio::Simd::Path;

// Every buffer here holds this many samples and every kernel call gets it as its count. Inputs,
// tables and the kernel pointer are prepared before the timed loop, so an iteration is one kernel
// call on one block. Item counts follow from it: 256 per iteration, times the voice count where a
// kernel runs several voices at once.
constexpr int kBlock = 256;

// SkipWithError marks the run as skipped but does not leave the benchmark function, so callers
// must return on false. The check has to come before the kernel call, which would otherwise
// execute instructions the processor lacks.
bool choose(benchmark::State& state, Path path) {
    if (!Audio::Simd::supported(path)) {
        state.SkipWithError("this processor cannot run the path");
        return false;
    }
    return true;
}

// The caller's fixed seed makes the values repeat, so each instruction set is timed on the same
// data.
std::vector<double> uniform(double low, double high, int n, unsigned seed) {
    std::mt19937 engine(seed);
    std::uniform_real_distribution<double> pick(low, high);
    std::vector<double> v(n);
    for (double& x : v) x = pick(engine);
    return v;
}

void sine(benchmark::State& state, Path path) {
    if (!choose(state, path)) return;
    const auto& k = Audio::Simd::of(path);
    const std::vector<double> in = uniform(0.0, 1000.0, kBlock, 1);
    std::vector<double> out(kBlock);
    for (auto _ : state) {
        k.sin(in.data(), out.data(), kBlock);
        // The output is never read, so the pointer escapes here and the memory clobber makes the
        // stores count as observed; without them the work could be dropped.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void power2(benchmark::State& state, Path path) {
    if (!choose(state, path)) return;
    const auto& k = Audio::Simd::of(path);
    // Exponents from -2 to 8 give results between 0.25 and 256, with fractional and negative ones
    // among them.
    const std::vector<double> in = uniform(-2.0, 8.0, kBlock, 2);
    std::vector<double> out(kBlock);
    for (auto _ : state) {
        k.exp2(in.data(), out.data(), kBlock);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

// Voices with buffers of their own and one record of constant coefficients each.
struct FilterRig {
    // Two per voice, left then right: voice 3 uses buffers 6 and 7.
    std::vector<std::vector<double>> buffers;
    std::vector<double> coefficients;
    // Holds raw pointers into the two vectors above, so they must not be resized or reassigned
    // while a kernel uses it.
    Audio::LaneIo io{};

    explicit FilterRig(int voices, std::vector<double> record)
        : buffers(2 * static_cast<std::size_t>(voices)), coefficients(std::move(record)) {
        // Seeds 10, 11, ... give each channel different noise.
        for (int v = 0; v < 2 * voices; ++v) buffers[v] = uniform(-1.0, 1.0, kBlock, 10 + v);
        for (int v = 0; v < voices; ++v) {
            const auto lane = static_cast<std::size_t>(v);
            io.left[v] = buffers[2 * lane].data();
            io.right[v] = buffers[2 * lane + 1].data();
            // The lanes share a single record, so a stride of 0 is needed: there is no second
            // record to advance to.
            io.coef[v] = coefficients.data();
        }
        io.stride = 0;
        io.count = kBlock;
    }
};

// Kernel tables are indexed by the power of two: 1 voice gives 0, 8 gives 3, 16 gives 4. The count
// must be a power of two; 12 would give 2, the entry for 4 voices.
int laneIndex(int voices) { return std::countr_zero(static_cast<unsigned>(voices)); }

void ladder(benchmark::State& state, Path path) {
    if (!choose(state, path)) return;
    const int voices = static_cast<int>(state.range(0));
    FilterRig rig(voices, {-0.8, 0.5});
    // Set to zero once, before the loop. Neither the lanes nor the rig's buffers are reset between
    // iterations, so what a call leaves in them is what the next one starts from.
    Audio::LadderLanes lanes{};
    const Audio::LadderKernel kernel = Audio::Simd::of(path).ladder[laneIndex(voices)];
    for (auto _ : state) {
        kernel(lanes, rig.io);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock * voices);
}

void stateVariable(benchmark::State& state, Path path) {
    if (!choose(state, path)) return;
    const int voices = static_cast<int>(state.range(0));
    // The record has three coefficients where the ladder's has two; its length has to suit the
    // kernel that reads it.
    FilterRig rig(voices, {0.3, 0.6, 0.4});
    Audio::StateVariableLanes lanes{};
    const Audio::StateVariableKernel kernel =
        Audio::Simd::of(path).stateVariable[0][laneIndex(voices)];
    for (auto _ : state) {
        kernel(lanes, rig.io);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock * voices);
}

// Three oscillators, each on a table of 2048 cubic records that all voices read (as voices in
// one octave do), one voice a lane, their steps a little apart; centred, as the bench programs
// are.
void mixVoices(benchmark::State& state, Path path) {
    if (!choose(state, path)) return;
    const Audio::Simd::Kernels& k = Audio::Simd::of(path);
    constexpr int kLength = 2048;
    constexpr int kCubic = 2;
    std::vector<std::vector<float>> records;
    records.reserve(Audio::kMixedOscillators);
    // The voice count comes from the path, so a wider set does more work per iteration. Compare
    // paths by items per second, not by time per iteration.
    std::vector<std::vector<double>> sums(2 * static_cast<std::size_t>(k.mixVoices),
                                          std::vector<double>(kBlock));
    Audio::OscillatorVoices m;
    for (int o = 0; o < Audio::kMixedOscillators; ++o) {
        Audio::OscillatorVoiceLanes& lanes = m.osc[o];
        // Four values per cubic record, 8192 in all, drawn as doubles and narrowed to float when
        // copied into records.
        const std::vector<double> values =
            uniform(-1.0, 1.0, 4 * kLength, static_cast<unsigned>(100 + o));
        records.emplace_back(values.begin(), values.end());
        for (int v = 0; v < k.mixVoices; ++v) {
            lanes.s[v] = lanes.d[v] = nullptr;
            // The voices of one oscillator point at the same table, which must stay alive until
            // the loop ends.
            lanes.records[v] = records.back().data();
            lanes.phase[v] = 0.0;
            lanes.length[v] = kLength;
            // Fractional steps that differ by voice and oscillator keep the lanes from reading in
            // unison: voice 0 of oscillator 0 steps 3.7, voice 3 of oscillator 2 steps 3.7 + 0.93
            // + 2.2 = 6.83.
            lanes.step[v] = 3.7 + 0.31 * v + 1.1 * o;
            // 2047 works as a bit mask because the length is a power of two; a different length
            // must keep that property.
            lanes.mask[v] = kLength - 1;
            lanes.volume[v] = 0.8;
            lanes.gainLeft[v] = lanes.gainRight[v] = 1.0;
        }
    }
    for (int v = 0; v < k.mixVoices; ++v) {
        m.left[v] = sums[2 * static_cast<std::size_t>(v)].data();
        m.right[v] = sums[2 * static_cast<std::size_t>(v) + 1].data();
    }
    m.count = kBlock;
    // The last index is the number of oscillators less one.
    const Audio::OscillatorVoicesKernel kernel = k.voices[kCubic][1][Audio::kMixedOscillators - 1];
    for (auto _ : state) {
        kernel(m);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock * k.mixVoices);
}

void voiceMix(benchmark::State& state, Path path) {
    if (!choose(state, path)) return;
    const std::vector<double> left = uniform(-1.0, 1.0, kBlock, 3);
    const std::vector<double> right = uniform(-1.0, 1.0, kBlock, 4);
    const std::vector<double> volume = uniform(0.0, 1.0, kBlock, 5);
    std::vector<double> outLeft(kBlock);
    std::vector<double> outRight(kBlock);
    // Filled by position: the input pointers, three constants, the output pointers and the count
    // must stay in the order of the members.
    const Audio::VoiceMix mix{left.data(), right.data(),   volume.data(),   0.0,   0.7,
                              0.9,         outLeft.data(), outRight.data(), kBlock};
    const Audio::VoiceMixKernel kernel = Audio::Simd::of(path).voiceMix;
    for (auto _ : state) {
        // The kernel returns a value as well as writing its outputs; consuming it keeps its
        // computation in the timing.
        benchmark::DoNotOptimize(kernel(mix));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

}  // namespace

// Each kernel on each instruction set, named kernel/path (the filters also by voice count).
const bool registered = [] {
    using Kernel = void (*)(benchmark::State&, Path);
    // These take no range argument; mixVoices gets its voice count from the path. A benchmark that
    // reads state.range(0) belongs in the list below.
    const std::pair<const char*, Kernel> fixedSize[] = {
        {"sine", sine}, {"power2", power2}, {"mixVoices", mixVoices}, {"voiceMix", voiceMix}};
    const std::pair<const char*, Kernel> byVoices[] = {{"ladder", ladder},
                                                       {"stateVariable", stateVariable}};
    for (const auto& [kernel, run] : fixedSize) {
        for (const Path path : kPaths) {
            // The path is bound as an extra argument and passed after the state. Unsupported paths
            // are registered too and show up as skipped.
            benchmark::RegisterBenchmark((std::string(kernel) + "/" + name(path)).c_str(), run,
                                         path);
        }
    }
    for (const auto& [kernel, run] : byVoices) {
        for (const Path path : kPaths) {
            benchmark::RegisterBenchmark((std::string(kernel) + "/" + name(path)).c_str(), run,
                                         path)
                ->RangeMultiplier(2)
                ->Range(1, 16);
        }
    }
    // The value has no use beyond initialising a namespace-scope constant, which makes the
    // registration run during static initialisation, before the benchmarks are started.
    return true;
}();
