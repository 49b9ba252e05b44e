// Voices of one render group with the same LFO phase chains or pitch sums take the sines and
// pitch factors of the first of them; each must still sound exactly as it would alone, with its
// own depth, note and start.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "AudioTestSupport.h"

namespace AudioTest {
namespace {

using Audio::ModDestination;
using Audio::ModSource;

struct Note {
    int note;
    int velocity;
    int offset;
};

// A sine LFO whose depth follows the velocity, into the pitch and a 12 dB cutoff; LFO 2 as a
// sine too, into the resonance.
std::unique_ptr<SynthModel> modulatedModel() {
    auto model = makeModel();
    plainVoice(*model, static_cast<int>(Slot::Saw));
    choose(*model, Param::Filter1Type, static_cast<int>(Audio::FilterType::Chamberlin12dBLP));
    choose(*model, Param::Lfo1Type, static_cast<int>(Audio::LfoType::Sine));
    choose(*model, Param::Lfo2Type, static_cast<int>(Audio::LfoType::Sine));
    choose(*model, Param::Lfo1VelocityMap, 1);  // "0 - 127"
    set(*model, Param::Lfo1Speed, 0.5f);
    set(*model, Param::Lfo2Speed, 0.4f);
    set(*model, Param::Filter1Cutoff, 0.5f);
    setRoute(*model, 0, ModSource::Lfo1, ModDestination::TonePitch, 10);
    setRoute(*model, 1, ModSource::Lfo1, ModDestination::Filter1Cutoff, 20);
    setRoute(*model, 2, ModSource::Lfo2, ModDestination::Filter1Resonance, 30);
    return model;
}

// Three blocks of the notes, started in the first block.
std::vector<double> play(const std::vector<Note>& notes) {
    auto model = modulatedModel();
    ToneEngine engine(*model);
    for (const Note& n : notes) {
        engine.noteOn(n.note, n.velocity, n.offset);
    }
    std::vector<double> out;
    for (int block = 0; block < 3; ++block) {
        const Stereo s = render(engine, 300);
        out.insert(out.end(), s.left.begin(), s.left.end());
        out.insert(out.end(), s.right.begin(), s.right.end());
    }
    return out;
}

TEST(BlockShare, VoicesThatShareSoundAsEachWouldAlone) {
    // Together, in one group: notes 0 and 1 share LFO 1's sines (one phase chain, two depths)
    // and LFO 2's; notes 1 and 2 share their pitch factors too; note 3 starts later and shares
    // nothing. Master Volume 1 leaves the sums exact, so the mix equals the solo mixes added.
    const std::vector<Note> notes = {{48, 100, 0}, {55, 64, 0}, {60, 64, 0}, {62, 64, 37}};
    const std::vector<double> together = play(notes);
    std::vector<double> alone(together.size(), 0.0);
    for (const Note& n : notes) {
        const std::vector<double> solo = play({n});
        for (std::size_t i = 0; i < solo.size(); ++i) {
            alone[i] += solo[i];
        }
    }
    ASSERT_EQ(together.size(), alone.size());
    for (std::size_t i = 0; i < together.size(); ++i) {
        ASSERT_EQ(together[i], alone[i]) << "sample " << i;
    }
    EXPECT_GT(peakOf(together), 0.1);
}

}  // namespace
}  // namespace AudioTest
