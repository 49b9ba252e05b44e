// Cost per stereo sample of the resonant filters, constant and fully modulated.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "audio/filters/Chamberlin12dB.h"
#include "audio/filters/Moog4Pole.h"
#include "model/SynthModel.h"

namespace {

enum class Kind { StateVariable, Ladder };

struct Rig {
    std::unique_ptr<SynthModel> model = std::make_unique<SynthModel>();
    std::unique_ptr<Audio::Filter> filter;
    std::vector<double> left, right, cutoff, resonance;

    Rig(Kind kind, int n) : left(n), right(n), cutoff(n), resonance(n) {
        if (kind == Kind::StateVariable) {
            filter = std::make_unique<Audio::Chamberlin12dBLP>(*model, 0);
        } else {
            filter = std::make_unique<Audio::Moog4PoleLP>(*model, 0);
        }
        std::mt19937 engine(1);
        std::uniform_real_distribution<double> signal(-1.0, 1.0);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int i = 0; i < n; ++i) {
            left[i] = signal(engine);
            right[i] = signal(engine);
            cutoff[i] = unit(engine);
            resonance[i] = unit(engine);
        }
    }
};

void processConstant(benchmark::State& state, Kind kind) {
    const int n = static_cast<int>(state.range(0));
    Rig rig(kind, n);
    for (auto _ : state) {
        rig.filter->process(rig.left.data(), rig.right.data(), n, 0.6, 0.7);
        benchmark::DoNotOptimize(rig.left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void processBothMod(benchmark::State& state, Kind kind) {
    const int n = static_cast<int>(state.range(0));
    Rig rig(kind, n);
    for (auto _ : state) {
        rig.filter->processBothMod(rig.left.data(), rig.right.data(), n, rig.cutoff.data(),
                                   rig.resonance.data());
        benchmark::DoNotOptimize(rig.left.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * n);
}

}  // namespace

// Items are stereo samples (one left and one right value each).
BENCHMARK_CAPTURE(processConstant, Chamberlin12dBLP, Kind::StateVariable)->Arg(64)->Arg(4096);
BENCHMARK_CAPTURE(processBothMod, Chamberlin12dBLP, Kind::StateVariable)->Arg(64)->Arg(4096);
BENCHMARK_CAPTURE(processConstant, Moog4PoleLP, Kind::Ladder)->Arg(64)->Arg(4096);
BENCHMARK_CAPTURE(processBothMod, Moog4PoleLP, Kind::Ladder)->Arg(64)->Arg(4096);
