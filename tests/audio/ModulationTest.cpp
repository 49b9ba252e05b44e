// Modulation routing: route values and depths, how routes into one destination combine, and
// each destination's effect on a sounding voice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/MasterLfo.h"
#include "audio/Modulation.h"

using Audio::ModDestination;
using Audio::ModSource;
using Audio::Route;
using Audio::RouteSet;
using AudioTest::choose;
using AudioTest::set;
using AudioTest::setRoute;

namespace {

// Tests modulation in three layers: the arithmetic of one route, the sum of several routes over
// small hand-made signals, and the effect on the sound of whole engines. The first two use routes
// built in memory; the engine tests write theirs into the model, which the engines read again
// while rendering. That lets two engines share one model: the route is switched between their
// renders, and the difference in output is the effect of the route. Both engines must receive the
// same notes and render the same number of frames to stay comparable.
Route route(ModSource source, ModDestination destination, int start, int end = 127) {
    Route r;
    r.source = source;
    r.destination = destination;
    r.startAmount = start;
    r.endAmount = end;
    return r;
}

TEST(RouteValues, DepthsAndValuesFollowTheAmounts) {
    struct Case {
        int start;
        double k;
        double kPitch;
    };
    // The LFO depth is 1 - start * 2/127, so 64 gives 1 - 128/127 = -0.00787. The pitch depth is
    // the same number with its sign turned round.
    for (const Case& c :
         {Case{0, 1.0, -1.0}, Case{127, -1.0, 1.0}, Case{64, -0.0078740, 0.0078740}}) {
        const Route r = route(ModSource::Lfo1, ModDestination::Filter1Cutoff, c.start);
        EXPECT_NEAR(Audio::lfoAmount(r), c.k, 1e-6) << c.start;
        EXPECT_NEAR(Audio::pitchLfoAmount(r), c.kPitch, 1e-6) << c.start;
    }
    // This is 2/127 rounded to single precision; in double precision it would be 0.0157480315. A
    // start amount of 127 therefore gives a depth of about -0.9999999925 and not exactly -1, which
    // is why depths are compared with a tolerance.
    EXPECT_EQ(Audio::kTwoOver127, 0.015748031437397003);
    EXPECT_DOUBLE_EQ(Audio::routeValue(route(ModSource::Eg1, ModDestination::ToneVolume, 0), 0.5),
                     0.5);
    // The value runs in a straight line from the start to the end amount: 127 + (0 - 127) * 0.25 =
    // 95.25, and 95.25 / 127 = 0.75. With equal amounts, as in the next check, the envelope no
    // longer matters.
    EXPECT_DOUBLE_EQ(
        Audio::routeValue(route(ModSource::Eg1, ModDestination::ToneVolume, 127, 0), 0.25), 0.75);
    EXPECT_DOUBLE_EQ(
        Audio::routeValue(route(ModSource::Eg1, ModDestination::ToneVolume, 32, 32), 0.9),
        32.0 / 127.0);
}

// Two different rules apply: a source or destination code out of range turns into Off, while an
// amount is clamped to the nearest end of 0..127.
TEST(RouteValues, StoredRoutesAreReadWithinTheirRanges) {
    auto model = AudioTest::makeModel();
    model->writeModRow(ModRow::Source, 0, 12);
    model->writeModRow(ModRow::Destination, 0, 2);
    model->writeModRow(ModRow::Source, 1, 5);
    model->writeModRow(ModRow::Destination, 1, -3);
    model->writeModRow(ModRow::StartAmount, 2, 300);
    model->writeModRow(ModRow::EndAmount, 2, -5);
    const RouteSet routes = Audio::readRoutes(*model);
    EXPECT_EQ(routes.routes[0].source, ModSource::Off);
    EXPECT_EQ(routes.routes[0].destination, ModDestination::TonePan);
    EXPECT_EQ(routes.routes[1].source, ModSource::Eg1);
    EXPECT_EQ(routes.routes[1].destination, ModDestination::Off);
    EXPECT_EQ(routes.routes[2].startAmount, 127);
    EXPECT_EQ(routes.routes[2].endAmount, 0);
    EXPECT_EQ(routes.routes[3].index, 3);
}

class RouteSums : public ::testing::Test {
protected:
    // Must equal the length of both signal vectors below, since the summing functions get bare
    // pointers and this count.
    static constexpr int kN = 5;
    std::vector<double> lfo{-1.0, -0.7, 0.0, 0.7, 1.0};
    std::vector<double> eg{0.0, 0.25, 0.5, 0.75, 1.0};
    Audio::ModSignals signals;
    // The value -9.0 lies outside the expected results, so an untouched output can be told from a
    // written one.
    std::vector<double> out = std::vector<double>(kN, -9.0);

    // The signals hold pointers into the fixture's vectors, so a test must not resize or replace
    // those vectors afterwards.
    void SetUp() override {
        signals.lfo[0] = lfo.data();
        signals.eg[0] = eg.data();
        signals.masterLfo[0] = lfo.data();
    }
    // Inside this fixture the name hides AudioTest::set, which writes model parameters. The list
    // may hold at most as many routes as the set has places; the remaining places keep their
    // default routes.
    static RouteSet set(std::initializer_list<Route> routes) {
        RouteSet s;
        int i = 0;
        for (const Route& r : routes) s.routes[i++] = r;
        return s;
    }
};

TEST_F(RouteSums, WithoutRoutesAFilterGetsItsClampedBase) {
    double constant = -1.0;
    // A false return means that the input is the same for the whole block: the value is in
    // `constant` and the buffer is left alone. A true return means that the buffer holds one value
    // per sample.
    EXPECT_FALSE(Audio::filterInput(set({}), ModDestination::Filter1Cutoff, signals, 1.4,
                                    out.data(), kN, constant));
    EXPECT_EQ(constant, 1.0);
    EXPECT_EQ(out[0], -9.0);  // nothing written
    Audio::filterInput(set({}), ModDestination::Filter1Cutoff, signals, -0.2, out.data(), kN,
                       constant);
    EXPECT_EQ(constant, 0.0);
}

TEST_F(RouteSums, TwoLfoRoutesAddBeforeTheClamp) {
    double constant = 0.0;
    // depth +1 and depth -1 (within the single-precision 2/127) cancel: 0.5 throughout, where
    // a clamp per route would give 0 at the ends
    const RouteSet opposite = set({route(ModSource::Lfo1, ModDestination::Filter1Cutoff, 0),
                                   route(ModSource::Lfo1, ModDestination::Filter1Cutoff, 127)});
    ASSERT_TRUE(Audio::filterInput(opposite, ModDestination::Filter1Cutoff, signals, 0.5,
                                   out.data(), kN, constant));
    // The two depths differ from exact opposites by about 7.5e-9 because of the rounded 2/127,
    // hence a tolerance instead of equality.
    for (double v : out) EXPECT_NEAR(v, 0.5, 1e-7);
    // two depth +1 routes: 0.5 + 2 s, then clamped
    const RouteSet same = set({route(ModSource::Lfo1, ModDestination::Filter1Cutoff, 0),
                               route(ModSource::Lfo1, ModDestination::Filter1Cutoff, 0)});
    Audio::filterInput(same, ModDestination::Filter1Cutoff, signals, 0.5, out.data(), kN, constant);
    // For the LFO value -0.7 the sum is 0.5 - 1.4 = -0.9, clamped to 0; for 0.7 it is 1.9, clamped
    // to 1. Exact equality holds because a start amount of 0 gives a depth of exactly 1.
    EXPECT_EQ(out, (std::vector<double>{0.0, 0.0, 0.5, 1.0, 1.0}));
}

TEST_F(RouteSums, EachDestinationScalesAnEnvelopeItsOwnWay) {
    struct Case {
        Audio::RouteScale scale;
        double atZero;  // value for EG 0 with amounts 0 .. 127
        double atOne;   // value for EG 1
    };
    // For an envelope value v, Level adds v, Bipolar adds 2v - 1 and Pitch adds v - 0.5.
    for (const Case& c :
         {Case{Audio::RouteScale::Level, 0.0, 1.0}, Case{Audio::RouteScale::Bipolar, -1.0, 1.0},
          Case{Audio::RouteScale::Pitch, -0.5, 0.5}}) {
        const RouteSet routes = set({route(ModSource::Eg1, ModDestination::TonePan, 0, 127)});
        ASSERT_TRUE(Audio::sumRoutes(routes, ModDestination::TonePan, signals, c.scale, 0.25,
                                     out.data(), kN));
        // The base of 0.25 is added without a clamp: Level ends at 1.25 and Bipolar begins at
        // -0.75. Clamping is left to callers such as filterInput.
        EXPECT_NEAR(out[0], 0.25 + c.atZero, 1e-12);
        EXPECT_NEAR(out[4], 0.25 + c.atOne, 1e-12);
    }
}

TEST_F(RouteSums, OnlySignalRoutesToTheDestinationContribute) {
    const RouteSet routes = set({route(ModSource::Note, ModDestination::Filter2Cutoff, 0),
                                 route(ModSource::Lfo1, ModDestination::Filter1Cutoff, 0),
                                 route(ModSource::Velocity, ModDestination::Filter2Cutoff, 0),
                                 route(ModSource::Off, ModDestination::Filter2Cutoff, 0)});
    EXPECT_FALSE(Audio::sumRoutes(routes, ModDestination::Filter2Cutoff, signals,
                                  Audio::RouteScale::Level, 0.0, out.data(), kN));
    // Note and velocity routes count as reaching the destination but not as modulating it, because
    // they supply no signal that changes from sample to sample.
    EXPECT_TRUE(routes.reaches(ModDestination::Filter2Cutoff));
    EXPECT_FALSE(routes.modulates(ModDestination::Filter2Cutoff));
    EXPECT_TRUE(routes.modulates(ModDestination::Filter1Cutoff));
}

// Engine-level routing: two engines share one model and render in lockstep, one block with the
// route under test and one without it, so every difference comes from the route.
class RoutingTest : public ::testing::Test {
protected:
    static constexpr int kBlock = 256;
    // Declared before the engines because members are destroyed in reverse order, so the model
    // outlives the engines that read from it.
    std::unique_ptr<SynthModel> model = AudioTest::makeModel();
    std::unique_ptr<ToneEngine> plain;
    std::unique_ptr<ToneEngine> routed;

    void SetUp() override {
        AudioTest::plainVoice(*model, static_cast<int>(Slot::Saw));
        plain = std::make_unique<ToneEngine>(*model);
        routed = std::make_unique<ToneEngine>(*model);
    }
    void noteOn(int note, int velocity, int offset) {
        plain->noteOn(note, velocity, offset);
        routed->noteOn(note, velocity, offset);
    }
    // Renders one block of each; the route is present only while `routed` renders.
    std::pair<AudioTest::Stereo, AudioTest::Stereo>
    step(ModSource s, ModDestination d, int start = 0, int end = 127, int mid = 1) {
        // The order matters: the route in slot 0 must be gone while the plain engine renders and
        // back before the routed one does. It stays in the model after the return, until the next
        // call clears it.
        AudioTest::clearRoute(*model, 0);
        AudioTest::Stereo a = AudioTest::render(*plain, kBlock);
        setRoute(*model, 0, s, d, start, end, mid);
        AudioTest::Stereo b = AudioTest::render(*routed, kBlock);
        return {std::move(a), std::move(b)};
    }
};

TEST_F(RoutingTest, EnvelopeIntoVolumeMultipliesByItsValue) {
    set(*model, Param::Eg1Attack, 0.2f);
    // The second pair turns the envelope upside down, so the gain becomes 1 - eg.
    for (auto [start, end] : {std::pair{0, 127}, std::pair{127, 0}}) {
        noteOn(60, 100, 0);
        for (int block = 0; block < 6; ++block) {
            auto [a, b] = step(ModSource::Eg1, ModDestination::ToneVolume, start, end);
            // Points into the engine's working memory, which holds the values of the latest
            // render, so it is fetched again for each block.
            const double* eg = routed->scratch().eg[0];
            ASSERT_GT(eg[kBlock - 1], 0.02 * block);  // the envelope ran for the route
            for (int j = 0; j < kBlock; ++j) {
                const double gain = start == 0 ? eg[j] : 1.0 - eg[j];
                ASSERT_NEAR(b.left[j], a.left[j] * gain, 1e-12) << block << " " << j;
                ASSERT_NEAR(b.right[j], a.right[j] * gain, 1e-12);
            }
        }
        plain->allNotesOff(0);
        routed->allNotesOff(0);
        // Forty blocks are 10240 frames, about 0.23 s, in which the released notes can fade before
        // the next pass. Both engines render them, which keeps the pair in step.
        for (int block = 0; block < 40; ++block) step(ModSource::Off, ModDestination::Off);
    }
}

TEST_F(RoutingTest, VelocityIntoPanPutsAFullResponseOnTheLeft) {
    setRoute(*model, 0, ModSource::Velocity, ModDestination::TonePan, 127, 127, 0);
    routed->noteOn(60, 100, 0);
    AudioTest::render(*routed, kBlock);
    // The first block, with the onset of the note, is rendered and dropped; only the second is
    // measured.
    const AudioTest::Stereo out = AudioTest::render(*routed, kBlock);
    EXPECT_GT(AudioTest::peakOf(out.left), 0.1);
    EXPECT_LT(AudioTest::peakOf(out.right), 1e-6 * AudioTest::peakOf(out.left));
}

TEST_F(RoutingTest, MasterLfoIntoPanStartKeepsEachNotesOwnStartValue) {
    // Square master LFO, P = 1722: frames 0..859 give -1 (left), 860..1720 give +1 (right).
    choose(*model, Param::MasterLfo1Type, static_cast<int>(Audio::LfoType::Square));
    set(*model, Param::MasterLfo1Speed, 0.5f);
    // A start amount of 0 is a depth of +1, so the LFO value becomes the pan position unchanged.
    setRoute(*model, 0, ModSource::MasterLfo1, ModDestination::TonePanStart, 0, 127);
    plain->noteOn(48, 100, 10);   // reference: the first note alone
    routed->noteOn(48, 100, 10);  // starts at -1: left only
    for (int block = 0; block < 12; ++block) {
        if (block == 3) {
            // Block 3 starts at frame 3 * 256 = 768, where the LFO is still at -1; only reading it
            // at the note's own frame, 768 + 100, gives +1.
            routed->noteOn(67, 100, 100);  // frame 868: +1 (frame 768 of the block start: -1)
        }
        const AudioTest::Stereo a = AudioTest::render(*plain, kBlock);
        const AudioTest::Stereo b = AudioTest::render(*routed, kBlock);
        // The second note sounds on the right alone, so the left side must stay exactly equal to
        // the first note on its own. This would fail if the new note moved the pan of the old one.
        ASSERT_EQ(a.left, b.left) << block;
        if (block < 3) {
            ASSERT_EQ(AudioTest::peakOf(b.right), 0.0) << block;
        } else {
            ASSERT_GT(AudioTest::peakOf(b.right), 0.1) << block;
        }
    }
    EXPECT_EQ(routed->tone(0).staticPan(), -1.0);
    EXPECT_EQ(routed->tone(1).staticPan(), 1.0);
}

TEST_F(RoutingTest, MasterLfoIsReadFromTheVoicesOwnFrames) {
    choose(*model, Param::MasterLfo1Type, static_cast<int>(Audio::LfoType::Saw));
    set(*model, Param::MasterLfo1Speed, 0.6f);
    setRoute(*model, 0, ModSource::MasterLfo1, ModDestination::TonePan, 0);  // k = 1
    // Made after type and speed are set, and rendered for the same single block, so it has the
    // phase of the engine's own LFO.
    Audio::MasterLfo twin(*model, 0);  // the engine's Master LFO 1, step for step
    std::vector<double> master(kBlock);
    routed->noteOn(60, 100, 100);
    AudioTest::render(*routed, kBlock);
    twin.renderBlock(master.data(), kBlock);
    const double k = Audio::lfoAmount(Audio::readRoute(*model, 0));
    const double* pan = routed->scratch().pan;
    // The voice begins at frame 100 and its buffers count from there, so entry j belongs to block
    // frame 100 + j and only 156 entries are compared.
    for (int j = 0; j < kBlock - 100; ++j) {
        ASSERT_DOUBLE_EQ(pan[j], k * master[100 + j]) << j;
    }
}

TEST_F(RoutingTest, RoutesWithoutEffectChangeNothing) {
    choose(*model, Param::Lfo1Type, static_cast<int>(Audio::LfoType::Sine));
    for (const auto& [s, d] : {std::pair{ModSource::Note, ModDestination::TonePitch},
                               std::pair{ModSource::Lfo1, ModDestination::TonePanStart}}) {
        ToneEngine without(*model);
        ToneEngine with(*model);
        without.noteOn(60, 90, 17);
        // Set between the two note starts because some routes are read when a note begins: the
        // first engine must start without the route and the second with it.
        setRoute(*model, 0, s, d, 20, 100);
        with.noteOn(60, 90, 17);
        for (int block = 0; block < 8; ++block) {
            AudioTest::clearRoute(*model, 0);
            const AudioTest::Stereo a = AudioTest::render(without, kBlock);
            setRoute(*model, 0, s, d, 20, 100);
            const AudioTest::Stereo b = AudioTest::render(with, kBlock);
            ASSERT_EQ(a.left, b.left) << block;
            ASSERT_EQ(a.right, b.right) << block;
        }
        // Empties the slot again, so that in the next pass the engine without a route starts its
        // note with none.
        AudioTest::clearRoute(*model, 0);
    }
}

TEST_F(RoutingTest, LfoIntoPitchBendsOppositeToItsCutoffDepth) {
    choose(*model, Param::Lfo1Type, static_cast<int>(Audio::LfoType::Sine));
    set(*model, Param::Lfo1Speed, 0.6f);
    for (int start : {0, 127}) {
        setRoute(*model, 0, ModSource::Lfo1, ModDestination::TonePitch, start, 127);
        ToneEngine engine(*model);
        engine.noteOn(60, 127, 0);
        AudioTest::render(engine, kBlock);
        const double* lfo = engine.scratch().lfo[0];
        const double* factor = engine.scratch().pitch;
        const double depth = start == 0 ? -1.0 : 1.0;
        // Speed 0.6 is about 77.6 Hz, so one block covers 0.45 of a period and takes in the
        // positive peak of the sine. Without this check, an LFO stuck at 0 would pass the
        // comparison below.
        ASSERT_GT(*std::max_element(lfo, lfo + kBlock), 0.5);  // the LFO ran for the route
        for (int j = 0; j < kBlock; ++j) {
            // A full LFO swing of 1 bends the pitch by a third of an octave, which is four
            // semitones.
            ASSERT_NEAR(factor[j], std::exp2(depth * lfo[j] / 3.0), 1e-7) << j;
        }
    }
}

TEST_F(RoutingTest, EnvelopeIntoPitchRaisesTheOscillators) {
    // EG 1 at full sustain with amounts 127..127: E = 1, pitch sum 0.5, +1/6 octave.
    AudioTest::plainVoice(*model, static_cast<int>(Slot::Sine));
    set(*model, Param::Eg1Sustain, 1.0f);
    setRoute(*model, 0, ModSource::Eg1, ModDestination::TonePitch, 127, 127);
    ToneEngine engine(*model);
    engine.noteOn(69, 100, 0);
    int crossings = 0;
    double last = 0.0;
    constexpr int kBlocks = 200;
    for (int block = 0; block < kBlocks; ++block) {
        for (double v : AudioTest::render(engine, kBlock).left) {
            // Counts upward zero crossings, one per period of the sine. The last sample is kept
            // across blocks so that a crossing on a block boundary is not lost.
            crossings += (last < 0.0 && v >= 0.0) ? 1 : 0;
            last = v;
        }
    }
    const double seconds = kBlocks * kBlock / 44100.0;
    // About 493.9 Hz is expected. The render lasts 51200 / 44100 = 1.16 s, so one crossing more or
    // less shifts the result by 0.86 Hz, which the tolerance covers.
    EXPECT_NEAR(crossings / seconds, 440.0 * std::exp2(1.0 / 6.0), 1.5);
}

TEST_F(RoutingTest, NoteResponseIntoVolumeIsReadEveryBlock) {
    noteOn(60, 100, 0);
    auto [a, b] = step(ModSource::Note, ModDestination::ToneVolume, 64, 64, 0);
    // Read here because the next step writes new amounts into the same slot and so changes the
    // stored response.
    const double gain = model->readModResponse(0, 60);
    ASSERT_NEAR(gain, 64.0 / 127.0, 1e-6);
    for (int j = 1; j < kBlock; ++j) ASSERT_NEAR(b.left[j], a.left[j] * gain, 1e-12);
    // The note is still sounding from before, so a gain that moves from 64/127 to 1 shows that the
    // response is not fixed when the note starts.
    auto [c, d] = step(ModSource::Note, ModDestination::ToneVolume, 127, 127, 0);
    for (int j = 0; j < kBlock; ++j) ASSERT_NEAR(d.left[j], c.left[j], 1e-6);
}

}  // namespace
