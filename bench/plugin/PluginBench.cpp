// Start-up and table rebuilds: the plug-in's construction as a host sees it, and the level
// builds that edits and "Interpolation Type" changes cost on the user-interface thread.
#include <benchmark/benchmark.h>

#include <memory>

#include "model/SynthModel.h"
#include "plugin/Vornalux.h"

namespace {

VstIntPtr VST_CALL answerVersion(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// The entry function to the returned record, then closing the instance (not timed).
void construction(benchmark::State& state) {
    for (auto _ : state) {
        AEffect* effect = createVornalux(&answerVersion);
        benchmark::DoNotOptimize(effect);
        state.PauseTiming();
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(construction)->Unit(benchmark::kMillisecond);

constexpr int kAveraging = 0;
constexpr int kSpectral = 5;  // "cubic, bandlimited"

void buildTable(benchmark::State& state) {
    auto model = std::make_unique<SynthModel>(SynthModel::Start::WithInitialPrograms);
    model->writeChoice(index(Param::InterpolationType), static_cast<int>(state.range(0)));
    for (auto _ : state) model->buildTable(index(Slot::Wavetable1));
}
BENCHMARK(buildTable)->Arg(kAveraging)->Arg(kSpectral)->Unit(benchmark::kMicrosecond);

void rebuildAllTables(benchmark::State& state) {
    auto model = std::make_unique<SynthModel>(SynthModel::Start::WithInitialPrograms);
    model->writeChoice(index(Param::InterpolationType), static_cast<int>(state.range(0)));
    for (auto _ : state) model->rebuildAllTables();
}
BENCHMARK(rebuildAllTables)->Arg(kAveraging)->Arg(kSpectral)->Unit(benchmark::kMicrosecond);

// A program switch: store, bind, reload four wavetables and decode every value.
void programSwitch(benchmark::State& state) {
    AEffect* effect = createVornalux(&answerVersion);
    int program = 0;
    for (auto _ : state) {
        program = (program + 1) % kNumPrograms;
        effect->dispatcher(effect, effSetProgram, 0, program, nullptr, 0.0f);
    }
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}
BENCHMARK(programSwitch)->Unit(benchmark::kMicrosecond);

}  // namespace
