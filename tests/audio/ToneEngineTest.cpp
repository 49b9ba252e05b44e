// The engine: voice allocation without stealing, sample-accurate starts and releases, the end
// of a voice, Master Volume and block handling.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "AudioTestSupport.h"

using AudioTest::choose;
using AudioTest::render;
using AudioTest::set;
using AudioTest::Stereo;

namespace {

// The model is declared before the engine, so it is destroyed after the engine that refers to it.
// Tests build further engines on the same model: a parameter change reaches all of them, while
// voices and envelopes belong to one engine.
class EngineTest : public ::testing::Test {
protected:
    static constexpr int kBlock = 256;
    std::unique_ptr<SynthModel> model = AudioTest::makeModel();
    std::unique_ptr<ToneEngine> engine;

    void SetUp() override {
        // The voice is set up before the engine is made, so the engine starts from the plain saw
        // patch.
        AudioTest::plainVoice(*model, static_cast<int>(Slot::Saw));
        engine = std::make_unique<ToneEngine>(*model);
    }
    // Renders blocks until every voice is free (at most `limit` blocks).
    static void renderUntilFree(ToneEngine& e, int limit = 200) {
        // The limit ends the loop if a voice never becomes free; 200 blocks are 51200 samples.
        // Callers must check busyTones afterwards, since reaching the limit is not reported here.
        for (int i = 0; i < limit && e.busyTones() > 0; ++i) render(e, kBlock);
    }
};

TEST_F(EngineTest, ThirtyThirdNoteIsIgnored) {
    ToneEngine reference(*model);
    for (int i = 0; i < ToneEngine::kNumTones; ++i) {
        engine->noteOn(40 + i, 100, i);
        reference.noteOn(40 + i, 100, i);
    }
    // The reference engine does not get this note. With all voices taken it must neither replace a
    // voice nor change a sample, which the exact comparison over three blocks confirms.
    engine->noteOn(100, 127, 5);
    EXPECT_EQ(engine->busyTones(), ToneEngine::kNumTones);
    for (int i = 0; i < ToneEngine::kNumTones; ++i) {
        EXPECT_EQ(engine->tone(i).noteNumber(), 40 + i);
    }
    for (int block = 0; block < 3; ++block) {
        const Stereo a = render(*engine, kBlock);
        const Stereo b = render(reference, kBlock);
        ASSERT_EQ(a.left, b.left);
        ASSERT_EQ(a.right, b.right);
    }
}

TEST_F(EngineTest, ReleasingVoicesStayBusyUntilTheirReleaseEnds) {
    set(*model, Param::VolEgRelease, 0.1f);  // 3529 samples
    for (int i = 0; i < ToneEngine::kNumTones; ++i) engine->noteOn(40 + i, 100, 0);
    render(*engine, kBlock);
    engine->allNotesOff(0);
    // The release of 3529 samples takes nearly 14 blocks, so after this one all voices are still
    // sounding and the next note finds no room.
    render(*engine, kBlock);
    engine->noteOn(100, 100, 0);
    EXPECT_EQ(engine->busyTones(), ToneEngine::kNumTones);
    EXPECT_EQ(engine->tone(0).noteNumber(), 40);
    renderUntilFree(*engine);
    ASSERT_EQ(engine->busyTones(), 0);
    engine->noteOn(100, 100, 0);
    // A freed voice can be taken again, and allocation starts at the lowest index.
    EXPECT_EQ(engine->tone(0).noteNumber(), 100);
    EXPECT_EQ(engine->busyTones(), 1);
}

TEST_F(EngineTest, SameNoteTwiceIsReleasedLowerIndexFirst) {
    engine->noteOn(60, 100, 0);
    engine->noteOn(60, 90, 3);
    render(*engine, kBlock);
    engine->noteOff(60, 0);
    EXPECT_TRUE(engine->tone(0).isReleasePending());
    EXPECT_FALSE(engine->tone(1).isReleasePending());
    // Voice 0 already has its release pending, so the second note-off passes over it and reaches
    // voice 1.
    engine->noteOff(60, 0);
    EXPECT_TRUE(engine->tone(1).isReleasePending());
    engine->noteOff(61, 0);  // matches nothing
    EXPECT_EQ(engine->busyTones(), 2);
}

TEST_F(EngineTest, NoteStartsAtItsOffsetAndOtherVoicesAreUntouched) {
    ToneEngine single(*model);
    ToneEngine shifted(*model);
    engine->noteOn(48, 100, 0);
    single.noteOn(48, 100, 0);
    engine->noteOn(64, 100, 100);
    // Plays the late note from frame 0 in an engine of its own, so its sample i - 100 belongs to
    // frame i of the shared engine.
    shifted.noteOn(64, 100, 0);
    const Stereo both = render(*engine, kBlock);
    const Stereo alone = render(single, kBlock);
    const Stereo late = render(shifted, kBlock);
    for (int i = 0; i < 100; ++i) {
        // Before the second note starts, the sum must be exactly that of the first voice. After
        // that a small tolerance is allowed.
        ASSERT_EQ(both.left[i], alone.left[i]) << i;
    }
    for (int i = 100; i < kBlock; ++i) {
        ASSERT_NEAR(both.left[i], alone.left[i] + late.left[i - 100], 1e-12) << i;
    }
    // Frame 101, not 100: the volume envelope starts at 0, so the first sample of a voice is
    // silent.
    EXPECT_NE(both.left[101], alone.left[101]);
}

TEST_F(EngineTest, NoteOnAndOffInOneBlockReleaseAfterTheGap) {
    set(*model, Param::VolEgSustain, 0.5f);
    engine->noteOn(60, 100, 10);
    engine->noteOff(60, 50);
    render(*engine, kBlock);
    // The scratch buffer belongs to the engine, not to a voice; it can be read here because only
    // one voice was rendered.
    const double* vol = engine->scratch().volEg;  // voice positions: frame 10 + j
    EXPECT_EQ(vol[0], 0.0);
    EXPECT_EQ(vol[39], 0.5);
    // The note-off at frame 50 is 40 samples after the start at frame 10. The first release sample
    // still has the sustain level, and the fall begins one sample later.
    EXPECT_EQ(vol[40], 0.5);  // first release sample, 40 samples after the start
    EXPECT_LT(vol[41], 0.5);
    EXPECT_EQ(engine->tone(0).volumeEnvelope().currentStage(), Audio::EgStage::Release);
}

// Blocks that the Vol-EG holds at the sustain level are mixed at that level: at half the
// sustain, exactly half of the output, with the filters off and with resonant ones (whose mix-out
// also checks for a run-away filter).
TEST_F(EngineTest, HeldBlocksAreMixedAtTheSustainLevel) {
    const std::pair<Audio::FilterType, Audio::FilterType> filters[] = {
        {Audio::FilterType::Off, Audio::FilterType::Off},
        {Audio::FilterType::Chamberlin12dBLP, Audio::FilterType::Moog24dBLP},
    };
    for (const auto& [first, second] : filters) {
        SCOPED_TRACE(static_cast<int>(second));
        choose(*model, Param::Filter1Type, static_cast<int>(first));
        choose(*model, Param::Filter2Type, static_cast<int>(second));
        std::vector<Stereo> outputs;
        for (const float sustain : {1.0f, 0.5f}) {
            set(*model, Param::VolEgSustain, sustain);
            // A new engine for each level, so both runs start from the same oscillator and filter
            // state and differ only in the sustain.
            ToneEngine e(*model);
            e.noteOn(48, 100, 0);
            e.noteOn(55, 90, 0);
            render(e, kBlock);  // attack and decay
            ASSERT_EQ(e.tone(0).volumeEnvelope().currentStage(), Audio::EgStage::Sustain);
            outputs.push_back(render(e, kBlock));
            // Makes sure the block compared below was really held at one level; otherwise the test
            // would pass without meeting the case it is for.
            ASSERT_TRUE(e.tone(0).volumeEnvelope().lastBlockFlat());
        }
        for (int i = 0; i < kBlock; ++i) {
            // Exact comparison is possible because halving a double only changes its exponent. It
            // also requires the level to be applied after the filters, whose state must not depend
            // on it.
            ASSERT_EQ(outputs[1].left[i], 0.5 * outputs[0].left[i]) << i;
            ASSERT_EQ(outputs[1].right[i], 0.5 * outputs[0].right[i]) << i;
        }
        // Two silent outputs would satisfy the comparison above.
        EXPECT_NE(outputs[0].left[kBlock / 2], 0.0);
    }
}

TEST_F(EngineTest, AllNotesOffLeavesVoicesAlreadyReleasing) {
    set(*model, Param::VolEgRelease, 0.2f);
    ToneEngine reference(*model);
    // Both engines go through the same history, with voice 1 released at frame 20 of the second
    // block. Only the main engine then gets allNotesOff.
    for (ToneEngine* e : {engine.get(), &reference}) {
        e->noteOn(50, 100, 0);
        e->noteOn(52, 100, 0);
        e->noteOn(55, 100, 0);
        render(*e, kBlock);
        e->noteOff(52, 20);
        render(*e, kBlock);
    }
    engine->allNotesOff(5);
    render(*engine, kBlock);
    render(reference, kBlock);
    EXPECT_TRUE(engine->tone(0).isReleasePending());
    EXPECT_TRUE(engine->tone(2).isReleasePending());
    EXPECT_FALSE(reference.tone(0).isReleasePending());
    // An equal level means that the running release of voice 1 went on from where it was; a
    // restart at frame 5 would put it out of step with the reference.
    EXPECT_EQ(engine->tone(1).volumeEnvelope().currentLevel(),
              reference.tone(1).volumeEnvelope().currentLevel());
}

TEST_F(EngineTest, VoiceEndsWhereItsReleaseEnds) {
    set(*model, Param::VolEgRelease, 0.05f);  // R = 883
    // A square wave seldom passes near zero, which the check for a non-zero last release sample
    // relies on.
    choose(*model, Param::Osc1Type, static_cast<int>(Slot::Square));
    engine->noteOn(60, 100, 0);
    render(*engine, kBlock);
    engine->noteOff(60, 0);
    // The release starts at frame 0 of this render, so 813 of its 883 samples are used up here and
    // the next block holds samples 0 to 69 of the rest.
    render(*engine, 883 - 70);  // 70 release samples left
    ASSERT_EQ(engine->busyTones(), 1);
    const Stereo out = render(*engine, kBlock);
    EXPECT_NE(out.left[69], 0.0);
    // After the release the output is exactly zero, and the voice is free again by the end of the
    // same block.
    for (int i = 70; i < kBlock; ++i) ASSERT_EQ(out.left[i], 0.0) << i;
    EXPECT_EQ(engine->busyTones(), 0);
    engine->noteOn(61, 100, 0);
    EXPECT_EQ(engine->tone(0).noteNumber(), 61);
}

// A silent voice ("127 - 0" at velocity 127) released mid-block ends at the release frame and
// leaves the voice beside it exactly as it would sound alone.
TEST_F(EngineTest, SilentVoiceReleasedMidBlockEndsThereAndLeavesOthersAlone) {
    // This map gives a peak of (127 - velocity) / 127, so velocity 127 is silent and velocity 1
    // almost full.
    choose(*model, Param::VolEgVelocityMap, 2);
    ToneEngine reference(*model);
    engine->noteOn(60, 127, 0);  // peak 0
    engine->noteOn(64, 1, 0);    // peak 126/127
    reference.noteOn(64, 1, 0);
    ASSERT_EQ(engine->tone(0).volumeEnvelope().peakLevel(), 0.0);
    render(*engine, kBlock);
    render(reference, kBlock);
    // With a peak of 0 there is nothing to fade, so the voice is freed within this block.
    engine->noteOff(60, 77);
    const Stereo out = render(*engine, kBlock);
    const Stereo ref = render(reference, kBlock);
    EXPECT_TRUE(engine->tone(0).isFree());
    EXPECT_FALSE(engine->tone(1).isFree());
    EXPECT_EQ(out.left, ref.left);
    EXPECT_EQ(out.right, ref.right);
}

TEST_F(EngineTest, MasterVolumeZeroSilencesWithoutChangingVoices) {
    ToneEngine reference(*model);
    engine->noteOn(57, 100, 0);
    reference.noteOn(57, 100, 0);
    set(*model, Param::MasterVolume, 0.0f);
    const Stereo silent = render(*engine, kBlock);
    EXPECT_EQ(AudioTest::peakOf(silent.left), 0.0);
    EXPECT_EQ(AudioTest::peakOf(silent.right), 0.0);
    set(*model, Param::MasterVolume, 0.75f);
    // The reference renders its first block only now, after the volume is back up, because both
    // engines read the same model. Both are then one block into the note, which shows that the
    // silent engine kept its voice moving.
    render(reference, kBlock);
    const Stereo a = render(*engine, kBlock);
    const Stereo b = render(reference, kBlock);
    EXPECT_EQ(a.left, b.left);
    EXPECT_GT(AudioTest::peakOf(a.left), 0.1);
}

TEST_F(EngineTest, BlockSizeDoesNotChangeTheSound) {
    set(*model, Param::VolEgAttack, 0.05f);
    set(*model, Param::VolEgDecay, 0.1f);
    set(*model, Param::VolEgSustain, 0.3f);
    choose(*model, Param::Osc2Type, static_cast<int>(Slot::Square));
    choose(*model, Param::Filter1Type, 3);
    ToneEngine pieces(*model);
    engine->noteOn(60, 100, 0);
    pieces.noteOn(60, 100, 0);
    // Falls inside the single block of 4096; the other engine gets the same release through
    // whichever piece contains frame 3000.
    engine->noteOff(60, 3000);
    std::vector<double> whole = render(*engine, 4096).left;
    std::vector<double> joined;
    int done = 0;
    for (int size : {1, 7, 256, 1000, 2832}) {
        // The pieces add up to 4096. Frame 3000 lies in the last one, which starts at 1264, so the
        // note-off goes in with offset 1736. It must be sent before that piece is rendered.
        if (done <= 3000 && 3000 < done + size) pieces.noteOff(60, 3000 - done);
        const Stereo part = render(pieces, size);
        joined.insert(joined.end(), part.left.begin(), part.left.end());
        done += size;
    }
    ASSERT_EQ(joined.size(), whole.size());
    for (std::size_t i = 0; i < whole.size(); ++i) ASSERT_NEAR(joined[i], whole[i], 1e-12) << i;
}

TEST_F(EngineTest, BlockLengthsOutsideTheRangeWriteNoMoreThanABuffer) {
    engine->noteOn(60, 100, 0);
    // Eight extra samples filled with 5.0 stand behind the longest block, so a write past
    // kMaxBlock is seen.
    std::vector<double> left(Audio::kMaxBlock + 8, 5.0), right(Audio::kMaxBlock + 8, 5.0);
    engine->render(left.data(), right.data(), 0);
    engine->render(left.data(), right.data(), -3);
    EXPECT_EQ(left[0], 5.0);
    // The length is cut to kMaxBlock: the last sample inside the range changes and the first one
    // behind it keeps its 5.0.
    engine->render(left.data(), right.data(), Audio::kMaxBlock + 8);
    EXPECT_NE(left[Audio::kMaxBlock - 1], 5.0);
    EXPECT_EQ(left[Audio::kMaxBlock], 5.0);
    EXPECT_EQ(right[Audio::kMaxBlock], 5.0);
    // Offsets beyond the block: the note starts at its last frame, nothing is written outside.
    engine->noteOn(62, 100, 9999);
    engine->noteOff(60, -40);
    const Stereo out = render(*engine, 64);
    EXPECT_TRUE(AudioTest::allFinite(out.left));
    EXPECT_EQ(engine->busyTones(), 2);
}

// The engine filters up to eight voices side by side; every voice must still sound exactly as it
// does alone. Eleven notes with their own starts and releases through both resonant slots, the
// cutoffs modulated per sample, against the same notes each in an engine of its own; with
// "Master Volume" 1 the engine's output is the sum of the voices in voice order.
TEST_F(EngineTest, VoicesFilteredTogetherSoundAsEachAlone) {
    // Eleven voices do not fit in one group of eight, so a full and a partly filled group are both
    // exercised.
    constexpr int kNotes = 11;
    constexpr int kBlocks = 6;
    choose(*model, Param::Filter1Type, static_cast<int>(Audio::FilterType::Chamberlin12dBBP));
    choose(*model, Param::Filter2Type, static_cast<int>(Audio::FilterType::Moog24dBLP));
    set(*model, Param::Filter1Resonance, 0.8f);
    set(*model, Param::Filter2Resonance, 0.9f);
    set(*model, Param::VolEgRelease, 0.02f);
    AudioTest::setRoute(*model, 0, Audio::ModSource::Eg1, Audio::ModDestination::Filter1Cutoff);
    AudioTest::setRoute(*model, 1, Audio::ModSource::Velocity,
                        Audio::ModDestination::Filter2Cutoff);
    choose(*model, Param::Lfo1Type, static_cast<int>(Audio::LfoType::Sine));
    set(*model, Param::Lfo1Speed, 0.7f);
    AudioTest::setRoute(*model, 2, Audio::ModSource::Lfo1, Audio::ModDestination::Filter2Cutoff);
    std::vector<std::unique_ptr<ToneEngine>> alone;
    alone.reserve(kNotes);
    for (int i = 0; i < kNotes; ++i) alone.push_back(std::make_unique<ToneEngine>(*model));
    for (int block = 0; block < kBlocks; ++block) {
        for (int i = 0; i < kNotes; ++i) {
            // Starts spread over the first two blocks, releases over the next two.
            const int at = 23 * i % kBlock;
            // Even notes start in block 0 and odd ones in block 1; the releases follow two blocks
            // later. The offsets run from 0 to 230 in steps of 23, so voices in one group start
            // and end at different frames.
            if (block == i % 2) {
                engine->noteOn(40 + 3 * i, 60 + 6 * i, at);
                // The same offset as in the shared engine keeps the frames of both aligned, so the
                // outputs can be added without a shift.
                alone[i]->noteOn(40 + 3 * i, 60 + 6 * i, at);
            } else if (block == 2 + i % 2) {
                engine->noteOff(40 + 3 * i, at);
                alone[i]->noteOff(40 + 3 * i, at);
            }
        }
        const Stereo together = render(*engine, kBlock);
        // Voice order: the even notes took the first voices in block 0, the odd ones the next.
        Stereo sum{std::vector<double>(kBlock), std::vector<double>(kBlock)};
        for (int v = 0; v < kNotes; ++v) {
            // Voices 0 to 5 hold notes 0, 2, 4, 6, 8 and 10, voices 6 to 10 hold 1, 3, 5, 7 and 9.
            // Each note comes up once, so every single engine advances by exactly one block, even
            // while it is silent.
            const int i = v < (kNotes + 1) / 2 ? 2 * v : 2 * (v - (kNotes + 1) / 2) + 1;
            const Stereo one = render(*alone[i], kBlock);
            for (int j = 0; j < kBlock; ++j) {
                // Floating-point sums depend on the order of adding, so the voices are added in
                // the engine's own order; any other could fail the exact comparison.
                sum.left[j] += one.left[j];
                sum.right[j] += one.right[j];
            }
        }
        ASSERT_EQ(together.left, sum.left) << "block " << block;
        ASSERT_EQ(together.right, sum.right) << "block " << block;
    }
    // The last release starts at frame 207 of block 3, which leaves 561 frames, enough for the
    // short release to end.
    EXPECT_EQ(engine->busyTones(), 0);
}

}  // namespace
