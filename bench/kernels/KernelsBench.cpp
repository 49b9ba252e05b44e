// The audio kernels on each instruction set this processor runs: the sine and the power of two
// over a block, and the resonant filters' recursions for 1, 2, 4 and 8 voices.
// Items are elements (sin, exp2) or voice-samples (filters).
#include <bit>
#include <benchmark/benchmark.h>

#include <random>
#include <utility>
#include <vector>

#include "audio/Simd.h"
#include "audio/filters/FilterLanes.h"

namespace {

using Audio::Simd::Path;

constexpr int kBlock = 256;

bool choose(benchmark::State& state, Path path) {
    if (!Audio::Simd::supported(path)) {
        state.SkipWithError("this processor cannot run the path");
        return false;
    }
    return true;
}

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
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kBlock);
}

void power2(benchmark::State& state, Path path) {
    if (!choose(state, path)) return;
    const auto& k = Audio::Simd::of(path);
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
    std::vector<std::vector<double>> buffers;
    std::vector<double> coefficients;
    Audio::LaneIo io{};

    explicit FilterRig(int voices, std::vector<double> record)
        : buffers(2 * static_cast<std::size_t>(voices)), coefficients(std::move(record)) {
        for (int v = 0; v < 2 * voices; ++v) buffers[v] = uniform(-1.0, 1.0, kBlock, 10 + v);
        for (int v = 0; v < voices; ++v) {
            const auto lane = static_cast<std::size_t>(v);
            io.left[v] = buffers[2 * lane].data();
            io.right[v] = buffers[2 * lane + 1].data();
            io.coef[v] = coefficients.data();
        }
        io.stride = 0;
        io.count = kBlock;
    }
};

int laneIndex(int voices) { return std::countr_zero(static_cast<unsigned>(voices)); }

void ladder(benchmark::State& state, Path path) {
    if (!choose(state, path)) return;
    const int voices = static_cast<int>(state.range(0));
    FilterRig rig(voices, {-0.8, 0.5});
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

}  // namespace

BENCHMARK_CAPTURE(sine, sse2, Path::Sse2);
BENCHMARK_CAPTURE(sine, avx2, Path::Avx2);
BENCHMARK_CAPTURE(sine, avx512, Path::Avx512);
BENCHMARK_CAPTURE(power2, sse2, Path::Sse2);
BENCHMARK_CAPTURE(power2, avx2, Path::Avx2);
BENCHMARK_CAPTURE(power2, avx512, Path::Avx512);
BENCHMARK_CAPTURE(ladder, sse2, Path::Sse2)->RangeMultiplier(2)->Range(1, 16);
BENCHMARK_CAPTURE(ladder, avx2, Path::Avx2)->RangeMultiplier(2)->Range(1, 16);
BENCHMARK_CAPTURE(ladder, avx512, Path::Avx512)->RangeMultiplier(2)->Range(1, 16);
BENCHMARK_CAPTURE(stateVariable, sse2, Path::Sse2)->RangeMultiplier(2)->Range(1, 16);
BENCHMARK_CAPTURE(stateVariable, avx2, Path::Avx2)->RangeMultiplier(2)->Range(1, 16);
BENCHMARK_CAPTURE(stateVariable, avx512, Path::Avx512)->RangeMultiplier(2)->Range(1, 16);
