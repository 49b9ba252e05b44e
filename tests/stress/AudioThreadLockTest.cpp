// Calls a host makes on the audio thread never wait for another thread's edit lock and never
// build a table. Parameter changes that rebuild tables ("Interpolation Type", "Visible
// Wavetable") return at once with their choice stored, and the plug-in's table worker does the
// rebuild once the lock is free; so does a program switch, and so do the wavetables of a switch
// or chunk load made at once. Chunk loads are refused, chunk reads answer 0 while another thread
// edits. A host that says it renders offline has every call take effect at once, tables built.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <random>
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

    // Waits until the table worker has done what it was asked, then for the edit lock, so that
    // what the worker wrote is seen here.
    bool settled() {
        const auto until = Stress::Clock::now() + kPatience;
        while (!Stress::pluginOf(host).deferredWorkDone()) {
            if (Stress::Clock::now() > until) return false;
            std::this_thread::yield();
        }
        const SynthModel::Edit edit = model.edit();
        return true;
    }

    // On an audio thread: one block, then `call` while this thread holds the edit lock, then
    // another block after the lock is free. `whileLocked` runs with the lock held after the
    // call has returned, `afterwards` once the worker has settled.
    void onAudioThread(const std::function<void()>& call, const std::function<void()>& whileLocked,
                       const std::function<void()>& afterwards) {
        Steps steps;
        std::thread audio([&] {
            renderBlock();  // the plug-in now knows its audio thread
            steps.to(1);
            if (!steps.waitFor(2, kPatience)) return;
            call();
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
            EXPECT_TRUE(returned) << "a call on the audio thread waited for the edit lock";
            if (returned) whileLocked();
        }
        steps.to(4);
        audio.join();
        ASSERT_TRUE(settled());
        afterwards();
        EXPECT_EQ(model.audioThreadTableBuilds(), 0u);
        EXPECT_EQ(model.audioThreadLockWaits(), 0u);
    }

    void changeOnAudioThread(int index, float value, const std::function<void()>& whileLocked,
                             const std::function<void()>& afterwards) {
        onAudioThread([&] { host.setParam(index, value); }, whileLocked, afterwards);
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
        [&] { EXPECT_FALSE(squareIsAveraged(model)) << "the worker rebuilds spectrally"; });
}

TEST_F(AudioThreadLock, VisibleWavetableSpectrumFollowsFromTheWorker) {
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

// A run of automation on the audio thread: every table it asks for is built, and none on the
// audio thread.
TEST_F(AudioThreadLock, AutomationBuildsNoTableOnTheAudioThread) {
    std::thread audio([&] {
        std::mt19937 random(12);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int b = 0; b < 400; ++b) {
            renderBlock();
            host.setParam(kInterpolationType, unit(random));
            host.setParam(kVisibleWavetable, unit(random));
            host.setParam(b % kNumParams, unit(random));
        }
        host.setParam(kInterpolationType, 1.0f);  // "cubic, bandlimited"
        renderBlock();
    });
    audio.join();
    ASSERT_TRUE(settled());
    EXPECT_EQ(model.audioThreadTableBuilds(), 0u);
    EXPECT_EQ(model.audioThreadLockWaits(), 0u);
    EXPECT_FALSE(squareIsAveraged(model)) << "the last change was built";
}

TEST_F(AudioThreadLock, ProgramSwitchIsHandedToTheWorker) {
    const float value = model.program(7).params[20];
    onAudioThread([&] { host.dispatch(effSetProgram, 0, 7); },
                  [&] {
                      EXPECT_EQ(model.getCurrentProgram(), 0) << "no switch under another's lock";
                      EXPECT_EQ(host.dispatch(effGetProgram), 7)
                          << "the requested program is reported";
                  },
                  [&] {
                      EXPECT_EQ(model.getCurrentProgram(), 7);
                      EXPECT_EQ(host.dispatch(effGetProgram), 7);
                      EXPECT_EQ(host.param(20), value);
                  });
}

TEST_F(AudioThreadLock, ChunkCallsDoNotWait) {
    void* data = nullptr;
    const auto size = host.dispatch(effGetChunk, 0, 0, &data);
    ASSERT_EQ(size, 165252);
    std::vector<unsigned char> bank(static_cast<unsigned char*>(data),
                                    static_cast<unsigned char*>(data) + size);
    std::vector<unsigned char> other = bank;
    std::memcpy(other.data() + 8, "Other", 6);  // program 0's name
    VstIntPtr loaded = -1, readWhileBusy = -1, readWhenFree = -1;
    onAudioThread(
        [&] {
            loaded =
                host.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(other.size()), other.data());
            void* out = nullptr;
            readWhileBusy = host.dispatch(effGetChunk, 0, 0, &out);
        },
        [] {},
        [&] {
            void* out = nullptr;
            std::thread audio([&] {
                renderBlock();
                readWhenFree = host.dispatch(effGetChunk, 1, 0, &out);
            });
            audio.join();
        });
    EXPECT_EQ(loaded, 0) << "a load on the audio thread is refused";
    EXPECT_EQ(readWhileBusy, 0);
    EXPECT_EQ(readWhenFree, 5164);
    EXPECT_EQ(host.dispatch(effGetChunk, 0, 0, &data), 165252);
    EXPECT_EQ(std::memcmp(data, bank.data(), bank.size()), 0) << "the refused load changed nothing";
}

// A host that makes every call on one thread: right after automation that left work to the
// table worker, its program and chunk calls still take effect at once.
TEST_F(AudioThreadLock, OneThreadHostCallsTakeEffectAtOnce) {
    void* data = nullptr;
    const auto size = host.dispatch(effGetChunk, 1, 0, &data);
    std::vector<unsigned char> preset(static_cast<unsigned char*>(data),
                                      static_cast<unsigned char*>(data) + size);
    for (int round = 0; round < 20; ++round) {
        renderBlock();
        host.setParam(kInterpolationType, round % 2 == 0 ? 1.0f : 0.0f);
        host.dispatch(effSetProgram, 0, round % 4);
        EXPECT_EQ(model.getCurrentProgram(), round % 4) << round;
        host.setParam(kVisibleWavetable, 0.6f);
        EXPECT_EQ(
            host.dispatch(effSetChunk, 1, static_cast<VstIntPtr>(preset.size()), preset.data()), 1)
            << round;
        EXPECT_EQ(host.dispatch(effGetChunk, 1, 0, &data), size) << round;
    }
    EXPECT_EQ(model.audioThreadLockWaits(), 0u);
    EXPECT_EQ(model.audioThreadTableBuilds(), 0u);
}

// The program chunk as it lies in the bank now.
std::vector<unsigned char> presetOf(const PluginHost& host) {
    void* data = nullptr;
    const auto size = host.dispatch(effGetChunk, 1, 0, &data);
    return {static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size};
}

// A host that says it renders in real time: a switch made at once leaves the new program's
// points and wavetables to the worker, and what is read back meanwhile is the new program, not
// the points still in the editor.
TEST_F(AudioThreadLock, RealTimeHostSwitchLeavesTheWavetablesToTheWorker) {
    host.dispatch(effSetProgram, 0, 18);  // Music Box: drawn wavetables of its own
    const std::vector<unsigned char> musicBox = presetOf(host);
    host.dispatch(effSetProgram, 0, 0);
    const std::vector<unsigned char> first = presetOf(host);
    ASSERT_NE(musicBox, first);
    host.processLevel.store(kVstProcessLevelRealtime);
    for (int round = 0; round < 20; ++round) {
        std::vector<unsigned char> during;
        std::thread audio([&] {
            renderBlock();
            host.dispatch(effSetProgram, 0, round % 2 == 0 ? 18 : 0);
            EXPECT_EQ(host.dispatch(effGetProgram), round % 2 == 0 ? 18 : 0) << round;
            during = presetOf(host);  // empty while the worker holds the lock
            renderBlock();
        });
        audio.join();
        ASSERT_TRUE(settled());
        const std::vector<unsigned char>& expected = round % 2 == 0 ? musicBox : first;
        if (!during.empty()) {
            EXPECT_EQ(during, expected) << round;
        }
        EXPECT_EQ(model.getCurrentProgram(), round % 2 == 0 ? 18 : 0) << round;
        EXPECT_EQ(presetOf(host), expected) << round;
    }
    EXPECT_EQ(model.audioThreadTableBuilds(), 0u);
    EXPECT_EQ(model.audioThreadLockWaits(), 0u);
    EXPECT_EQ(Stress::pluginOf(host).audioThreadYields(), 0u) << "it waited for the worker";
}

// A host that says it renders offline makes every call take effect before its next block: an
// automated "Interpolation Type" rebuilds the tables at once, whatever the worker does.
TEST_F(AudioThreadLock, OfflineHostCallsAreSettledAtOnce) {
    host.processLevel.store(kVstProcessLevelOffline);
    host.setParam(kInterpolationType, 0.0f);  // "none with aliasing"
    std::thread audio([&] {
        for (int round = 0; round < 10; ++round) {
            renderBlock();
            const bool spectral = round % 2 == 0;
            host.setParam(kInterpolationType, spectral ? 1.0f : 0.0f);
            EXPECT_EQ(squareIsAveraged(model), !spectral) << round;
            host.dispatch(effSetProgram, 0, round % 3);
            EXPECT_EQ(model.getCurrentProgram(), round % 3) << round;
        }
    });
    audio.join();
    EXPECT_GT(model.audioThreadTableBuilds(), 0u);
}

}  // namespace
