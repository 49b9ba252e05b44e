// Rendering cost of held voices at 44.1 kHz in blocks of 256 frames, for four programs:
// (a) one sine oscillator, no filter; (b) three cubic band-limited oscillators on the drawn
// wavetables through "6dB lp" twice; (c) as (b) with "12dB lp" and "24dB lp" and four routes
// (LFO 1 on pitch, EG 1 on Filter1 cutoff, Master-LFO 1 on Filter2 cutoff, LFO 2 on Filter2
// resonance); (d) as (c) without routes. LFO types are set for (c) and (d) only; in (a) and (b)
// they stay "off" as in the initial program.
// Counters: RTF = audio seconds per CPU second, ns/voice-sample = CPU time per voice and sample.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "audio/Modulation.h"
#include "audio/ToneEngine.h"
#include "model/SynthModel.h"

namespace {

constexpr float kRate = 44100.0f;
constexpr int kBlock = 256;

enum class Program { SineOnly, Cubic6dB, Modulated, Unmodulated };

constexpr int kFilter6dBLP = 1;
constexpr int kFilter12dBLP = 3;
constexpr int kFilter24dBLP = 8;
constexpr int kCubicBandLimited = 5;

void store(SynthModel& m, Param p, float v) { m.storeParam(index(p), v); }
void choose(SynthModel& m, Param p, int c) { m.writeChoice(index(p), c); }

void route(SynthModel& m, int r, Audio::ModSource s, Audio::ModDestination d) {
    m.writeModRow(ModRow::Source, r, static_cast<int>(s));
    m.writeModRow(ModRow::Destination, r, static_cast<int>(d));
    m.writeModRow(ModRow::StartAmount, r, 32);
    m.writeModRow(ModRow::EndAmount, r, 96);
    m.renderModResponse(r);
}

std::unique_ptr<SynthModel> makeModel(Program program) {
    auto m = std::make_unique<SynthModel>();
    m->initProgram(m->getCurrentProgram());
    m->loadPoints();
    m->setSampleRate(kRate);
    m->updateNoteTables();
    for (int i = 0; i < kNumEnumParams; ++i) m->writeChoice(i, 0);
    choose(*m, Param::InterpolationType, kCubicBandLimited);
    m->rebuildAllTables();
    for (int r = 0; r < kNumRoutes; ++r) {
        m->writeModRow(ModRow::Source, r, 0);
        m->writeModRow(ModRow::Destination, r, 0);
    }
    store(*m, Param::VolEgSustain, 0.8f);
    if (program == Program::SineOnly) {
        choose(*m, Param::Osc1Type, static_cast<int>(Slot::Sine));
        return m;
    }
    choose(*m, Param::Osc1Type, static_cast<int>(Slot::Wavetable1));
    choose(*m, Param::Osc2Type, static_cast<int>(Slot::Wavetable2));
    choose(*m, Param::Osc3Type, static_cast<int>(Slot::Wavetable3));
    store(*m, Param::Osc2Detune, 0.55f);
    store(*m, Param::Osc3Pitch, 0.75f);
    if (program == Program::Cubic6dB) {
        choose(*m, Param::Filter1Type, kFilter6dBLP);
        choose(*m, Param::Filter2Type, kFilter6dBLP);
        return m;
    }
    choose(*m, Param::Filter1Type, kFilter12dBLP);
    choose(*m, Param::Filter2Type, kFilter24dBLP);
    // The LFOs of (c) run in (d) too, where no route reads them.
    choose(*m, Param::Lfo1Type, static_cast<int>(Audio::LfoType::Sine));
    choose(*m, Param::Lfo2Type, static_cast<int>(Audio::LfoType::Triangle));
    choose(*m, Param::MasterLfo1Type, static_cast<int>(Audio::LfoType::Sine));
    if (program == Program::Modulated) {
        using Audio::ModDestination;
        using Audio::ModSource;
        route(*m, 0, ModSource::Lfo1, ModDestination::TonePitch);
        route(*m, 1, ModSource::Eg1, ModDestination::Filter1Cutoff);
        route(*m, 2, ModSource::MasterLfo1, ModDestination::Filter2Cutoff);
        route(*m, 3, ModSource::Lfo2, ModDestination::Filter2Resonance);
    }
    return m;
}

void renderHeldVoices(benchmark::State& state, Program program) {
    const int voices = static_cast<int>(state.range(0));
    auto model = makeModel(program);
    auto engine = std::make_unique<ToneEngine>(*model);
    for (int v = 0; v < voices; ++v) engine->noteOn(36 + v * 2, 100, 0);
    std::vector<double> left(kBlock), right(kBlock);
    for (int i = 0; i < 200; ++i) engine->render(left.data(), right.data(), kBlock);  // past decay
    if (engine->busyTones() != voices) {
        state.SkipWithError("voices did not stay held");
        return;
    }
    for (auto _ : state) {
        engine->render(left.data(), right.data(), kBlock);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    const double blocks = static_cast<double>(state.iterations());
    state.counters["RTF"] =
        benchmark::Counter(blocks * kBlock / kRate, benchmark::Counter::kIsRate);
    state.counters["ns/voice-sample"] = benchmark::Counter(
        blocks * kBlock * voices * 1e-9,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_SineOnly(benchmark::State& s) { renderHeldVoices(s, Program::SineOnly); }
void BM_Cubic6dB(benchmark::State& s) { renderHeldVoices(s, Program::Cubic6dB); }
void BM_Modulated(benchmark::State& s) { renderHeldVoices(s, Program::Modulated); }
void BM_Unmodulated(benchmark::State& s) { renderHeldVoices(s, Program::Unmodulated); }

BENCHMARK(BM_SineOnly)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_Cubic6dB)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_Modulated)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_Unmodulated)->Arg(1)->Arg(8)->Arg(32);

}  // namespace
