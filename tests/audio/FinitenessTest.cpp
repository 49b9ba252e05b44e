// Whatever the parameters, routes and sample rate, the engine's output stays finite: resonant
// filters at full resonance with modulated cutoff, and a bounded random sweep.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "AudioTestSupport.h"

using Audio::ModDestination;
using Audio::ModSource;
using AudioTest::choose;
using AudioTest::set;
using AudioTest::setRoute;

namespace {

// Renders whole tone engines under extreme settings and fails when a sample comes out NaN or
// infinite. The filter tests set up a model at one sample rate, then hand it to a helper that adds
// the oscillators and filter types and renders four held notes. The random test fills the
// parameters and routes with random values, then mixes note events with blocks of random length.
// In both, the model is filled before the engine is made from it.
constexpr int kFilter12dBLP = 3;
constexpr int kFilter12dBNotch = 7;
constexpr int kFilter24dBLP = 8;

// Four voices across the keyboard through both filter slots of `type`; returns the peak output
// over about half a second, or infinity when a sample is not finite.
double sweep(SynthModel& model, int type) {
    choose(model, Param::Osc1Type, static_cast<int>(Slot::Saw));
    choose(model, Param::Osc2Type, static_cast<int>(Slot::Square));
    choose(model, Param::Osc3Type, kNoiseOscillator);
    for (Param p : {Param::Osc1Volume, Param::Osc2Volume, Param::Osc3Volume}) set(model, p, 1.0f);
    choose(model, Param::Filter1Type, type);
    choose(model, Param::Filter2Type, type);
    ToneEngine engine(model);
    for (int note : {0, 40, 90, 127}) engine.noteOn(note, 127, 0);
    double peak = 0.0;
    // The length is fixed in frames, 48 * 512 = 24576, so it lasts 1.11 s at 22050 Hz but only
    // 0.13 s at 192000 Hz.
    for (int block = 0; block < 48; ++block) {
        const AudioTest::Stereo out = AudioTest::render(engine, 512);
        // This check comes before the peak is updated because std::max compares with <, which is
        // false for NaN, so a NaN could drop out of the maximum unseen.
        if (!AudioTest::allFinite(out.left) || !AudioTest::allFinite(out.right)) {
            return std::numeric_limits<double>::infinity();
        }
        peak = std::max({peak, AudioTest::peakOf(out.left), AudioTest::peakOf(out.right)});
    }
    return peak;
}

// Cutoff of both slots swept by a fast voice LFO, the master LFO at its top speed and EG 1;
// resonance at 1.
void modulateCutoff(SynthModel& model) {
    for (Param p : {Param::Filter1Resonance, Param::Filter2Resonance}) set(model, p, 1.0f);
    choose(model, Param::Lfo1Type, static_cast<int>(Audio::LfoType::Square));
    set(model, Param::Lfo1Speed, 0.8f);
    choose(model, Param::MasterLfo1Type, static_cast<int>(Audio::LfoType::Sine));
    set(model, Param::MasterLfo1Speed, 1.0f);
    setRoute(model, 0, ModSource::Lfo1, ModDestination::Filter1Cutoff, 0);
    setRoute(model, 1, ModSource::MasterLfo1, ModDestination::Filter2Cutoff, 0);
    // Shares the cutoff of slot 1 with the LFO route above; the two contributions add up and can
    // push the sum past 0..1 before it is clamped.
    setRoute(model, 2, ModSource::Eg1, ModDestination::Filter1Cutoff, 0, 127);
    setRoute(model, 3, ModSource::Lfo1, ModDestination::TonePitch, 0);
}

class ResonantFilters : public ::testing::TestWithParam<float> {};

TEST_P(ResonantFilters, LadderAtFullResonanceWithModulatedCutoffStaysFinite) {
    auto model = AudioTest::makeModel(GetParam());
    AudioTest::plainVoice(*model);
    modulateCutoff(*model);
    EXPECT_TRUE(std::isfinite(sweep(*model, kFilter24dBLP))) << GetParam();
}

TEST_P(ResonantFilters, StateVariableTypesAtFullResonanceStayFinite) {
    // The loop relies on the codes 3 to 7 being contiguous. Each type gets three runs at a fixed
    // cutoff and one modulated run, each on a new model so that no setting carries over.
    for (int type = kFilter12dBLP; type <= kFilter12dBNotch; ++type) {
        for (float cutoff : {0.0f, 0.5f, 1.0f}) {
            auto model = AudioTest::makeModel(GetParam());
            AudioTest::plainVoice(*model);
            for (Param p : {Param::Filter1Resonance, Param::Filter2Resonance}) {
                set(*model, p, 1.0f);
            }
            for (Param p : {Param::Filter1Cutoff, Param::Filter2Cutoff}) set(*model, p, cutoff);
            EXPECT_TRUE(std::isfinite(sweep(*model, type)))
                << "type " << type << " cutoff " << cutoff << " at " << GetParam();
        }
        auto model = AudioTest::makeModel(GetParam());
        AudioTest::plainVoice(*model);
        modulateCutoff(*model);
        EXPECT_TRUE(std::isfinite(sweep(*model, type)))
            << "type " << type << " modulated at " << GetParam();
    }
}

// At 22050 Hz the highest note of the sweep, 127 at about 12.5 kHz, lies above half the sample
// rate.
INSTANTIATE_TEST_SUITE_P(SampleRates, ResonantFilters,
                         ::testing::Values(22050.0f, 44100.0f, 96000.0f, 192000.0f));

// Random programs, routes (out-of-range codes and amounts included) and events, bounded by time.
TEST(RandomSweep, OutputStaysFiniteForAnyProgram) {
    // The fixed seed makes the sequence of programs repeatable, so the program number in a failure
    // message can be found again.
    std::mt19937 random(20240611);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // The deadline is tested only between programs, so a program that has begun is finished even
    // when time runs out.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    const float rates[] = {11025.0f, 22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f};
    int programs = 0;
    while (std::chrono::steady_clock::now() < deadline && programs < 150) {
        auto model = AudioTest::makeModel(rates[random() % 6]);
        for (int p = kNumEnumParams; p < kNumParams; ++p) model->storeParam(p, unit(random));
        for (int c = 0; c < kNumEnumParams; ++c) {
            // The cast comes before the subtraction because random() is unsigned: 0 - 1 would wrap
            // instead of giving -1. Codes run from -1 to 12.
            model->writeChoice(c, static_cast<int>(random() % 14) - 1);
        }
        for (int r = 0; r < kNumRoutes; ++r) {
            model->writeModRow(ModRow::Source, r, static_cast<int>(random() % 11) - 1);
            model->writeModRow(ModRow::Destination, r, static_cast<int>(random() % 11) - 1);
            // Amounts run from -6 to 133, past both ends of the valid 0..127.
            model->writeModRow(ModRow::StartAmount, r, static_cast<int>(random() % 140) - 6);
            model->writeModRow(ModRow::EndAmount, r, static_cast<int>(random() % 140) - 6);
            model->writeModRow(ModRow::MidX, r, 1 + static_cast<int>(random() % 126));
            model->writeModRow(ModRow::MidY, r, static_cast<int>(random() % 128));
            model->writeModRow(ModRow::MidMultiplicity, r, static_cast<int>(random() % 4));
            model->renderModResponse(r);
        }
        ToneEngine engine(*model);
        for (int block = 0; block < 6; ++block) {
            const int frames = 1 + static_cast<int>(random() % Audio::kMaxBlock);
            for (int e = 0; e < 4; ++e) {
                const int note = static_cast<int>(random() % 128);
                // An offset of 0 to frames - 1 keeps the event inside the block rendered next; the
                // four offsets come in no particular order.
                const int offset = static_cast<int>(random() % frames);
                switch (random() % 3) {
                case 0:
                    engine.noteOn(note, 1 + static_cast<int>(random() % 127), offset);
                    break;
                case 1:
                    engine.noteOff(note, offset);
                    break;
                default:
                    // One event in 24 (1/3 * 1/8) releases all notes; the rest of this branch does
                    // nothing.
                    if (random() % 8 == 0) engine.allNotesOff(offset);
                    break;
                }
            }
            const AudioTest::Stereo out = AudioTest::render(engine, frames);
            ASSERT_TRUE(AudioTest::allFinite(out.left) && AudioTest::allFinite(out.right))
                << "program " << programs << " block " << block;
        }
        ++programs;
    }
    // Guards against a pass in which the time limit left almost nothing tested: at least 11
    // programs must have finished.
    EXPECT_GT(programs, 10);
}

}  // namespace
