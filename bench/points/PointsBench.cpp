// Rendering a drawn wavetable from a full set of control points, with the plain and the
// band-limited level build.
#include <benchmark/benchmark.h>

#include <memory>

#include "model/SynthModel.h"

namespace {

constexpr int kAveraged = 0;     // "Interpolation Type" choices: plain levels
constexpr int kBandLimited = 5;  // band-limited levels

void fillFullSet(SynthModel& m) {
    m.clearPoints();
    for (int j = 1; m.points(0).size() < kMaxPoints; ++j) {
        const float y = (j % 3 == 0 ? -0.8f : 0.6f) * static_cast<float>(j % 7) / 7.0f;
        m.insertPoint(j * 81, y, 1 + j % 3);
    }
}

void renderFullSet(benchmark::State& state) {
    auto m = std::make_unique<SynthModel>(SynthModel::Start::WithInitialPrograms);
    m->writeChoice(index(Param::InterpolationType), static_cast<int>(state.range(0)));
    fillFullSet(*m);
    for (auto _ : state) {
        m->renderWavetable(0);
        benchmark::DoNotOptimize(m->level0(1)[1000]);
    }
}

void renderModResponse(benchmark::State& state) {
    auto m = std::make_unique<SynthModel>(SynthModel::Start::WithInitialPrograms);
    m->writeModRow(ModRow::MidMultiplicity, 0, 3);
    for (auto _ : state) {
        m->renderModResponse(0);
        benchmark::DoNotOptimize(m->readModResponse(0, 64));
    }
}

}  // namespace

BENCHMARK(renderFullSet)->Arg(kAveraged)->Arg(kBandLimited)->Unit(benchmark::kMicrosecond);
BENCHMARK(renderModResponse)->Unit(benchmark::kMicrosecond);
