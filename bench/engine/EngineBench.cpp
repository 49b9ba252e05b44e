// Rendering cost of held voices at 44.1 kHz in blocks of 256 frames, for four programs:
// (a) one sine oscillator, no filter; (b) three cubic band-limited oscillators on the drawn
// wavetables through "6dB lp" twice; (c) as (b) with "12dB lp" and "24dB lp" and four routes
// (LFO 1 on pitch, EG 1 on Filter1 cutoff, Master-LFO 1 on Filter2 cutoff, LFO 2 on Filter2
// resonance); (d) as (c) without routes. LFO types are set for (c) and (d) only; in (a) and (b)
// they stay "off" as in the initial program.
// Typical and Worst are (d) and (c) with the voice count and block length as arguments; Factory
// holds notes on factory programs through the plug-in interface.
// Counters: RTF = audio seconds per CPU second, ns/voice-sample = CPU time per voice and sample.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "audio/Modulation.h"
#include "audio/ToneEngine.h"
#include "model/SynthModel.h"
#include "plugin/Vornalux.h"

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

void setCounters(benchmark::State& state, int voices, int block) {
    const double blocks = static_cast<double>(state.iterations());
    state.counters["RTF"] = benchmark::Counter(blocks * block / kRate, benchmark::Counter::kIsRate);
    state.counters["ns/voice-sample"] = benchmark::Counter(
        blocks * block * voices * 1e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void renderHeldVoices(benchmark::State& state, Program program, int voices, int block) {
    auto model = makeModel(program);
    auto engine = std::make_unique<ToneEngine>(*model);
    for (int v = 0; v < voices; ++v) engine->noteOn(36 + v * 2, 100, 0);
    std::vector<double> left(block), right(block);
    // Past the decay.
    for (int i = 0; i < 200 * kBlock / block; ++i) engine->render(left.data(), right.data(), block);
    if (engine->busyTones() != voices) {
        state.SkipWithError("voices did not stay held");
        return;
    }
    for (auto _ : state) {
        engine->render(left.data(), right.data(), block);
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, voices, block);
}

void renderHeldVoices(benchmark::State& state, Program program) {
    renderHeldVoices(state, program, static_cast<int>(state.range(0)), kBlock);
}

VstIntPtr VST_CALL answerVersion(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

// Arguments: program, voices. Notes 48, 50, ... held through the plug-in's own event path.
void BM_Factory(benchmark::State& state) {
    const int program = static_cast<int>(state.range(0));
    const int voices = static_cast<int>(state.range(1));
    AEffect* effect = createVornalux(&answerVersion);
    effect->dispatcher(effect, effSetSampleRate, 0, 0, nullptr, kRate);
    effect->dispatcher(effect, effSetBlockSize, 0, kBlock, nullptr, 0.0f);
    effect->dispatcher(effect, effMainsChanged, 0, 1, nullptr, 0.0f);
    effect->dispatcher(effect, effSetProgram, 0, program, nullptr, 0.0f);
    std::vector<VstMidiEvent> midi(voices);
    // NOLINTNEXTLINE(bugprone-sizeof-expression): room for the list's event pointers
    std::vector<char> listBytes(sizeof(VstEvents) + voices * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(listBytes.data());
    list->numEvents = voices;
    for (int v = 0; v < voices; ++v) {
        midi[v] = VstMidiEvent{};
        midi[v].type = kVstMidiType;
        midi[v].byteSize = sizeof(VstMidiEvent);
        midi[v].midiData[0] = static_cast<char>(0x90);
        midi[v].midiData[1] = static_cast<char>(48 + 2 * v);
        midi[v].midiData[2] = 100;
        list->events[v] = reinterpret_cast<VstEvent*>(&midi[v]);
    }
    effect->dispatcher(effect, effProcessEvents, 0, 0, list, 0.0f);
    std::vector<float> left(kBlock), right(kBlock);
    float* outputs[2] = {left.data(), right.data()};
    for (int i = 0; i < 200; ++i) effect->processReplacing(effect, nullptr, outputs, kBlock);
    for (auto _ : state) {
        effect->processReplacing(effect, nullptr, outputs, kBlock);
        benchmark::DoNotOptimize(left.data());
        benchmark::ClobberMemory();
    }
    setCounters(state, voices, kBlock);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

void BM_SineOnly(benchmark::State& s) { renderHeldVoices(s, Program::SineOnly); }
void BM_Cubic6dB(benchmark::State& s) { renderHeldVoices(s, Program::Cubic6dB); }
void BM_Modulated(benchmark::State& s) { renderHeldVoices(s, Program::Modulated); }
void BM_Unmodulated(benchmark::State& s) { renderHeldVoices(s, Program::Unmodulated); }

BENCHMARK(BM_SineOnly)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_Cubic6dB)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_Modulated)->Arg(1)->Arg(8)->Arg(32);
BENCHMARK(BM_Unmodulated)->Arg(1)->Arg(8)->Arg(32);

// Arguments: voices, block.
void BM_Typical(benchmark::State& s) {
    renderHeldVoices(s, Program::Unmodulated, static_cast<int>(s.range(0)),
                     static_cast<int>(s.range(1)));
}
void BM_Worst(benchmark::State& s) {
    renderHeldVoices(s, Program::Modulated, static_cast<int>(s.range(0)),
                     static_cast<int>(s.range(1)));
}
BENCHMARK(BM_Typical)->Args({16, 256})->Args({1, 256})->Args({16, 64})->Args({16, 512});
BENCHMARK(BM_Worst)->Args({16, 256})->Args({1, 256})->Args({16, 64})->Args({16, 512});
BENCHMARK(BM_Factory)->ArgsProduct({{0, 5, 12, 20, 31}, {16}});

}  // namespace
