// Transform and mip-level build times; FFTW (when present) runs the same sizes for comparison.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "wavetable/Fft.h"
#include "wavetable/MipLevels.h"

#if VORNALUX_BENCH_FFTW
#include <fftw3.h>
#endif

namespace {

// The fixed seed gives the same values for a given length, so our transform and FFTW get identical
// forward input.
std::vector<float> noise(int n) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x) v = dist(rng);
    return x;
}

void BM_FftForward(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // Built outside the loop, so its set-up is not part of the time.
    Fft fft(n);
    const std::vector<float> in = noise(n);
    std::vector<float> out(n);
    for (auto _ : state) {
        fft.forward(in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FftForward)->Arg(32768)->Unit(benchmark::kMicrosecond);

void BM_FftInverse(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Fft fft(n);
    // Plain noise stands in for a spectrum, n floats of it, rather than the output of a forward
    // transform.
    const std::vector<float> in = noise(n);
    std::vector<float> out(n);
    for (auto _ : state) {
        fft.inverse(in.data(), out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FftInverse)->Arg(8192)->Unit(benchmark::kMicrosecond);

#if VORNALUX_BENCH_FFTW
// Real-to-complex, planned with FFTW_MEASURE.
void BM_FftwForward(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    float* in = fftwf_alloc_real(n);
    // A real transform of n values has n / 2 + 1 complex bins: 16385 for 32768.
    fftwf_complex* out = fftwf_alloc_complex(n / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in, out, FFTW_MEASURE);
    const std::vector<float> x = noise(n);
    // Must follow the planning: FFTW_MEASURE runs trial transforms and overwrites both arrays.
    std::copy(x.begin(), x.end(), in);
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
}
BENCHMARK(BM_FftwForward)->Arg(32768)->Unit(benchmark::kMicrosecond);

// Complex-to-real, planned with FFTW_MEASURE; input preserved as our inverse does.
void BM_FftwInverse(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    fftwf_complex* in = fftwf_alloc_complex(n / 2 + 1);
    float* out = fftwf_alloc_real(n);
    // A complex-to-real transform may destroy its input by default; the flag keeps each iteration
    // working on the same spectrum.
    fftwf_plan plan = fftwf_plan_dft_c2r_1d(n, in, out, FFTW_MEASURE | FFTW_PRESERVE_INPUT);
    // Two floats per bin for n / 2 + 1 bins: with n = 8192, the last bin, 4096, reads elements
    // 8192 and 8193. As above, the input is filled after planning.
    const std::vector<float> x = noise(n + 2);
    for (int k = 0; k <= n / 2; ++k) {
        in[k][0] = x[std::size_t{2} * k];
        in[k][1] = x[std::size_t{2} * k + 1];
    }
    for (auto _ : state) {
        fftwf_execute(plan);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(out);
    fftwf_free(in);
}
BENCHMARK(BM_FftwInverse)->Arg(8192)->Unit(benchmark::kMicrosecond);
#endif

// One slot's level 0 (a saw, rich in harmonics), its levels and the transforms.
struct SlotBench {
    // Sized here because the constructor writes by index.
    std::vector<float> level0 = std::vector<float>(Wavetable::kLevel0Size);
    std::unique_ptr<Wavetable::SlotMips> mips = std::make_unique<Wavetable::SlotMips>();
    std::unique_ptr<Wavetable::SpectrumBuffers> spectra =
        std::make_unique<Wavetable::SpectrumBuffers>();
    // Owns the transforms that ffts refers to by plain pointer, so both must live equally long.
    // Growing the vector moves the unique_ptrs, not the transforms, so pointers already stored
    // stay valid.
    std::vector<std::unique_ptr<Fft>> owned;
    Wavetable::FftSet ffts{};

    SlotBench() {
        for (int k = 0; k < Wavetable::kLevel0Size; ++k) {
            // Rises by 1/16384 per sample: -1 at k = 0, 0 at k = 16384.
            level0[k] = static_cast<float>(k) / 16384.0f - 1.0f;
        }
        for (int level = 0; level < Wavetable::kNumLevels; ++level) {
            // The transform's size must match the level whose index it is stored under.
            owned.push_back(std::make_unique<Fft>(Wavetable::levelSize(level)));
            ffts.byLevel[level] = owned.back().get();
        }
    }
};

void BM_BuildSpectral(benchmark::State& state) {
    // Buffers and transforms are made once; the loop rebuilds the levels into the same storage, so
    // allocation is not timed.
    SlotBench b;
    for (auto _ : state) {
        Wavetable::buildSpectral(b.level0.data(), *b.mips, *b.spectra, b.ffts);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildSpectral)->Unit(benchmark::kMicrosecond);

void BM_BuildAveraged(benchmark::State& state) {
    SlotBench b;
    for (auto _ : state) {
        // Works from level 0 alone, without the spectra or transforms.
        Wavetable::buildAveraged(b.level0.data(), *b.mips);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BuildAveraged)->Unit(benchmark::kMicrosecond);

void BM_ComputeCompanions(benchmark::State& state) {
    SlotBench b;
    // Fills the levels once, untimed, so that the companions are computed from real level data
    // rather than a freshly made slot.
    Wavetable::buildAveraged(b.level0.data(), *b.mips);
    for (auto _ : state) {
        Wavetable::computeCompanions(*b.mips);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ComputeCompanions)->Unit(benchmark::kMicrosecond);

}  // namespace
