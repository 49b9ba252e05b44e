// The audio calls never allocate: this test binary counts every heap allocation.
#include <gtest/gtest.h>

#include <vector>

#include "AllocationCounter.h"
#include "AudioTestSupport.h"

namespace {

using Audio::ModDestination;
using Audio::ModSource;

// Noise, wavetable, LFO, envelope and velocity routes are all switched on, so that one run passes
// through many of the engine's paths.
TEST(Allocation, NoteEventsAndRenderingAllocateNothing) {
    auto model = AudioTest::makeModel();
    AudioTest::plainVoice(*model);
    AudioTest::choose(*model, Param::Osc2Type, kNoiseOscillator);
    AudioTest::choose(*model, Param::Osc3Type, static_cast<int>(Slot::Wavetable1));
    AudioTest::choose(*model, Param::Lfo1Type, 1);
    AudioTest::choose(*model, Param::MasterLfo1Type, 3);
    AudioTest::setRoute(*model, 0, ModSource::Lfo1, ModDestination::TonePitch);
    AudioTest::setRoute(*model, 1, ModSource::Eg1, ModDestination::Filter1Cutoff);
    AudioTest::setRoute(*model, 2, ModSource::MasterLfo1, ModDestination::TonePan);
    AudioTest::setRoute(*model, 3, ModSource::Velocity, ModDestination::ToneVolume);
    ToneEngine engine(*model);
    std::vector<double> left(Audio::kMaxBlock), right(Audio::kMaxBlock);

    // Counting starts here, after the model, the engine and the two buffers have made their own
    // allocations.
    const AllocationCounter::Scope counted;
    for (int type = 0; type < Audio::kNumFilterTypes; ++type) {
        model->writeChoice(index(Param::Filter1Type), type);
        // Runs against filter 1: type 0 is paired with the last type, type 1 with the one before
        // it, so each type is used in both filters.
        model->writeChoice(index(Param::Filter2Type), Audio::kNumFilterTypes - 1 - type);
        engine.noteOn(40 + type, 100, 3);
        engine.render(left.data(), right.data(), 512);
        engine.noteOff(40 + type, 100);
        engine.render(left.data(), right.data(), Audio::kMaxBlock);
    }
    engine.allNotesOff(0);
    engine.render(left.data(), right.data(), 64);
    // Read while the scope is still alive, so the final allNotesOff and its block are counted as
    // well.
    EXPECT_EQ(counted.allocations(), 0u);
}

}  // namespace
