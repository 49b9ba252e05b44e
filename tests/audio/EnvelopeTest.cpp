// Envelopes: stage lengths, first samples, releases from every point and the end of a voice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "AudioTestSupport.h"
#include "audio/Eg.h"
#include "audio/VolEg.h"

using Audio::EgStage;
using AudioTest::set;

namespace {

// Vol selects Audio::VolEg, Mod the first modulation envelope, Audio::Eg with index 0.
enum class Kind { Vol, Mod };

// Either envelope kind behind one interface, rendering blocks of any length.
class Envelope {
public:
    // Both envelopes are built whichever kind is asked for, but only the selected one is started
    // and rendered. Index 0 belongs to the Eg1 parameters that apply() writes.
    Envelope(const SynthModel& model, Kind kind) : kind(kind), vol(model), eg(model, 0) {}

    // The two branches have unrelated class types as far as the conditional operator can tell, so
    // one is cast to the base and the other then converts to it.
    Audio::EgBase& base() { return kind == Kind::Vol ? static_cast<Audio::EgBase&>(vol) : eg; }
    void start(double peak, int offset) { base().start(peak, offset); }
    void release(int offset) { base().release(offset); }
    EgStage stage() { return base().currentStage(); }
    double level() { return base().currentLevel(); }

    // Renders `count` samples in blocks of at most 4096 and returns what was written.
    std::vector<double> render(int count) {
        std::vector<double> written;
        while (count > 0) {
            const int block = std::min(count, Audio::kMaxBlock);
            // -99 is no level an envelope gives, so a sample counted as written but left untouched
            // fails the comparison that reads it.
            std::vector<double> buffer(block, -99.0);
            int begin = 0;
            int end = block;
            if (kind == Kind::Vol) {
                const Audio::BlockRange range = vol.render(buffer.data(), block);
                // The range counts frames of the block, but the samples lie from buffer[0] on: a
                // range of 10 to 256 means 246 values at indices 0 to 245.
                end = range.end - range.start;
                begin = 0;
            } else {
                // Read before rendering, since the first render takes the envelope out of Waiting.
                // Only that block is shortened by the note's offset.
                const bool first = eg.currentStage() == EgStage::Waiting;
                eg.render(buffer.data(), block);
                end = block - (first ? eg.noteStartOffset() : 0);
            }
            written.insert(written.end(), buffer.begin() + begin, buffer.begin() + end);
            // Counts the frames asked for, not those written, so the loop also ends for an
            // envelope that finished early; the result is then shorter than `count`.
            count -= block;
        }
        return written;
    }

private:
    Kind kind;
    Audio::VolEg vol;
    Audio::Eg eg;
};

// Envelope parameters of one case: attack, hold, decay, sustain, release (0..1).
struct Stages {
    // The cases fill these in order, so {0, 0.5f, 0, 1, 0} is a hold of 0.5 at full sustain, with
    // the other stages at their shortest.
    float attack = 0.0f, hold = 0.0f, decay = 0.0f, sustain = 1.0f, release = 0.0f;
};

// Writes the parameters of one kind and leaves the other's alone. The tests call it before they
// build the envelope, so the stages are in place when the note starts.
void apply(SynthModel& model, Kind kind, const Stages& s) {
    if (kind == Kind::Vol) {
        set(model, Param::VolEgAttack, s.attack);
        set(model, Param::VolEgHold, s.hold);
        set(model, Param::VolEgDecay, s.decay);
        set(model, Param::VolEgSustain, s.sustain);
        set(model, Param::VolEgRelease, s.release);
    } else {
        set(model, Param::Eg1Attack, s.attack);
        set(model, Param::Eg1Hold, s.hold);
        set(model, Param::Eg1Decay, s.decay);
        set(model, Param::Eg1Sustain, s.sustain);
        set(model, Param::Eg1Release, s.release);
    }
}

struct StageCase {
    // Also becomes the test's name, so it must be unique in the list and made of letters, digits
    // or underscores.
    const char* name;
    Kind kind;
    float rate;
    Stages stages;
    // An attack of 0 still lasts 1 + 0 = 1 sample and a hold of 0 none, so a hold or decay under
    // test begins after 1 sample. A decay of 0 adds one more, hence 2 before a release from the
    // sustain.
    int leadIn;         // samples from the note start to the start of the stage
    bool releaseFirst;  // note-off at the start of the stage
    EgStage stage;
    int length;  // samples the stage lasts
};

class StageLength : public ::testing::TestWithParam<StageCase> {};

// Pins the sample at which the stage ends from both sides: after length - 1 samples the envelope
// must still be in it, after one more it must not. VolAttack1 is in Attack after 88200 samples and
// out of it after 88201. The long stages span many blocks, so the count must also carry from block
// to block.
TEST_P(StageLength, LastsTheTabledNumberOfSamples) {
    const StageCase& c = GetParam();
    auto model = AudioTest::makeModel(c.rate);
    apply(*model, c.kind, c.stages);
    Envelope env(*model, c.kind);
    env.start(1.0, 0);
    env.render(c.leadIn);
    if (c.releaseFirst) {
        // The offset counts from the start of the next block, so the release begins with the next
        // sample rendered.
        env.release(0);
    }
    env.render(c.length - 1);
    EXPECT_EQ(env.stage(), c.stage) << c.name;
    env.render(1);
    EXPECT_NE(env.stage(), c.stage) << c.name;
}

// In the formulas x is the parameter and fs the rate. A hold of 0.5 at 44100 gives 2 * 0.25 *
// 44100 = 22050 samples for Vol but 2 * 0.5 * 44100 = 44100 for Mod, and a release of 1 at 22050
// gives 1 + 8 * 22050 = 176401.
INSTANTIATE_TEST_SUITE_P(
    Envelopes, StageLength,
    ::testing::Values(
        // A = 1 + floor(2 x^2 fs)
        StageCase{"VolAttack1",
                  Kind::Vol,
                  44100.0f,
                  {1.0f, 0, 0, 1, 0},
                  0,
                  false,
                  EgStage::Attack,
                  88201},
        StageCase{"EgAttack1At48k",
                  Kind::Mod,
                  48000.0f,
                  {1.0f, 0, 0, 1, 0},
                  0,
                  false,
                  EgStage::Attack,
                  96001},
        // Vol-EG hold trunc(2 x^2 fs), EG hold trunc(2 x fs)
        StageCase{
            "VolHoldHalf", Kind::Vol, 44100.0f, {0, 0.5f, 0, 1, 0}, 1, false, EgStage::Hold, 22050},
        StageCase{
            "EgHoldHalf", Kind::Mod, 44100.0f, {0, 0.5f, 0, 1, 0}, 1, false, EgStage::Hold, 44100},
        // D = 1 + floor(2 x^2 fs)
        StageCase{"VolDecayHalf",
                  Kind::Vol,
                  44100.0f,
                  {0, 0, 0.5f, 0.5f, 0},
                  1,
                  false,
                  EgStage::Decay,
                  22051},
        // R = 1 + floor(8 x^2 fs)
        StageCase{"VolReleaseHalf",
                  Kind::Vol,
                  44100.0f,
                  {0, 0, 0, 0.5f, 0.5f},
                  2,
                  true,
                  EgStage::Release,
                  88201},
        StageCase{"EgReleaseHalf",
                  Kind::Mod,
                  44100.0f,
                  {0, 0, 0, 0.5f, 0.5f},
                  2,
                  true,
                  EgStage::Release,
                  88201},
        StageCase{"EgRelease1At22k",
                  Kind::Mod,
                  22050.0f,
                  {0, 0, 0, 0.5f, 1.0f},
                  2,
                  true,
                  EgStage::Release,
                  176401}),
    [](const ::testing::TestParamInfo<StageCase>& info) { return info.param.name; });

class EnvelopeTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture for each test, so parameters written in one do not reach the
    // next.
    std::unique_ptr<SynthModel> model = AudioTest::makeModel();
};

TEST_F(EnvelopeTest, AttackZeroStartsAtZeroAndReachesPeakOnTheSecondSample) {
    for (Kind kind : {Kind::Vol, Kind::Mod}) {
        apply(*model, kind, {0.0f, 0.0f, 0.1f, 0.5f, 0.1f});
        Envelope env(*model, kind);
        env.start(0.8, 0);
        const std::vector<double> out = env.render(3);
        // The attack's single sample is 0.8 * 0 / 1 = 0. The hold takes no sample, so the next one
        // is the decay's first, which is still the peak.
        EXPECT_EQ(out[0], 0.0);
        EXPECT_EQ(out[1], 0.8);
        EXPECT_LT(out[2], 0.8);  // the decay starts from the peak
    }
}

TEST_F(EnvelopeTest, AttackRisesLinearlyAndEndsOneStepBelowThePeak) {
    apply(*model, Kind::Vol, {0.1f, 0.2f, 0.0f, 1.0f, 0.0f});
    Envelope env(*model, Kind::Vol);
    env.start(0.6, 0);
    // Starting with 2.0 keeps the product in double. 0.1f lies slightly above 0.1, so the product
    // is just over 882 and a is 883; the last attack sample is then 0.6 * 882 / 883.
    const int a = 1 + static_cast<int>(std::floor(2.0 * 0.1f * 0.1f * 44100.0));
    const std::vector<double> out = env.render(a + 1);
    for (int i = 0; i < a; ++i) {
        ASSERT_NEAR(out[i], 0.6 * i / a, 1e-12) << i;
    }
    EXPECT_NEAR(out[a], 0.6, 1e-12);  // the hold starts from the peak
}

TEST_F(EnvelopeTest, DecayFallsLinearlyToTheSustainLevelAndStaysThere) {
    apply(*model, Kind::Mod, {0.0f, 0.0f, 0.1f, 0.25f, 0.0f});
    Envelope env(*model, Kind::Mod);
    env.start(1.0, 0);
    const int d = 1 + static_cast<int>(std::floor(2.0 * 0.1f * 0.1f * 44100.0));
    // One attack sample, the decay of 883 and 5000 of sustain: 5884 in all, more than one block,
    // so the sustain level must also hold across a block boundary.
    const std::vector<double> out = env.render(1 + d + 5000);
    const double step = (0.25 - 1.0) / d;
    for (int i = 0; i < d; ++i) {
        ASSERT_NEAR(out[1 + i], 1.0 + i * step, 1e-12) << i;
    }
    EXPECT_EQ(env.stage(), EgStage::Sustain);
    for (std::size_t i = 1 + d; i < out.size(); ++i) {
        ASSERT_NEAR(out[i], 0.25, 1e-12) << i;
    }
}

TEST_F(EnvelopeTest, NoteOffDuringTheAttackReleasesFromTheLevelReached) {
    for (Kind kind : {Kind::Vol, Kind::Mod}) {
        apply(*model, kind, {0.1f, 0.0f, 0.0f, 1.0f, 0.1f});
        Envelope env(*model, kind);
        env.start(1.0, 0);
        const int a = 1 + static_cast<int>(std::floor(2.0 * 0.1f * 0.1f * 44100.0));
        const int r = 1 + static_cast<int>(std::floor(8.0 * 0.1f * 0.1f * 44100.0));
        // The attack lasts 883 samples, so 783 are rendered here. The note-off at 30 lets it climb
        // to 813 / 883, about 0.92, and the release must start from there, not from the peak.
        env.render(a - 100);  // 100 attack samples left
        env.release(30);
        const std::vector<double> out = env.render(64);
        for (int i = 0; i < 30; ++i) {
            ASSERT_NEAR(out[i], static_cast<double>(a - 100 + i) / a, 1e-12) << i;
        }
        const double reached = static_cast<double>(a - 70) / a;
        EXPECT_NEAR(out[30], reached, 1e-12);
        EXPECT_EQ(env.stage(), EgStage::Release);
        if (kind == Kind::Vol) {
            // The volume envelope falls by a constant factor that takes it from the level reached
            // to the threshold in r steps. The modulation envelope instead loses an r-th of that
            // level per sample, a straight line to zero.
            const double factor = std::pow(Audio::kSilenceThreshold / out[30], 1.0 / r);
            EXPECT_NEAR(out[31], out[30] * factor, 1e-15);
        } else {
            EXPECT_NEAR(out[31], out[30] - out[30] / r, 1e-15);
        }
    }
}

TEST_F(EnvelopeTest, VolReleaseFallsExponentiallyToTheThresholdAndFreesTheVoice) {
    apply(*model, Kind::Vol, {0.0f, 0.0f, 0.0f, 0.5f, 0.5f});
    Audio::VolEg env(*model);
    env.start(1.0, 0);
    std::vector<double> buffer(Audio::kMaxBlock);
    env.render(buffer.data(), 10);  // 0, 1, then the sustain level 0.5
    ASSERT_EQ(env.currentStage(), EgStage::Sustain);
    env.release(0);
    std::vector<double> release;
    int blocks = 0;
    // 88201 samples need 22 blocks of 4096; the bound of 100 makes an envelope that never goes
    // idle fail the size check instead of looping forever.
    while (!env.isIdle() && blocks < 100) {
        const Audio::BlockRange range = env.render(buffer.data(), Audio::kMaxBlock);
        ASSERT_EQ(range.start, 0);
        release.insert(release.end(), buffer.begin(), buffer.begin() + range.end);
        ++blocks;
    }
    ASSERT_EQ(release.size(), 88201u);
    EXPECT_EQ(release.front(), 0.5);
    // The first release sample is the held 0.5 itself, and 88201 steps by this factor lead from
    // there to the threshold. The loop below checks single steps 997 samples apart, which covers
    // the whole fall cheaply.
    const double factor = std::pow(Audio::kSilenceThreshold / 0.5, 1.0 / 88201.0);
    for (std::size_t i = 1; i < release.size(); i += 997) {
        ASSERT_NEAR(release[i] / release[i - 1], factor, 1e-14) << i;
    }
    EXPECT_NEAR(env.currentLevel(), Audio::kSilenceThreshold, 1e-12);
}

TEST_F(EnvelopeTest, ModulationEnvelopeEndingInsideABlockGivesAnAllZeroBlock) {
    apply(*model, Kind::Mod, {0.0f, 0.0f, 0.0f, 0.5f, 0.0f});
    Audio::Eg env(*model, 0);
    env.start(1.0, 0);
    std::vector<double> buffer(64);
    env.render(buffer.data(), 64);
    EXPECT_EQ(buffer[63], 0.5);
    env.release(10);  // R = 1: the release ends at sample 11
    // The buffer still holds the levels of the first block, so the zeros must come from this call.
    // The ten samples before the note-off are zero as well, although the envelope stood at 0.5
    // there.
    env.render(buffer.data(), 64);
    EXPECT_EQ(env.currentStage(), EgStage::Idle);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](double v) { return v == 0.0; }));
    env.render(buffer.data(), 64);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](double v) { return v == 0.0; }));
}

// An envelope that no route reads runs without output; it must pass its stages exactly as one
// that writes its levels.
TEST_F(EnvelopeTest, RunningWithoutOutputKeepsStagesAndLevels) {
    apply(*model, Kind::Mod, {0.05f, 0.01f, 0.05f, 0.3f, 0.05f});
    Audio::Eg written(*model, 0);
    Audio::Eg silent(*model, 0);
    written.start(0.9, 17);
    silent.start(0.9, 17);
    std::vector<double> buffer(Audio::kMaxBlock);
    for (int block = 0; block < 40; ++block) {
        // Attack, hold and decay are over within the first five blocks, so this note-off meets the
        // sustain. The release of 883 samples ends inside block 23, and the remaining blocks
        // compare the two when idle.
        if (block == 20) {
            written.release(100);
            silent.release(100);
        }
        written.render(buffer.data(), 300);
        // A null buffer asks for the run without output.
        silent.render(nullptr, 300);
        ASSERT_EQ(written.currentStage(), silent.currentStage()) << block;
        // Compared exactly: the silent run must reach the same double, not merely a close one.
        ASSERT_EQ(written.currentLevel(), silent.currentLevel()) << block;
    }
    EXPECT_EQ(silent.currentStage(), EgStage::Idle);
}

TEST_F(EnvelopeTest, SilentVolEgEndsAtTheReleaseFrame) {
    apply(*model, Kind::Vol, {0.0f, 0.0f, 0.0f, 1.0f, 0.5f});
    Audio::VolEg env(*model);
    env.start(0.0, 0);  // "127 - 0" at velocity 127
    std::vector<double> buffer(256);
    EXPECT_EQ(env.render(buffer.data(), 256).end, 256);  // busy while the note is held
    // A release of 0.5 would last 88201 samples, but from level 0 there is nothing to fade, so the
    // voice is given back at frame 37 itself.
    env.release(37);
    const Audio::BlockRange range = env.render(buffer.data(), 256);
    EXPECT_EQ(range.start, 0);
    EXPECT_EQ(range.end, 37);
    EXPECT_TRUE(env.isIdle());
    EXPECT_FALSE(env.isReleasePending());
}

TEST_F(EnvelopeTest, FirstBlockStartsAtTheNoteOffsetAndReleaseCountsFromThere) {
    apply(*model, Kind::Vol, {0.0f, 0.0f, 0.0f, 0.5f, 0.1f});
    Audio::VolEg env(*model);
    env.start(1.0, 10);
    // A note-off may come before the first render, in the same block as its note. Both offsets
    // count from the block's start while the buffer starts at the note, so the release is found at
    // index 50 - 10 = 40.
    env.release(50);
    std::vector<double> buffer(256);
    const Audio::BlockRange range = env.render(buffer.data(), 256);
    EXPECT_EQ(range.start, 10);
    EXPECT_EQ(range.end, 256);
    EXPECT_EQ(buffer[0], 0.0);
    EXPECT_EQ(buffer[1], 1.0);
    EXPECT_EQ(buffer[39], 0.5);
    EXPECT_EQ(buffer[40], 0.5);  // first release sample: the level reached
    EXPECT_LT(buffer[41], 0.5);
    EXPECT_EQ(env.currentStage(), EgStage::Release);
}

// A block spent wholly in sustain is reported as one level; asked to, the envelope then leaves
// the buffer unwritten. Blocks with a stage change are written either way.
TEST_F(EnvelopeTest, AHeldBlockIsReportedAsOneLevelAndWrittenOnlyIfAsked) {
    apply(*model, Kind::Vol, {0.0f, 0.0f, 0.0f, 0.5f, 0.1f});
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skipping held blocks" : "writing every block");
        Audio::VolEg env(*model);
        env.skipFlatBlocks(skip);
        env.start(1.0, 0);
        std::vector<double> buffer(64, -1.0);
        env.render(buffer.data(), 64);  // attack, decay, then sustain
        EXPECT_FALSE(env.lastBlockFlat());
        EXPECT_EQ(buffer[63], 0.5);

        // The marker tells a block left unwritten from one filled with the sustain level.
        std::fill(buffer.begin(), buffer.end(), -1.0);
        env.render(buffer.data(), 64);
        EXPECT_TRUE(env.lastBlockFlat());
        EXPECT_EQ(env.flatBlockLevel(), 0.5);
        EXPECT_EQ(buffer[0], skip ? -1.0 : 0.5);
        EXPECT_EQ(buffer[63], skip ? -1.0 : 0.5);

        // The stage change inside the block ends the skipping: the held samples before frame 10
        // must be written too. Index 10 repeats the level reached, so the fall shows from 11 on.
        env.release(10);
        env.render(buffer.data(), 64);
        EXPECT_FALSE(env.lastBlockFlat());
        EXPECT_EQ(buffer[9], 0.5);
        EXPECT_LT(buffer[11], 0.5);
    }
}

TEST_F(EnvelopeTest, ReleaseAnnouncedBeyondTheBlockIsCarriedIntoTheNextOne) {
    apply(*model, Kind::Vol, {0.0f, 0.0f, 0.0f, 0.5f, 0.1f});
    Audio::VolEg env(*model);
    env.start(1.0, 0);
    // Larger than the blocks rendered, so that index 64 can show whether anything was written past
    // the end.
    std::vector<double> buffer(Audio::kMaxBlock, -1.0);
    env.render(buffer.data(), 64);
    env.release(100);  // later than this 64-frame block
    env.render(buffer.data(), 64);
    EXPECT_EQ(env.currentStage(), EgStage::Sustain);
    EXPECT_EQ(buffer[64], -1.0);  // nothing written past the block
    // 64 of the 100 frames have passed, so the release starts at 100 - 64 = 36 in this block, with
    // the sustain level as its first sample.
    env.render(buffer.data(), 64);
    EXPECT_EQ(env.currentStage(), EgStage::Release);
    EXPECT_EQ(buffer[36], 0.5);
    EXPECT_LT(buffer[37], 0.5);
}

}  // namespace
