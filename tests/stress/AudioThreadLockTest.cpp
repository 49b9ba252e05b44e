// Parameter changes that rebuild tables ("Interpolation Type", "Visible Wavetable") may come from
// the audio thread during automation. While another thread holds the edit lock, such a change
// returns at once with its choice stored, and the rebuild it asks for lands with the next block
// once the lock is free.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>
#include <vector>

#include "StressSupport.h"

namespace {

using namespace std::chrono_literals;

constexpr int kVisibleWavetable = 14;
constexpr int kInterpolationType = 15;
constexpr int kBlock = 256;
constexpr auto kPatience = 3s;  // far longer than any rebuild
constexpr int kSquareOctave = 3;
constexpr int kSpectrumSize = 256;

// Averaging keeps every sample of the square at exactly -1 or +1; the spectral build rings.
bool squareIsAveraged(const SynthModel& model) {
    const OctaveTable t = model.octaveTable(index(Slot::Square), kSquareOctave);
    for (int j = 0; j < t.length; ++j) {
        if (t.samples[j] != 1.0f && t.samples[j] != -1.0f) return false;
    }
    return true;
}

std::vector<float> spectrumOf(const SynthModel& model) {
    return {model.displaySpectrum(), model.displaySpectrum() + kSpectrumSize};
}

// Steps of two threads, each waiting for the other's step number.
class Steps {
public:
    void to(int n) { step.store(n); }
    bool waitFor(int n, std::chrono::milliseconds patience) const {
        const auto until = Stress::Clock::now() + patience;
        while (step.load() < n) {
            if (Stress::Clock::now() > until) return false;
            std::this_thread::yield();
        }
        return true;
    }

private:
    std::atomic<int> step{0};
};

class AudioThreadLock : public ::testing::Test {
protected:
    AudioThreadLock() {
        host.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
        host.dispatch(effMainsChanged, 0, 1);
    }

    void renderBlock() {
        float* outputs[2] = {left.data(), right.data()};
        host.effect()->processReplacing(host.effect(), nullptr, outputs, kBlock);
    }

    // On an audio thread: one block, then setParameter (index, value) while this thread holds the
    // edit lock, then another block after the lock is free. `whileLocked` runs with the lock
    // held after the change has returned, `afterwards` after the second block.
    void changeOnAudioThread(int index, float value, const std::function<void()>& whileLocked,
                             const std::function<void()>& afterwards) {
        Steps steps;
        std::thread audio([&] {
            renderBlock();  // the plug-in now knows its audio thread
            steps.to(1);
            if (!steps.waitFor(2, kPatience)) return;
            host.setParam(index, value);
            steps.to(3);
            if (!steps.waitFor(4, kPatience)) return;
            renderBlock();
            steps.to(5);
        });
        ASSERT_TRUE(steps.waitFor(1, kPatience));
        {
            const SynthModel::Edit edit = model.edit();
            steps.to(2);
            const bool returned = steps.waitFor(3, kPatience);
            EXPECT_TRUE(returned) << "setParameter on the audio thread waited for the edit lock";
            if (returned) whileLocked();
        }
        steps.to(4);
        audio.join();
        afterwards();
    }

    PluginHost host;
    SynthModel& model = Stress::pluginOf(host).getModel();
    std::vector<float> left = std::vector<float>(kBlock), right = std::vector<float>(kBlock);
};

TEST_F(AudioThreadLock, InterpolationTypeRebuildWaitsForTheLockNotTheAudioThread) {
    host.setParam(kInterpolationType, 0.0f);  // "none with aliasing"
    ASSERT_TRUE(squareIsAveraged(model));
    changeOnAudioThread(
        kInterpolationType, 1.0f,  // "cubic, bandlimited"
        [&] {
            EXPECT_EQ(model.readChoice(kInterpolationType), 5) << "the choice is stored at once";
            EXPECT_TRUE(squareIsAveraged(model)) << "no table may be rebuilt under another's lock";
        },
        [&] { EXPECT_FALSE(squareIsAveraged(model)) << "the next block rebuilds spectrally"; });
}

TEST_F(AudioThreadLock, VisibleWavetableSpectrumFollowsWithTheNextBlock) {
    // Wavetable 2 becomes a saw, unlike wavetable 1; the spectrum of each is known.
    host.setParam(kVisibleWavetable, 0.3f);  // "2"
    model.presetSaw();
    const std::vector<float> second = spectrumOf(model);
    host.setParam(kVisibleWavetable, 0.0f);  // "1"
    const std::vector<float> first = spectrumOf(model);
    ASSERT_NE(first, second);
    changeOnAudioThread(
        kVisibleWavetable, 0.3f,
        [&] {
            EXPECT_EQ(model.editedWavetable(), 1);
            EXPECT_EQ(spectrumOf(model), first);
        },
        [&] { EXPECT_EQ(spectrumOf(model), second); });
}

}  // namespace
