// Oscillators: octave and step of a note, the three read rules against the tables, phase range,
// noise and the pan gains.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/Modulation.h"
#include "audio/Oscillator.h"

using Audio::Oscillator;
using AudioTest::choose;
using AudioTest::set;

namespace {

// Oscillators made here read the fixture's model and write their samples to its one buffer. A
// second oscillator therefore overwrites what the first rendered, and a test that needs both must
// copy the buffer in between.
class OscillatorTest : public ::testing::Test {
protected:
    std::unique_ptr<SynthModel> model = AudioTest::makeModel();
    // Oscillators keep the address of this storage, so it must not be resized while one is in use.
    // Its length also limits a single render to kMaxBlock samples.
    std::vector<double> buffer = std::vector<double>(Audio::kMaxBlock);

    // The defaults of 0.5 mean no transposition and no detune. The call rewrites the first
    // oscillator's type, pitch, detune and volume in the shared model, so a test that wants
    // another volume has to set it after this call; the oscillator still follows it.
    Oscillator make(int type, int note, float pitch = 0.5f, float detune = 0.5f) {
        choose(*model, Param::Osc1Type, type);
        set(*model, Param::Osc1Pitch, pitch);
        set(*model, Param::Osc1Detune, detune);
        set(*model, Param::Osc1Volume, 1.0f);
        Oscillator osc(*model, 0, buffer.data());
        osc.start(note);
        return osc;
    }
};

// Expected split of the played note m into octave * 12 + semitone, as 69 = 5 * 12 + 9.
struct TuningCase {
    int note;
    float pitch;
    int octave;
    int semitone;
};

TEST_F(OscillatorTest, TranspositionChoosesOctaveAndSemitone) {
    // The pitch spans 72 semitones around 0.5: 0.75 gives +18, so note 60 plays as 78 = 6 * 12 +
    // 6, and 0.25 gives -18, so it plays as 42 = 3 * 12 + 6. The sum is held to 0 to 127, whose
    // top is 10 * 12 + 7.
    const TuningCase cases[] = {
        {69, 0.5f, 5, 9},    // 440 Hz on the 256-sample table
        {120, 1.0f, 10, 7},  // m = 156 plays as 127
        {10, 0.0f, 0, 0},    // m = -26 plays at octave 0, semitone 0
        {60, 0.51f, 5, 0},   // 0.36 semitones truncate to 0
        {60, 0.75f, 6, 6},   // +18
        {60, 0.25f, 3, 6},   // -18 truncates toward zero
        {0, 0.5f, 0, 0},    {127, 0.5f, 10, 7},
    };
    for (const TuningCase& c : cases) {
        const Audio::OscTuning t = Oscillator::tuning(c.note, c.pitch);
        EXPECT_EQ(t.octave, c.octave) << c.note << " " << c.pitch;
        EXPECT_EQ(t.semitone, c.semitone) << c.note << " " << c.pitch;
    }
}

TEST_F(OscillatorTest, Note69PlaysItsStepOnThe256SampleTable) {
    Oscillator osc = make(static_cast<int>(Slot::Sine), 69);
    // One sample is read at position 0 and the phase then advances, so the phase checked below is
    // exactly one step.
    osc.render(1);
    const OctaveTable table = model->octaveTable(static_cast<int>(Slot::Sine), 5);
    EXPECT_EQ(buffer[0], table.samples[0]);  // the first sample reads position 0
    EXPECT_EQ(osc.currentTableLength(), 256);
    // 13.75 Hz is 440 Hz five octaves down. Tables halve in length with each octave while the
    // frequency doubles, so the same step serves a semitone in every octave: 256 * 440 / 44100 is
    // also 2.5542.
    EXPECT_NEAR(osc.currentPhase(), 8192.0 * 13.75 / 44100.0, 1e-9);  // 2.5542
    EXPECT_NEAR(osc.currentPhase(), 2.5542, 1e-4);
}

TEST_F(OscillatorTest, SinePlaysAtTheNoteFrequencyWithDetune) {
    struct Case {
        float detune;
        double hz;
    };
    // The ends of the detune range are one semitone away: about 466.16 Hz at 1.0 and 415.30 Hz at
    // 0.0.
    for (const Case& c : {Case{0.5f, 440.0}, Case{1.0f, 440.0 * std::exp2(1.0 / 12.0)},
                          Case{0.0f, 440.0 / std::exp2(1.0 / 12.0)}}) {
        Oscillator osc = make(static_cast<int>(Slot::Sine), 69, 0.5f, c.detune);
        int crossings = 0;
        // Kept across blocks, so a crossing between the last sample of one block and the first of
        // the next still counts. The start at 0.0 is not negative and adds no crossing.
        double last = 0.0;
        for (int block = 0; block < 11; ++block) {  // about one second
            osc.render(Audio::kMaxBlock);
            for (double v : buffer) {
                crossings += (last < 0.0 && v >= 0.0) ? 1 : 0;
                last = v;
            }
        }
        const double seconds = 11.0 * Audio::kMaxBlock / 44100.0;
        // 45056 samples last about 1.02 s, so a count that is off by one moves the result by
        // nearly 1 Hz; the tolerance has to be wider than that.
        EXPECT_NEAR(crossings / seconds, c.hz, 1.5) << c.detune;
    }
}

TEST_F(OscillatorTest, ReadRulesFollowTheirFormulaOnTheOctaveTable) {
    for (int interpolation = 0; interpolation < Audio::kNumInterpolationTypes; ++interpolation) {
        choose(*model, Param::InterpolationType, interpolation);
        model->rebuildAllTables();
        // Made before the volume is set, because make puts the volume back to 1.
        Oscillator osc = make(static_cast<int>(Slot::Saw), 64, 0.5f, 0.37f);
        set(*model, Param::Osc1Volume, 0.8f);
        osc.render(3000);
        const Audio::OscTuning t = Oscillator::tuning(64, 0.5f);
        const OctaveTable table = model->octaveTable(static_cast<int>(Slot::Saw), t.octave);
        const double step = Oscillator::detuneFactor(0.37f) * model->readNotePhaseStep(t.semitone);
        double phase = 0.0;
        for (int i = 0; i < 3000; ++i) {
            const int k = static_cast<int>(phase);
            const double f = phase - k;
            const double s0 = table.samples[k];
            const double s1 = table.samples[(k + 1) % table.length];
            // The length is added before the modulo because k - 1 is -1 at the first sample; k = 0
            // then reads the last sample of the cycle.
            const double sm = table.samples[(k + table.length - 1) % table.length];
            const double s2 = table.samples[(k + 2) % table.length];
            double y = s0;
            // The choices repeat their read rule every three: remainder 0 takes the sample as it
            // stands, 1 is linear, 2 is cubic.
            if (interpolation % 3 == 1) {
                y = s0 + f * (s1 - s0);
            } else if (interpolation % 3 == 2) {  // Catmull-Rom through the four neighbours
                // At f = 0 this gives s0; at f = 1 the bracket sums to 2 * (s1 - s0), which gives
                // s1, so neighbouring segments meet.
                y = s0 + 0.5 * f *
                             ((s1 - sm) + f * ((2 * sm - 5 * s0 + 4 * s1 - s2) +
                                               f * (3 * (s0 - s1) + s2 - sm)));
            }
            ASSERT_NEAR(buffer[i], 0.8 * y, 1e-5) << "rule " << interpolation << " at " << i;
            phase += step;
            // One subtraction is enough here: the step is about 1.9 samples on a table of 256.
            if (phase >= table.length) phase -= table.length;
        }
    }
}

TEST_F(OscillatorTest, LinearReadAtTheLastSampleWrapsToTheFirst) {
    choose(*model, Param::InterpolationType, 1);
    model->rebuildAllTables();
    // Octave 10: an 8-sample table, so the wrap is crossed every few samples.
    Oscillator osc = make(static_cast<int>(Slot::Triangle), 127);
    const OctaveTable table = model->octaveTable(static_cast<int>(Slot::Triangle), 10);
    ASSERT_EQ(table.length, 8);
    osc.render(400);
    double phase = 0.0;
    // The detune factor is 1 at the default of 0.5, so the bare step of semitone 7 will do. It is
    // about 2.28 samples, and the table of 8 wraps every three or four samples.
    const double step = model->readNotePhaseStep(7);
    int atLast = 0;
    for (int i = 0; i < 400; ++i) {
        const int k = static_cast<int>(phase);
        const double f = phase - k;
        const double expected =
            table.samples[k] + f * (table.samples[(k + 1) % 8] - table.samples[k]);
        ASSERT_NEAR(buffer[i], expected, 1e-6) << i;
        atLast += (k == 7) ? 1 : 0;
        phase += step;
        if (phase >= 8.0) phase -= 8.0;
    }
    // Shows that position 7, the one whose right neighbour is sample 0, was really read; without
    // it the loop could pass and never meet the wrap.
    EXPECT_GT(atLast, 0);
}

TEST_F(OscillatorTest, OctaveChangeDuringANoteKeepsThePositionInTheCycle) {
    Oscillator osc = make(static_cast<int>(Slot::Sine), 60);
    osc.render(1000);
    const double before = osc.currentPhase();
    ASSERT_EQ(osc.currentTableLength(), 256);                      // octave 5
    set(*model, Param::Osc1Pitch, 0.5f + 12.0f / 72.0f + 0.001f);  // +12: octave 6
    // The new pitch is picked up by this render, which must first carry the phase over to the
    // table of half the length. The extra 0.001 in the pitch keeps the shift from truncating to 11
    // semitones.
    osc.render(1);
    EXPECT_EQ(osc.currentTableLength(), 128);
    // "none" reads the sample at the rescaled position of the smaller table.
    const OctaveTable table = model->octaveTable(static_cast<int>(Slot::Sine), 6);
    // The position halves with the table, 256 to 128, and is then truncated to an index.
    EXPECT_EQ(buffer[0], static_cast<double>(table.samples[static_cast<int>(before / 2.0)]));
    set(*model, Param::Osc1Pitch, 1.0f);  // +36: octave 8
    for (int block = 0; block < 20; ++block) {
        osc.render(333);
        ASSERT_GE(osc.currentPhase(), 0.0);
        ASSERT_LT(osc.currentPhase(), osc.currentTableLength());
    }
}

TEST_F(OscillatorTest, StepsLongerThanTheTableStayInRange) {
    // At 8000 Hz the step of semitone 7 is about 12.5 samples, longer than the 8-sample table even
    // unmodulated, so one subtraction of the length cannot bring the phase back into range.
    auto low = AudioTest::makeModel(8000.0f);
    choose(*low, Param::Osc1Type, static_cast<int>(Slot::Square));
    set(*low, Param::Osc1Pitch, 1.0f);
    Oscillator osc(*low, 0, buffer.data());
    osc.start(127);
    std::vector<double> factor(Audio::kMaxBlock);
    for (int i = 0; i < Audio::kMaxBlock; ++i) {
        // The largest factor is 1 + 96 * 0.7 = 68.2.
        factor[i] = 1.0 + (i % 97) * 0.7;  // steps up to about 1000 samples
    }
    for (int block = 0; block < 8; ++block) {
        osc.render(factor.data(), Audio::kMaxBlock);
        ASSERT_GE(osc.currentPhase(), 0.0);
        ASSERT_LT(osc.currentPhase(), 8.0);
        ASSERT_TRUE(AudioTest::allFinite(buffer));
        ASSERT_LE(AudioTest::peakOf(buffer), 2.0);
    }
}

TEST_F(OscillatorTest, NoiseHasTheTabledSpreadAndIgnoresTheNote) {
    Oscillator low = make(kNoiseOscillator, 20);
    low.renderNoise(Audio::kMaxBlock);
    // A copy, because the second oscillator renders into the same buffer.
    const std::vector<double> first = buffer;
    Oscillator high = make(kNoiseOscillator, 100, 1.0f, 0.0f);
    std::vector<double> all;
    for (int block = 0; block < 4; ++block) {
        high.renderNoise(Audio::kMaxBlock);
        if (block == 0) {
            EXPECT_EQ(buffer, first);  // same sequence for every note
        }
        all.insert(all.end(), buffer.begin(), buffer.end());
    }
    // Four blocks of 4096 samples are one full turn of the noise table, so the position wraps to 0
    // and the spread below is taken over the whole table.
    EXPECT_EQ(high.noisePosition(), 0);  // 16384 samples: back at the start
    const double mean =
        std::accumulate(all.begin(), all.end(), 0.0) / static_cast<double>(all.size());
    double var = 0.0;
    for (double v : all) var += (v - mean) * (v - mean);
    EXPECT_NEAR(std::sqrt(var / all.size()), 0.05, 0.005);
}

// The voice mixes its wavetable oscillators in one pass; it must give exactly the sums of
// rendering each oscillator and mixing it with its pan in turn.
TEST_F(OscillatorTest, MixedPassEqualsRenderAndPanMixOfEach) {
    struct Case {
        int rule;
        bool modulated;
        float pans[3];
        int count;  // oscillators switched on
    };
    const Case cases[] = {{2, false, {0.5f, 0.5f, 0.5f}, 3}, {2, true, {0.2f, 0.5f, 0.9f}, 3},
                          {1, false, {0.7f, 0.5f, 0.5f}, 2}, {0, true, {0.5f, 0.5f, 0.5f}, 1},
                          {1, true, {0.5f, 0.5f, 0.5f}, 2},  {0, false, {0.3f, 0.6f, 0.5f}, 3}};
    std::vector<double> factor(Audio::kMaxBlock);
    // Swings between 2^(-1/3) and 2^(1/3), about 0.79 to 1.26, which is four semitones either way.
    for (int i = 0; i < Audio::kMaxBlock; ++i) factor[i] = std::exp2(std::sin(i * 0.01) / 3.0);
    for (const Case& c : cases) {
        choose(*model, Param::InterpolationType, c.rule);
        const int types[3] = {static_cast<int>(Slot::Saw), static_cast<int>(Slot::Wavetable2),
                              static_cast<int>(Slot::Triangle)};
        for (int o = 0; o < 3; ++o) {
            // The three oscillators' parameters of one kind have consecutive indices, so index + o
            // reaches oscillator o. Those beyond the count are switched off with type 0.
            model->writeChoice(index(Param::Osc1Type) + o, o < c.count ? types[o] : 0);
            model->storeParam(index(Param::Osc1Pan) + o, c.pans[o]);
            model->storeParam(index(Param::Osc1Volume) + o, 0.3f + 0.2f * static_cast<float>(o));
            model->storeParam(index(Param::Osc1Pitch) + o, 0.45f + 0.1f * static_cast<float>(o));
            model->storeParam(index(Param::Osc1Detune) + o, 0.4f + 0.05f * static_cast<float>(o));
        }
        std::vector<double> shared(Audio::kMaxBlock);
        // All six oscillators share one buffer. That works because a single oscillator is
        // pan-mixed right after its render, before the next one overwrites the samples.
        Oscillator mixed[3] = {Oscillator(*model, 0, shared.data()),
                               Oscillator(*model, 1, shared.data()),
                               Oscillator(*model, 2, shared.data())};
        Oscillator single[3] = {Oscillator(*model, 0, shared.data()),
                                Oscillator(*model, 1, shared.data()),
                                Oscillator(*model, 2, shared.data())};
        Oscillator* on[3] = {&mixed[0], &mixed[1], &mixed[2]};
        for (int o = 0; o < 3; ++o) {
            mixed[o].start(50);
            single[o].start(50);
        }
        const double* pf = c.modulated ? factor.data() : nullptr;
        for (int block : {700, 1, 4096, 333}) {
            // The 9.0 shows that mixTables overwrites its outputs: if it added to them, the sums
            // would be off by 9. The reference buffers start at 0 because panMix adds.
            std::vector<double> left(block, 9.0), right(block, 9.0);
            Oscillator::mixTables(on, c.count, pf, left.data(), right.data(), block);
            std::vector<double> refLeft(block, 0.0), refRight(block, 0.0);
            for (int o = 0; o < c.count; ++o) {
                pf != nullptr ? single[o].render(pf, block) : single[o].render(block);
                single[o].panMix(refLeft.data(), refRight.data(), block);
            }
            ASSERT_EQ(left, refLeft) << "rule " << c.rule << " block " << block;
            ASSERT_EQ(right, refRight) << "rule " << c.rule << " block " << block;
        }
    }
}

TEST_F(OscillatorTest, PanGainsFollowTheBalanceRule) {
    struct Case {
        float pan;
        double left;
        double right;
    };
    std::vector<double> left(4), right(4);
    // The side panned towards keeps gain 1 and the other falls in a straight line: left is 2 * (1
    // - pan) and right 2 * pan, both capped at 1, so 0.75 gives 0.5 and 1.
    for (const Case& c : {Case{0.75f, 0.5, 1.0}, Case{0.5f, 1.0, 1.0}, Case{0.25f, 1.0, 0.5},
                          Case{0.0f, 1.0, 0.0}, Case{1.0f, 0.0, 1.0}}) {
        set(*model, Param::Osc1Pan, c.pan);
        Oscillator osc(*model, 0, buffer.data());
        std::fill(buffer.begin(), buffer.begin() + 4, 2.0);
        std::fill(left.begin(), left.end(), 1.0);
        std::fill(right.begin(), right.end(), 1.0);
        osc.panMix(left.data(), right.data(), 4);
        // Starting from 1.0 with samples of 2.0 shows the adding: a gain of 0.5 gives 2.0, a gain
        // of 0 leaves 1.0.
        EXPECT_EQ(left[3], 1.0 + 2.0 * c.left) << c.pan;
        EXPECT_EQ(right[3], 1.0 + 2.0 * c.right) << c.pan;
    }
    // A pan below the range is held at the left end, with the same gains as 0.
    const Audio::PanGains beyond = Audio::panLaw(-3.0);
    EXPECT_EQ(beyond.left, 1.0);
    EXPECT_EQ(beyond.right, 0.0);
}

}  // namespace
