// LFOs: rates, the four waveforms from the note start, "off", depth and small periods.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/MasterLfo.h"
#include "audio/ToneLfo.h"

using Audio::LfoType;
using AudioTest::choose;
using AudioTest::set;

namespace {

// Compares the output of the voice and master LFOs, sample by sample, with values worked out from
// the rate and the sample rate. The fixture holds one model, and the LFOs keep reading it while
// they run, so a type or speed set later takes effect on LFOs that already exist. A voice LFO is
// started with a note and a depth before it renders, while a master LFO runs from construction.
// Rendering moves the phase on, so two LFOs can be compared only after equal numbers of samples.
class LfoTest : public ::testing::Test {
protected:
    std::unique_ptr<SynthModel> model = AudioTest::makeModel();

    static std::vector<double> run(Audio::Lfo& lfo, int count) {
        std::vector<double> out(count);
        lfo.renderBlock(out.data(), count);
        return out;
    }
    // Writes type and speed into the shared model, so a second call with other settings also
    // changes LFOs made earlier; note and depth belong to the returned LFO alone.
    Audio::ToneLfo voiceLfo(LfoType type, float speed, int note = 69, double depth = 1.0) {
        choose(*model, Param::Lfo1Type, static_cast<int>(type));
        set(*model, Param::Lfo1Speed, speed);
        Audio::ToneLfo lfo(*model, 0);
        lfo.start(note, depth);
        return lfo;
    }
};

struct RateCase {
    float speed;
    bool master;
    double hz;
};

TEST_F(LfoTest, RateFollowsTheSpeedAndTheNoteAtTheTop) {
    // Below the top, the rate is 0.1 * 2^(16 * speed) Hz: speed 0.5 gives 0.1 * 256 = 25.6. At
    // exactly 1.0 the voice LFO takes the frequency of its note instead, 440 Hz for note 69, while
    // the master LFO stays on the curve. The 0.99 case shows that the voice LFO does not switch
    // early.
    const RateCase cases[] = {
        {0.0f, false, 0.1},
        {0.5f, false, 25.6},
        {1.0f, false, 440.0},
        {0.0f, true, 0.1},
        {0.5f, true, 25.6},
        {1.0f, true, 6553.6},
        {0.99f, false, std::exp2(16.0 * 0.99f) * 0.1},
    };
    for (const RateCase& c : cases) {
        set(*model, Param::Lfo1Speed, c.speed);
        set(*model, Param::MasterLfo1Speed, c.speed);
        Audio::ToneLfo voice(*model, 0);
        voice.start(69, 1.0);
        Audio::MasterLfo master(*model, 0);
        const double hz = c.master ? master.rateHz() : voice.rateHz();
        // The tolerance is relative, one part in a million, because the rates span from 0.1 to
        // 6553.6 Hz.
        EXPECT_NEAR(hz, c.hz, c.hz * 1e-6) << c.speed << (c.master ? " master" : " voice");
    }
}

TEST_F(LfoTest, SquareAt25HzAlternatesHalfPeriodsFromTheNegativeSide) {
    const double depth = 64.0 / 127.0;
    Audio::ToneLfo lfo = voiceLfo(LfoType::Square, 0.5f, 69, depth);
    // P = trunc(44100 / 25.6) = 1722, half = 861; phases 1..860 are negative.
    const std::vector<double> out = run(lfo, 860 + 861 + 861 + 10);
    int i = 0;
    for (; i < 860; ++i) ASSERT_EQ(out[i], -depth) << i;
    for (; i < 860 + 861; ++i) ASSERT_EQ(out[i], depth) << i;
    // This negative run is one sample longer than the first: after the wrap, phase 0 counts too,
    // giving phases 0..860, whereas a new LFO begins at phase 1.
    for (; i < 860 + 861 + 861; ++i) ASSERT_EQ(out[i], -depth) << i;
    EXPECT_EQ(out[i], depth);
}

TEST_F(LfoTest, SineStartsAtZeroAndAdvancesByRateOverSampleRate) {
    Audio::ToneLfo lfo = voiceLfo(LfoType::Sine, 0.5f);
    const std::vector<double> out = run(lfo, 2000);
    const double increment = lfo.rateHz() * 6.283185307179586 / 44100.0;
    EXPECT_EQ(out[0], 0.0);
    // The true period is 1722.66 samples. The check runs past one period, so a sine restarted
    // after a whole 1722 samples would miss by about 0.002 and fail.
    for (int i = 0; i < 2000; i += 37) {
        ASSERT_NEAR(out[i], std::sin(i * increment), 1e-9) << i;
    }
}

TEST_F(LfoTest, SawRisesFromMinusDepthAndRestartsEveryPeriod) {
    const double a = 0.5;
    Audio::ToneLfo lfo = voiceLfo(LfoType::Saw, 0.5f, 69, a);
    const double rate = lfo.rateHz();
    // Cut to whole samples, 1722, as the waveform itself does. Sample i therefore has phase (i +
    // 1) % period, which gives the indices checked below.
    const int period = static_cast<int>(1.0 / (rate / 44100.0));
    const double slope = 2.0 * a * rate / 44100.0;
    const std::vector<double> out = run(lfo, 2 * period + 5);
    EXPECT_DOUBLE_EQ(out[0], slope - a);  // first value belongs to phase 1
    // Phase 1721 is the last before the restart; the slope is based on the uncut period, so the
    // value is about 0.499 and not quite 0.5.
    EXPECT_DOUBLE_EQ(out[period - 2], slope * (period - 1) - a);
    EXPECT_DOUBLE_EQ(out[period - 1], -a);  // phase back to 0
    EXPECT_DOUBLE_EQ(out[2 * period - 1], -a);
}

TEST_F(LfoTest, TriangleReachesItsPeaksAtTheQuarterPoints) {
    Audio::ToneLfo lfo = voiceLfo(LfoType::Triangle, 0.5f);
    const int period = 1722;
    const int quarter = period / 4;  // 430
    const std::vector<double> out = run(lfo, period + 1);
    const double slope = 4.0 * lfo.rateHz() / 44100.0;
    EXPECT_DOUBLE_EQ(out[0], slope);  // phase 1
    // Phase 430 gives 430 * 0.002322 = 0.9985, just short of the peak because the quarter is cut
    // to whole samples.
    EXPECT_NEAR(out[quarter - 1], 1.0, slope);
    // The fold at three quarters lands one step beyond -1 (w - 4a at v = 3q).
    EXPECT_NEAR(out[3 * quarter - 1], -1.0, 2 * slope);
    for (double v : out) {
        ASSERT_LE(std::abs(v), 1.0 + 2 * slope);
    }
    EXPECT_NEAR(out[period - 2], 0.0, 2 * slope);
}

TEST_F(LfoTest, OffWritesZerosAndLeavesThePhase) {
    Audio::ToneLfo held = voiceLfo(LfoType::Square, 0.5f);
    Audio::ToneLfo fresh = voiceLfo(LfoType::Square, 0.5f);
    run(held, 100);
    run(fresh, 100);
    choose(*model, Param::Lfo1Type, static_cast<int>(LfoType::Off));
    // Filled with 7.0 so that samples left unwritten would show up as failures.
    std::vector<double> out(500, 7.0);
    held.renderBlock(out.data(), 500);
    for (double v : out) ASSERT_EQ(v, 0.0);
    // Both LFOs read this one setting, so it must be back to Square before they are compared.
    // Equal output then shows that the 500 samples rendered while off did not move the phase of
    // the first one.
    choose(*model, Param::Lfo1Type, static_cast<int>(LfoType::Square));
    EXPECT_EQ(run(held, 1500), run(fresh, 1500));
}

// A block in which no route reads the LFO only advances it: what follows is the same as if
// every block had been rendered, across type and speed changes.
TEST_F(LfoTest, AdvancingWithoutOutputKeepsThePhaseOfRendering) {
    struct Step {
        LfoType type;
        float speed;
        int samples;
    };
    const Step steps[] = {{LfoType::Square, 0.5f, 1000}, {LfoType::Triangle, 0.45f, 3001},
                          {LfoType::Sine, 0.7f, 777},    {LfoType::Saw, 0.52f, 2500},
                          {LfoType::Square, 0.3f, 4096}, {LfoType::Off, 0.5f, 100},
                          {LfoType::Triangle, 0.6f, 999}};
    Audio::ToneLfo rendered(*model, 0);
    Audio::ToneLfo advanced(*model, 0);
    rendered.start(60, 1.0);
    advanced.start(60, 1.0);
    // As long as the longest step, 4096 samples; a longer step would need a larger buffer.
    std::vector<double> scratch(4096);
    for (const Step& s : steps) {
        choose(*model, Param::Lfo1Type, static_cast<int>(s.type));
        set(*model, Param::Lfo1Speed, s.speed);
        rendered.renderBlock(scratch.data(), s.samples);
        advanced.advance(s.samples);
        // Rendering 333 samples from both moves both on equally, so they are still in step for the
        // next entry.
        ASSERT_EQ(run(rendered, 333), run(advanced, 333)) << static_cast<int>(s.type);
    }
}

TEST_F(LfoTest, ZeroDepthGivesZerosForEveryWaveform) {
    for (LfoType type : {LfoType::Sine, LfoType::Saw, LfoType::Square, LfoType::Triangle}) {
        Audio::ToneLfo lfo = voiceLfo(type, 0.3f, 60, 0.0);
        for (double v : run(lfo, 3000)) ASSERT_EQ(std::abs(v), 0.0) << static_cast<int>(type);
    }
}

TEST_F(LfoTest, MasterLfoRunsOnAcrossBlocksWithAmplitudeOne) {
    choose(*model, Param::MasterLfo1Type, static_cast<int>(LfoType::Square));
    set(*model, Param::MasterLfo1Speed, 0.5f);
    Audio::MasterLfo whole(*model, 0);
    Audio::MasterLfo pieces(*model, 0);
    const std::vector<double> expected = run(whole, 3000);
    std::vector<double> got;
    // The blocks add up to 3000 samples and are uneven, so half periods of 861 samples change over
    // inside a block as well as across blocks.
    for (int block : {1, 255, 1000, 1744}) {
        const std::vector<double> part = run(pieces, block);
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, expected);
    EXPECT_EQ(expected[0], -1.0);
    EXPECT_EQ(expected[860], 1.0);
}

// Key-tracked LFOs on high notes and fast master LFOs at low rates have periods of a few
// samples or less: the values stay finite and bounded.
TEST_F(LfoTest, TinyPeriodsStayFinite) {
    // At 8000 Hz, note 127 (about 12544 Hz) has a period of 0.64 samples, which cuts to 0, and the
    // master LFO at 6553.6 Hz has 1.22, which cuts to 1.
    for (float rate : {8000.0f, 22050.0f}) {
        auto low = AudioTest::makeModel(rate);
        for (int type = 0; type < Audio::kNumLfoTypes + 2; ++type) {
            choose(*low, Param::Lfo1Type, type);  // also out-of-range choices
            choose(*low, Param::MasterLfo1Type, type);
            set(*low, Param::Lfo1Speed, 1.0f);
            set(*low, Param::MasterLfo1Speed, 1.0f);
            Audio::ToneLfo voice(*low, 0);
            voice.start(127, 1.0);
            Audio::MasterLfo master(*low, 0);
            std::vector<double> out(4096);
            for (Audio::Lfo* lfo :
                 {static_cast<Audio::Lfo*>(&voice), static_cast<Audio::Lfo*>(&master)}) {
                lfo->renderBlock(out.data(), 4096);
                for (double v : out) {
                    ASSERT_TRUE(std::isfinite(v));
                    // Looser than the amplitude of 1 because a waveform can overshoot by about a
                    // step, and with such short periods one step is large.
                    ASSERT_LE(std::abs(v), 4.0);
                }
            }
        }
    }
}

}  // namespace
