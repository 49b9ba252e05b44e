// One plug-in instance set up for validation: it renders blocks into guarded output buffers and
// checks each block as it comes (every sample written, finite, below the level limit, nothing
// written past the block), keeping the first fault it sees with the check's context.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/Plugin.h"
#include "platform/vst2/Vst2Abi.h"

namespace Host {

// A system-exclusive event as the interface lays it out (pointer-sized fields included).
struct VstSysexEvent {
    VstInt32 type;  // kVstSysExType
    VstInt32 byteSize;
    VstInt32 deltaFrames;
    VstInt32 flags;
    VstInt32 dumpBytes;  // bytes at sysexDump
    VstIntPtr resvd1;
    char* sysexDump;
    VstIntPtr resvd2;
};

struct RigSettings {
    static constexpr double kDefaultRate = 44100.0;
    static constexpr VstInt32 kDefaultBlock = 512;

    double rate = kDefaultRate;               // Hz, given with effSetSampleRate
    VstInt32 announcedBlock = kDefaultBlock;  // given with effSetBlockSize
    VstInt32 capacity = 0;                    // largest block rendered; 0: the announced one
    bool resume = true;                       // effMainsChanged 1 after the set-up
};

// Which of the plug-in's two process functions renders a block.
enum class ProcessCall {
    Host,          // as a host does: processReplacing when the flags allow it, else process
    Replacing,     // processReplacing
    Accumulating,  // process
};

// What the outputs hold before the call.
enum class Prefill {
    Auto,     // a marker that processReplacing must overwrite; zeros for process
    Garbage,  // the rig's fixed pseudo-random pattern (see garbage())
};

class ValidateRig {
public:
    static constexpr float kLevelLimit = 10.0f;      // |sample| must stay below this
    static constexpr float kAudible = 1.0e-4f;       // a peak above this is sound
    static constexpr int kMaxEvents = 64;            // events queued for one block
    static constexpr std::size_t kGuardFrames = 64;  // canary frames after the capacity

    ValidateRig(const std::string& path, const RigSettings& settings = {});
    ~ValidateRig();
    ValidateRig(const ValidateRig&) = delete;
    ValidateRig& operator=(const ValidateRig&) = delete;

    Plugin& plugin() { return *hostedPlugin; }
    // Closes the instance; the recordings stay.
    void closePlugin();
    AEffect& effect() { return *aeffect; }
    bool isSynth() const { return (aeffect->flags & effFlagsIsSynth) != 0; }
    VstInt32 capacity() const { return blockCapacity; }
    int effectOutputs() const { return static_cast<int>(outputs.size()); }

    // Events for the next block (frame inside it). Ignored beyond kMaxEvents.
    void midi(VstInt32 frame, int status, int data1, int data2);
    void noteOn(VstInt32 frame, int note, int velocity = kVelocity) {
        midi(frame, kNoteOn, note, velocity);
    }
    void noteOff(VstInt32 frame, int note) { midi(frame, kNoteOff, note, 0); }
    void chordOn(VstInt32 frame, int velocity = kVelocity);  // the rig's three-note chord
    void chordOff(VstInt32 frame);
    void sysex(VstInt32 frame);
    std::size_t queuedEvents() const { return queued; }

    // Sends the queued events, renders one block (1..capacity frames) and checks it. Returns
    // false when this or an earlier block had a fault.
    bool render(VstInt32 frames, ProcessCall call = ProcessCall::Host, Prefill how = Prefill::Auto);
    // Renders `total` frames in blocks of `block` (the last one shorter).
    bool renderFrames(std::int64_t total, VstInt32 block);

    // Text put before fault messages, naming what the check was doing.
    void setContext(const std::string& context);
    bool ok() const { return faultText.empty(); }
    const std::string& fault() const { return faultText; }
    // Records a fault found by the check itself (the first one is kept).
    void addFault(const std::string& what);

    // Largest |sample| since the last resetPeak.
    float peak() const { return peakLevel; }
    void resetPeak() { peakLevel = 0.0f; }
    std::int64_t framesRendered() const { return renderedFrames; }

    // Keeps a copy of every rendered block, per output, while on.
    void setRecording(bool on) { recording = on; }
    const std::vector<float>& recorded(int output) const {
        return recordings[static_cast<std::size_t>(output)];
    }
    void clearRecording();
    // Output `output` as it was before the last block, with Prefill::Garbage.
    static float garbage(int output, std::int64_t frame);

    static constexpr int kVelocity = 100;
    static constexpr int kNoteOn = 0x90;
    static constexpr int kNoteOff = 0x80;
    static constexpr int kControlChange = 0xB0;

private:
    void prefill(VstInt32 frames, Prefill how, bool replacing);
    void checkBlock(VstInt32 frames, Prefill how);
    void sendEvents();

    std::unique_ptr<Plugin> hostedPlugin;
    AEffect* aeffect = nullptr;
    VstInt32 blockCapacity = 0;
    std::vector<std::vector<float>> inputs;
    std::vector<std::vector<float>> outputs;  // capacity + kGuardFrames each
    std::vector<float*> inPointers;
    std::vector<float*> outPointers;

    struct EventBlock {  // laid out as VstEvents with room for kMaxEvents pointers
        VstInt32 numEvents;
        VstIntPtr reserved;
        VstEvent* events[kMaxEvents];
    };
    EventBlock eventBlock{};
    VstMidiEvent midiEvents[kMaxEvents]{};
    VstSysexEvent sysexEvents[kMaxEvents]{};
    char sysexBytes[8] = {};
    std::size_t queued = 0;

    std::string contextText;
    std::string faultText;
    float peakLevel = 0.0f;
    std::int64_t renderedFrames = 0;  // frames rendered so far
    std::int64_t blocks = 0;          // blocks rendered so far
    bool recording = false;
    std::vector<std::vector<float>> recordings;
};

}  // namespace Host
