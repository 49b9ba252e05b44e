// One instance driven from three threads at once, as hosts do: the audio thread renders without
// pause (events, blocks of varying size, automation), an editing thread switches programs, loads
// chunks, sets parameters, renames programs and edits control points, and a third thread saves
// chunks and reads parameters and names. The output stays finite and bounded, every saved chunk
// and name is whole, and the audio thread never waits for the edit lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "StressSupport.h"

namespace {

using Stress::Budget;

constexpr auto kRunTime = std::chrono::milliseconds(2500);
constexpr long kEditFloor = 120;  // editing operations done whatever the time
constexpr long kEditCeiling = 200000;
// Above what legal settings reach (two resonant peak filters take 32 voices to about 400,000),
// far below a blow-up (a voice's filters are silenced at 2^100).
constexpr float kOutputBound = 1.0e7f;
constexpr int kBlockSizes[] = {1, 17, 64, 128, 441, 512, 1000, 2048, 4096, 4097, 6000};
constexpr int kMaxFrames = 6000;     // longer than the mixing arrays: rendered in slices
constexpr int kMaxEvents = 8;        // MIDI events per block
constexpr int kMaxHeld = 10;         // notes held at once
constexpr int kAutomationOneIn = 4;  // blocks with a parameter change from the audio thread
constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kNoteOff = 0x80;
constexpr unsigned char kControl = 0xb0;
constexpr unsigned char kAllNotesOff = 123;
constexpr int kVisibleWavetable = 14;
constexpr int kInterpolationType = 15;

// Offsets inside a program record and a bank.
constexpr std::size_t kNameOffset = 4;
constexpr std::size_t kParamsOffset = 28;
constexpr std::size_t kCountsOffset = 5148;
constexpr std::size_t kFirstPointOffset = 348;
constexpr std::size_t kWordBytes = 4;  // one parameter

// Copies a chunk the way a careful host must while the plug-in may be changing it: word by word,
// each word read whole.
std::vector<unsigned char> copyChunk(const void* data, std::size_t size) {
    std::vector<unsigned char> out(size);
    auto* words = static_cast<std::uint32_t*>(const_cast<void*>(data));
    for (std::size_t i = 0; i < size / 4; ++i) {
        const std::uint32_t w =
            std::atomic_ref<std::uint32_t>(words[i]).load(std::memory_order_relaxed);
        std::memcpy(out.data() + 4 * i, &w, 4);
    }
    return out;
}

std::int32_t wordAt(const std::vector<unsigned char>& bytes, std::size_t at) {
    std::int32_t v;
    std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

void putWord(std::vector<unsigned char>& bytes, std::size_t at, std::int32_t v) {
    std::memcpy(bytes.data() + at, &v, 4);
}

void putFloat(std::vector<unsigned char>& bytes, std::size_t at, float v) {
    std::memcpy(bytes.data() + at, &v, 4);
}

// A saved record as a host would store it: its tag, playable parameters, point counts in range.
bool recordIsWhole(const std::vector<unsigned char>& bytes, std::size_t at) {
    if (wordAt(bytes, at) != kCurrentTag) return false;
    for (int i = 0; i < kNumParams; ++i) {
        float v;
        std::memcpy(&v, bytes.data() + at + kParamsOffset + 4 * static_cast<std::size_t>(i), 4);
        if (!(v >= 0.0f && v <= 1.0f)) return false;
    }
    for (int t = 0; t < kNumWavetables; ++t) {
        const std::int32_t count =
            wordAt(bytes, at + kCountsOffset + 4 * static_cast<std::size_t>(t));
        if (count < 0 || count > kMaxPoints) return false;
    }
    return true;
}

struct Chunk {
    std::vector<unsigned char> bytes;
    bool isPreset;
};

// Valid chunks from the plug-in itself (a bank, programs, one in the older layout) and chunks
// it must refuse.
struct ChunkSet {
    std::vector<Chunk> valid;
    std::vector<Chunk> invalid;
};

ChunkSet makeChunks(const PluginHost& host) {
    ChunkSet set;
    void* data = nullptr;
    VstIntPtr size = host.dispatch(effGetChunk, 0, 0, &data);
    const Chunk bank{copyChunk(data, static_cast<std::size_t>(size)), false};
    set.valid.push_back(bank);
    for (int program : {0, 5, 17}) {
        host.dispatch(effSetProgram, 0, program);
        size = host.dispatch(effGetChunk, 1, 0, &data);
        set.valid.push_back({copyChunk(data, static_cast<std::size_t>(size)), true});
    }
    host.dispatch(effSetProgram, 0, 0);

    // The older layout: 51 parameters, so every later field sits 4 bytes earlier.
    const std::vector<unsigned char>& program = set.valid[1].bytes;
    std::vector<unsigned char> old(kOldProgramChunkSize);
    putWord(old, 0, kOldTag);
    std::memcpy(old.data() + kNameOffset, program.data() + kNameOffset,
                kParamsOffset - kNameOffset);
    std::memcpy(old.data() + kParamsOffset, program.data() + kParamsOffset,
                kWordBytes * (kNumParams - 1));
    std::memcpy(old.data() + kParamsOffset + kWordBytes * (kNumParams - 1),
                program.data() + kParamsOffset + kWordBytes * kNumParams,
                kProgramChunkSize - kParamsOffset - kWordBytes * kNumParams);
    set.valid.push_back({old, true});

    auto broken = [&](const Chunk& from, auto change) {
        Chunk c = from;
        change(c.bytes);
        set.invalid.push_back(c);
    };
    const Chunk& preset = set.valid[1];
    broken(preset, [](auto& b) { putWord(b, 0, 0x78787878); });
    broken(bank, [](auto& b) { putWord(b, 0, 0x78787878); });
    broken(preset, [](auto& b) { b.resize(100); });
    broken(bank, [](auto& b) { b.resize(kProgramChunkSize); });
    broken(preset, [](auto& b) {
        putFloat(b, kParamsOffset + kWordBytes * 20, std::numeric_limits<float>::quiet_NaN());
    });
    broken(preset, [](auto& b) { putWord(b, kCountsOffset + 4, kMaxPoints + 1); });
    broken(preset, [](auto& b) { putWord(b, kCountsOffset, -1); });
    broken(preset, [](auto& b) {
        putWord(b, kCountsOffset, 1);
        putWord(b, kFirstPointOffset, kPointXMax + 1);
    });
    broken(bank, [](auto& b) {
        putFloat(b, 4 + kProgramChunkSize * 31 + kParamsOffset,
                 std::numeric_limits<float>::infinity());
    });
    return set;
}

// What a thread saw that it should not have; read after it has ended.
struct Findings {
    long iterations = 0;
    long failures = 0;
    std::string first;
    void fail(const std::string& what) {
        if (failures++ == 0) first = what;
    }
};

// The audio thread: events, a block, the checks, and now and then automation.
class AudioLoop {
public:
    AudioLoop(const PluginHost& host, std::uint32_t seed)
        : host(host), random(seed), left(kMaxFrames), right(kMaxFrames) {
        auto* list = reinterpret_cast<VstEvents*>(listBytes.data());
        list->reserved = 0;
        for (int i = 0; i < kMaxEvents; ++i) {
            midi[static_cast<std::size_t>(i)] = VstMidiEvent{};
            midi[static_cast<std::size_t>(i)].type = kVstMidiType;
            midi[static_cast<std::size_t>(i)].byteSize = sizeof(VstMidiEvent);
            list->events[i] = reinterpret_cast<VstEvent*>(&midi[static_cast<std::size_t>(i)]);
        }
    }

    void block() {
        const int frames = kBlockSizes[random() % std::size(kBlockSizes)];
        sendEvents(frames);
        float* outputs[2] = {left.data(), right.data()};
        AEffect* effect = host.effect();
        effect->processReplacing(effect, nullptr, outputs, frames);
        for (int i = 0; i < frames; ++i) {
            for (float x :
                 {left[static_cast<std::size_t>(i)], right[static_cast<std::size_t>(i)]}) {
                if (!std::isfinite(x) || std::fabs(x) >= kOutputBound) {
                    found.fail("block " + std::to_string(found.iterations) + " frame " +
                               std::to_string(i) + " gave " + std::to_string(x));
                    break;
                }
                peak = std::max(peak, std::fabs(x));
            }
        }
        if (random() % kAutomationOneIn == 0) automate();
        ++found.iterations;
    }

    Findings found;
    float peak = 0.0f;

private:
    void sendEvents(int frames) {
        auto* list = reinterpret_cast<VstEvents*>(listBytes.data());
        const int count = static_cast<int>(random() % (kMaxEvents + 1));
        for (int i = 0; i < count; ++i) {
            VstMidiEvent& e = midi[static_cast<std::size_t>(i)];
            // Offsets run a little past the block: the plug-in clamps them.
            e.deltaFrames = static_cast<VstInt32>(random() % static_cast<unsigned>(frames + 8));
            const unsigned channel = random() % 16;
            const unsigned kind = random() % 16;
            if (kind == 0) {
                e.midiData[0] = static_cast<char>(kControl | channel);
                e.midiData[1] = static_cast<char>(kAllNotesOff);
                e.midiData[2] = 0;
                held = 0;
            } else if (kind < 8 && held < kMaxHeld) {
                e.midiData[0] = static_cast<char>(kNoteOn | channel);
                e.midiData[1] = static_cast<char>(24 + random() % 84);
                e.midiData[2] = static_cast<char>(1 + random() % 127);
                ++held;
            } else {
                // A note off, or a note on with velocity 0, of a note that may or may not sound.
                const bool asNoteOn = random() % 2 == 0;
                e.midiData[0] = static_cast<char>((asNoteOn ? kNoteOn : kNoteOff) | channel);
                e.midiData[1] = static_cast<char>(24 + random() % 84);
                e.midiData[2] = asNoteOn ? char{0} : static_cast<char>(random() % 128);
                held = std::max(0, held - 1);
            }
        }
        list->numEvents = count;
        if (count > 0) host.dispatch(effProcessEvents, 0, 0, list);
    }

    // Hosts may automate from the audio thread, the table rebuilds of 14 and 15 included.
    void automate() {
        const unsigned pick = random() % 4;
        const int index = pick == 0   ? kInterpolationType
                          : pick == 1 ? kVisibleWavetable
                                      : static_cast<int>(random() % kNumParams);
        host.setParam(index, unit(random));
    }

    const PluginHost& host;
    std::mt19937 random;
    std::uniform_real_distribution<float> unit{0.0f, 1.0f};
    std::vector<float> left, right;
    std::array<VstMidiEvent, kMaxEvents> midi{};
    // NOLINTNEXTLINE(bugprone-sizeof-expression): room for the list's event pointers
    static constexpr std::size_t kListBytes = sizeof(VstEvents) + kMaxEvents * sizeof(VstEvent*);
    alignas(VstEvents) std::array<unsigned char, kListBytes> listBytes{};
    int held = 0;
};

// The editing thread: what a host and an editor do to programs, chunks, parameters and points.
class EditLoop {
public:
    EditLoop(const PluginHost& host, const ChunkSet& chunks, std::uint32_t seed)
        : host(host), model(Stress::pluginOf(host).getModel()), chunks(chunks), random(seed) {}

    // Every operation once in order, then random ones.
    void step(long n) {
        const std::size_t op =
            n < static_cast<long>(ops.size()) ? static_cast<std::size_t>(n) : random() % ops.size();
        (this->*ops[op])();
        ++found.iterations;
    }

    Findings found;

private:
    using Op = void (EditLoop::*)();

    void switchProgram() {
        // Now and then an index the plug-in must refuse.
        const unsigned r = random() % 40;
        const int program = r < kNumPrograms ? static_cast<int>(r) : (r % 2 ? -1 : kNumPrograms);
        host.dispatch(effSetProgram, 0, program);
    }

    void loadValidChunk() {
        const Chunk& c = chunks.valid[random() % chunks.valid.size()];
        std::vector<unsigned char> bytes = c.bytes;  // the host's own copy
        if (host.dispatch(effSetChunk, c.isPreset ? 1 : 0, static_cast<VstIntPtr>(bytes.size()),
                          bytes.data()) != 1) {
            found.fail("a valid chunk was refused");
        }
    }

    void loadInvalidChunk() {
        const Chunk& c = chunks.invalid[random() % chunks.invalid.size()];
        std::vector<unsigned char> bytes = c.bytes;
        if (host.dispatch(effSetChunk, c.isPreset ? 1 : 0, static_cast<VstIntPtr>(bytes.size()),
                          bytes.data()) != 0) {
            found.fail("a broken chunk was read");
        }
    }

    // A host that hands the plug-in's own chunk memory straight back.
    void reloadOwnChunk() {
        const bool isPreset = random() % 2 == 0;
        void* data = nullptr;
        const VstIntPtr size = host.dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
        if (host.dispatch(effSetChunk, isPreset ? 1 : 0, size, data) != 1) {
            found.fail("the plug-in refused its own chunk");
        }
    }

    void setParameters() {
        for (int i = 0; i < 8; ++i) {
            const unsigned pick = random() % 4;
            const int index = pick == 0   ? kInterpolationType
                              : pick == 1 ? kVisibleWavetable
                                          : static_cast<int>(random() % kNumParams);
            host.setParam(index, unit(random));
        }
    }

    void setAllParameters() {
        for (int i = 0; i < kNumParams; ++i) host.setParam(i, unit(random));
    }

    void renameProgram() {
        // Names up to 30 characters: the plug-in keeps 23.
        std::string name = "stress " + std::to_string(random() % 100000);
        name.resize(static_cast<std::size_t>(random() % 31), 'n');
        host.dispatch(effSetProgramName, 0, 0, name.data());
    }

    // The editor holds the edit lock while it keeps a point between two calls.
    void insertAndErase() {
        SynthModel::Edit edit = model.edit();
        const auto x = static_cast<std::int32_t>(random() % (kPointXMax + 1));
        Point* p =
            edit.insertPoint(x, 2.0f * unit(random) - 1.0f, 1 + static_cast<int>(random() % 3));
        if (p != nullptr && random() % 2 == 0) edit.erasePoint(p);
    }

    void pointTool() {
        switch (random() % 12) {
        case 0:
            model.presetSine();
            break;
        case 1:
            model.presetSaw();
            break;
        case 2:
            model.presetSquare();
            break;
        case 3:
            model.presetPulse();
            break;
        case 4:
            model.presetTriangle();
            break;
        case 5:
            model.mirrorPoints();
            break;
        case 6:
            model.invertPoints();
            break;
        case 7:
            model.shrinkPoints();
            break;
        case 8:
            model.growPoints();
            break;
        case 9:
            model.clearPoints();
            break;
        case 10:
            model.copyPoints();
            break;
        default:
            model.pastePoints();
            break;
        }
    }

    // A route box edit: one field and the route's response table.
    void editRoute() {
        const int route = static_cast<int>(random() % kNumRoutes);
        const auto row = static_cast<ModRow>(random() % kNumModRows);
        model.writeModRow(row, route, static_cast<std::int32_t>(random() % 130));
        model.renderModResponse(route);
    }

    const PluginHost& host;
    SynthModel& model;
    const ChunkSet& chunks;
    std::mt19937 random;
    std::uniform_real_distribution<float> unit{0.0f, 1.0f};
    const std::vector<Op> ops = {&EditLoop::switchProgram,    &EditLoop::loadValidChunk,
                                 &EditLoop::loadInvalidChunk, &EditLoop::reloadOwnChunk,
                                 &EditLoop::setParameters,    &EditLoop::setAllParameters,
                                 &EditLoop::renameProgram,    &EditLoop::insertAndErase,
                                 &EditLoop::pointTool,        &EditLoop::editRoute};
};

// The third thread: chunk saves, parameter and name reads, each checked whole.
class ReadLoop {
public:
    explicit ReadLoop(const PluginHost& host) : host(host) {}

    void step() {
        const bool isPreset = found.iterations % 2 == 0;
        void* data = nullptr;
        const VstIntPtr size = host.dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
        const VstIntPtr expected = isPreset ? kProgramChunkSize : kBankChunkSize;
        if (size != expected || data == nullptr) {
            found.fail("chunk of " + std::to_string(size) + " bytes");
        } else {
            const std::vector<unsigned char> saved =
                copyChunk(data, static_cast<std::size_t>(size));
            bool whole = true;
            if (isPreset) {
                whole = recordIsWhole(saved, 0);
            } else {
                whole = wordAt(saved, 0) == kCurrentTag;
                for (int p = 0; whole && p < kNumPrograms; ++p) {
                    whole =
                        recordIsWhole(saved, 4 + static_cast<std::size_t>(kProgramChunkSize) * p);
                }
            }
            if (!whole) {
                found.fail(std::string("saved ") + (isPreset ? "program" : "bank") + " not whole");
            }
        }
        for (int i = 0; i < kNumParams; ++i) {
            const float v = host.param(i);
            if (!(v >= 0.0f && v <= 1.0f)) {
                found.fail("parameter " + std::to_string(i) + " reads " + std::to_string(v));
            }
            checkText(host.paramDisplay(i), "display of " + std::to_string(i));
        }
        const VstIntPtr program = host.dispatch(effGetProgram);
        if (program < 0 || program >= kNumPrograms) {
            found.fail("current program " + std::to_string(program));
        }
        checkText(host.text(effGetProgramName), "program name");
        checkText(host.text(effGetProgramNameIndexed,
                            static_cast<VstInt32>(found.iterations % kNumPrograms)),
                  "indexed program name");
        ++found.iterations;
    }

    Findings found;

private:
    // Texts are whole: terminated within the room the interface gives them.
    void checkText(const std::string& text, const std::string& what) {
        if (text.size() >= kProgramNameSize) found.fail(what + " is not terminated: " + text);
    }

    const PluginHost& host;
};

TEST(PluginStress, AudioKeepsPlayingWhileOtherThreadsEditProgramsChunksAndPoints) {
    PluginHost host;
    ASSERT_NE(host.effect(), nullptr);
    host.dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
    host.dispatch(effSetBlockSize, 0, kMaxFrames);
    host.dispatch(effMainsChanged, 0, 1);
    const ChunkSet chunks = makeChunks(host);

    AudioLoop audio(host, 11);
    EditLoop edit(host, chunks, 23);
    ReadLoop read(host);
    std::atomic<bool> editingDone{false};
    Stress::StartGate gate(3);

    std::thread audioThread([&] {
        gate.arriveAndWait();
        while (!editingDone.load()) audio.block();
    });
    std::thread readThread([&] {
        gate.arriveAndWait();
        while (!editingDone.load()) read.step();
    });
    gate.arriveAndWait();
    const Budget budget(kRunTime, kEditFloor, kEditCeiling);
    for (long n = 0; budget.more(n); ++n) {
        edit.step(n);
        std::this_thread::yield();  // a user interface pauses between edits; others get the lock
    }
    editingDone.store(true);
    audioThread.join();
    readThread.join();

    EXPECT_EQ(audio.found.failures, 0) << audio.found.first;
    EXPECT_EQ(edit.found.failures, 0) << edit.found.first;
    EXPECT_EQ(read.found.failures, 0) << read.found.first;
    EXPECT_GT(audio.found.iterations, 0);
    EXPECT_GT(read.found.iterations, 0);
    EXPECT_GT(audio.peak, 0.0f) << "no note was heard: the audio checks saw only silence";
    EXPECT_EQ(Stress::pluginOf(host).getModel().audioThreadLockWaits(), 0u)
        << "the audio thread waited for the edit lock";
    std::printf("audio blocks %ld, edits %ld, reads %ld, peak %.3f\n", audio.found.iterations,
                edit.found.iterations, read.found.iterations, static_cast<double>(audio.peak));
}

}  // namespace
