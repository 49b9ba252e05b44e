// State through the host interface: chunks restore the same bytes and the same sound in a fresh
// instance, and the audio calls allocate nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "AllocationCounter.h"
#include "PluginHost.h"
#include "plugin/Vornalux.h"

namespace {

constexpr unsigned char kNoteOn = 0x90;
constexpr unsigned char kNoteOff = 0x80;

// The plug-in keeps ownership of the memory it points to, so the bytes are copied out at once and
// a later request cannot change a chunk already taken.
std::vector<unsigned char> chunkOf(const PluginHost& host, bool isPreset) {
    void* data = nullptr;
    const auto size = host.dispatch(effGetChunk, isPreset ? 1 : 0, 0, &data);
    const auto* bytes = static_cast<const unsigned char*>(data);
    return {bytes, bytes + size};
}

std::vector<float> play(const PluginHost& host) {
    std::vector<float> left, right, all;
    host.render({{kNoteOn, 48, 100, 0}, {kNoteOn, 55, 90, 17}, {kNoteOn, 64, 70, 300}}, 4096, left,
                right);
    all = left;
    all.insert(all.end(), right.begin(), right.end());
    host.render({{kNoteOff, 48, 0, 5}, {kNoteOff, 55, 0, 6}, {kNoteOff, 64, 0, 7}}, 4096, left,
                right);
    all.insert(all.end(), left.begin(), left.end());
    return all;
}

// An instance whose program 3 was edited through every path a user has.
void edit(PluginHost& host) {
    host.dispatch(effSetProgram, 0, 3);
    char name[] = "Edited Sound";
    host.dispatch(effSetProgramName, 0, 0, name);
    host.setParam(0, 7.5f / 13);  // "sine"
    host.setParam(1, 2.5f / 13);  // "wavetable 1"
    host.setParam(22, 0.6f);
    SynthModel& model = static_cast<Vornalux*>(host.effect()->object)->getModel();
    model.presetPulse();  // edited points, not yet stored in the record
    model.writeModRow(ModRow::Source, 0, 5);
    model.writeModRow(ModRow::Destination, 0, 3);
}

// Runs once with a program chunk and once with a bank chunk. Comparing the bytes shows that
// loading and saving again loses nothing; comparing the sound shows that the loaded state also
// reaches the voices.
TEST(State, ProgramAndBankChunksRestoreBytesAndSound) {
    for (bool isPreset : {true, false}) {
        PluginHost original;
        edit(original);
        const auto chunk = chunkOf(original, isPreset);
        ASSERT_EQ(chunk.size(), isPreset ? 5164u : 165252u);

        PluginHost restored;
        // A program chunk goes into the current program, so program 3 is selected to match the
        // original. The name and display checks below read the current program too.
        restored.dispatch(effSetProgram, 0, 3);
        // The dispatcher takes a non-const pointer, so a copy is handed over and the original
        // stays fit for comparison.
        std::vector<unsigned char> copy = chunk;
        ASSERT_EQ(restored.dispatch(effSetChunk, isPreset ? 1 : 0,
                                    static_cast<VstIntPtr>(copy.size()), copy.data()),
                  1);
        EXPECT_EQ(chunkOf(restored, isPreset), chunk) << isPreset;
        EXPECT_EQ(restored.text(effGetProgramName), "Edited Sound");
        EXPECT_EQ(restored.paramDisplay(1), "wavetable 1");  // decoded again after the load
        EXPECT_EQ(play(restored), play(original)) << isPreset;
    }
}

// The bad chunk has the right size and differs only in its first four bytes, so it is the tag that
// gets it refused. The bank chunk taken before and after covers the other programs as well as the
// edited one.
TEST(State, RefusedChunkKeepsTheSound) {
    PluginHost host;
    edit(host);
    const auto before = chunkOf(host, false);
    std::vector<unsigned char> bad = chunkOf(host, true);
    std::memcpy(bad.data(), "XXXX", 4);
    EXPECT_EQ(host.dispatch(effSetChunk, 1, static_cast<VstIntPtr>(bad.size()), bad.data()), 0);
    EXPECT_EQ(chunkOf(host, false), before);
}

// A bank whose inner records carry damaged tags loads as before, and each of its programs can be
// saved and loaded back as a preset.
TEST(State, BankWithDamagedInnerTagsGivesLoadablePrograms) {
    PluginHost original;
    edit(original);
    std::vector<unsigned char> bank = chunkOf(original, false);
    constexpr std::size_t kRecord = 5164;
    for (int p : {0, 3, 31}) {
        std::memcpy(bank.data() + 4 + kRecord * static_cast<std::size_t>(p),
                    p == 3 ? "b200" : "\0\0\0\0", 4);
    }

    PluginHost host;
    host.dispatch(effSetProgram, 0, 3);
    ASSERT_EQ(host.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(bank.size()), bank.data()), 1);
    EXPECT_EQ(host.text(effGetProgramName), "Edited Sound");
    EXPECT_EQ(play(host), play(original));
    for (int p : {0, 3, 31}) {
        host.dispatch(effSetProgram, 0, p);
        std::vector<unsigned char> preset = chunkOf(host, true);
        ASSERT_EQ(preset.size(), kRecord);
        EXPECT_EQ(std::memcmp(preset.data(), "b300", 4), 0) << p;
        EXPECT_EQ(
            host.dispatch(effSetChunk, 1, static_cast<VstIntPtr>(preset.size()), preset.data()), 1)
            << p;
    }
    // Apart from the tags, the bank is the one that was sent.
    std::vector<unsigned char> expected = chunkOf(original, false);
    host.dispatch(effSetProgram, 0, 3);
    EXPECT_EQ(chunkOf(host, false), expected);
}

// A host rendering in real time switches programs and loads a program chunk on its audio
// thread: the calls allocate nothing and build no table; the new program's wavetables follow
// when the table work is settled (here by the caller, as an LV2 host's worker does).
TEST(State, RealTimeProgramCallsAllocateNothing) {
    PluginHost host;
    auto& plugin = *static_cast<Vornalux*>(host.effect()->object);
    plugin.setTableWork(Vornalux::TableWork::ByCaller);
    host.processLevel.store(kVstProcessLevelRealtime);
    host.dispatch(effSetProgram, 0, 18);
    const std::vector<unsigned char> musicBox = chunkOf(host, true);
    // The wavetables' levels as a switch made elsewhere builds them.
    const auto levels = [&plugin] {
        std::vector<float> all;
        for (Slot slot : {Slot::Wavetable1, Slot::Wavetable2, Slot::Wavetable3, Slot::Wavetable4}) {
            const OctaveTable t = plugin.getModel().octaveTable(index(slot), 3);
            all.insert(all.end(), t.samples, t.samples + t.length);
        }
        return all;
    };
    const std::vector<float> expected = levels();
    host.dispatch(effSetProgram, 0, 0);
    ASSERT_NE(levels(), expected);
    std::vector<float> left(256), right(256);
    float* outputs[2] = {left.data(), right.data()};
    AEffect* e = host.effect();
    e->processReplacing(e, nullptr, outputs, 256);  // this thread is now the audio thread
    {
        const AllocationCounter::Scope counted;
        EXPECT_EQ(e->dispatcher(e, effSetProgram, 0, 18, nullptr, 0.0f), 0);
        e->processReplacing(e, nullptr, outputs, 256);
        EXPECT_EQ(e->dispatcher(e, effSetChunk, 1, static_cast<VstIntPtr>(musicBox.size()),
                                const_cast<unsigned char*>(musicBox.data()), 0.0f),
                  1);
        EXPECT_EQ(counted.allocations(), 0u);
    }
    EXPECT_EQ(plugin.getModel().audioThreadTableBuilds(), 0u);
    EXPECT_TRUE(plugin.hasPendingTableWork());
    plugin.settleTableWork();
    EXPECT_EQ(chunkOf(host, true), musicBox);
    EXPECT_EQ(levels(), expected);
}

TEST(State, AudioCallsAllocateNothing) {
    PluginHost host;
    edit(host);
    host.setParam(3, 1.0f);                // "24dB lp"
    host.setParam(4, 5.5f / 12);           // "12dB lp"
    std::vector<VstMidiEvent> midi(5000);  // more than the queue holds: the full-queue path too
    // NOLINTNEXTLINE(bugprone-sizeof-expression): room for the list's event pointers
    std::vector<char> listBytes(sizeof(VstEvents) + midi.size() * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(listBytes.data());
    list->numEvents = static_cast<VstInt32>(midi.size());
    VstEvent** pointers = list->events;  // numEvents of them, past the declared two
    for (std::size_t i = 0; i < midi.size(); ++i) {
        midi[i] = VstMidiEvent{};
        midi[i].type = kVstMidiType;
        midi[i].byteSize = sizeof(VstMidiEvent);
        midi[i].deltaFrames = static_cast<VstInt32>((i * 997) % 9000);  // unsorted, some past 4096
        midi[i].midiData[0] = static_cast<char>(i % 3 == 2 ? kNoteOff : kNoteOn);
        midi[i].midiData[1] = static_cast<char>(30 + i % 40);
        midi[i].midiData[2] = 100;
        pointers[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    }
    std::vector<float> left(9000), right(9000);
    float* outputs[2] = {left.data(), right.data()};
    AEffect* e = host.effect();

    const AllocationCounter::Scope counted;
    for (int block = 0; block < 8; ++block) {
        e->dispatcher(e, effProcessEvents, 0, 0, list, 0.0f);
        e->processReplacing(e, nullptr, outputs, 9000);
        e->process(e, nullptr, outputs, 256);
        e->setParameter(e, 28, 0.1f * static_cast<float>(block));
    }
    EXPECT_EQ(counted.allocations(), 0u);
}

}  // namespace
