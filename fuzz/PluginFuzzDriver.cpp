/*
 * Feeds one fuzz input to a fresh plug-in instance through the calls a host makes, and answers
 * with a text naming the first thing that went wrong, or an empty one. Both entry points decode
 * fields from the raw bytes, open an Instance, push a chunk or event lists through its dispatcher,
 * and render blocks whose samples must be finite. What the plug-in is handed is freed as soon as
 * its use is over, so a pointer it wrongly kept can show up under a memory checker.
 */
#include "fuzz/PluginFuzzDriver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

#include "model/ProgramRecord.h"
#include "plugin/Vornalux.h"

namespace FuzzDriver {

namespace {

constexpr VstIntPtr kHostVersion = 2400;
constexpr std::size_t kChunkHeader = 4;
constexpr VstInt32 kNumPrograms = 32;
constexpr VstInt32 kChunkBlock = 256;
constexpr int kChunkBlocks = 4;
constexpr VstInt32 kMaxBlock = 8192;
constexpr int kMaxBlocks = 64;
constexpr std::int64_t kMaxFrames = 32768;  // per input: long renders would slow the fuzzer down
constexpr std::size_t kBlockHeader = 5;
constexpr std::size_t kEventBytes = 12;
constexpr std::uint8_t kRawType = 0x80;  // type selector bit: the low bits are the type
constexpr std::uint8_t kTypeBits = 0x7F;
constexpr int kDataMask = 0x7F;           // a MIDI data byte
constexpr std::uint8_t kProgramFlag = 1;  // chunk header byte 0: a program chunk
constexpr std::uint8_t kSwitchFlag = 2;   // chunk header byte 0: switch programs after the load
constexpr std::uint8_t kProcessFlag = 1;  // block header byte 4: render with process
constexpr std::uint8_t kRawDelta = 0x80;
constexpr int kOutputs = 2;
constexpr int kNoteOn = 0x90;
constexpr int kNoteOff = 0x80;
constexpr float kSampleRate = 44100.0f;

// Answers the version query with 2400, meaning VST 2.4, and everything else with 0.
VstIntPtr VST_CALL hostCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? kHostVersion : 0;
}

// One instance for the length of one input; closed with effClose as a host does.
class Instance {
public:
    // Sample rate and block size are set while the effect is still suspended, then effMainsChanged
    // resumes it. The block size announced, 8192, is the longest that render is asked for. If
    // creation fails effect_ stays null, and callers must test ok() first, because dispatch
    // dereferences it.
    Instance() : effect_(createVornalux(hostCallback)) {
        if (!effect_) return;
        dispatch(effOpen);
        dispatch(effSetSampleRate, 0, 0, nullptr, kSampleRate);
        dispatch(effSetBlockSize, 0, kMaxBlock);
        dispatch(effMainsChanged, 0, 1);
    }
    // Suspends before closing, mirroring the constructor. effClose ends the effect's life, which
    // is why copying is deleted: a copy would close the same effect twice.
    ~Instance() {
        if (effect_) {
            dispatch(effMainsChanged, 0, 0);
            dispatch(effClose);
        }
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    bool ok() const { return effect_ != nullptr; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) {
        return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    }

    // Renders `frames` into outputs of exactly that size; empty verdict when all is finite.
    Verdict render(VstInt32 frames, bool accumulating) {
        // make_unique zero-fills the buffers. process adds to what they hold and processReplacing
        // overwrites it, so with either one the check below sees just the plug-in's own output.
        std::vector<std::unique_ptr<float[]>> buffers;
        std::vector<float*> outputs;
        for (int c = 0; c < kOutputs; ++c) {
            buffers.push_back(std::make_unique<float[]>(static_cast<std::size_t>(frames)));
            outputs.push_back(buffers.back().get());
        }
        // The one input channel is a null pointer, so the plug-in has to render without reading
        // audio input.
        float* inputs[1] = {nullptr};
        (accumulating ? effect_->process : effect_->processReplacing)(effect_, inputs,
                                                                      outputs.data(), frames);
        for (int c = 0; c < kOutputs; ++c) {
            for (VstInt32 f = 0; f < frames; ++f) {
                if (!std::isfinite(outputs[static_cast<std::size_t>(c)][f])) {
                    return "output " + std::to_string(c) + " frame " + std::to_string(f) +
                           " of a " + std::to_string(frames) + "-frame block is not finite";
                }
            }
        }
        return {};
    }

    // Both records live in this stack frame, so the plug-in must take what it needs during the
    // dispatch. deltaFrames stays 0, which puts the note on the first frame of the next block.
    void note(int status, int note, int velocity) {
        VstMidiEvent m{};
        m.type = kVstMidiType;
        m.byteSize = sizeof m;
        m.midiData[0] = static_cast<char>(status);
        m.midiData[1] = static_cast<char>(note & kDataMask);
        m.midiData[2] = static_cast<char>(velocity & kDataMask);
        VstEvents list{};
        list.numEvents = 1;
        list.events[0] = reinterpret_cast<VstEvent*>(&m);
        dispatch(effProcessEvents, 0, 0, &list);
    }

private:
    AEffect* effect_;
};

std::uint16_t readU16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::int32_t readI32(const std::uint8_t* p) {
    // The bytes are widened to unsigned before shifting, as a top byte of 0x80 or more would not
    // fit a signed int after the shift by 24. The memcpy then keeps the bits: FF FF FF FF becomes
    // -1.
    const std::uint32_t u =
        static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
        (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
    std::int32_t value;
    std::memcpy(&value, &u, sizeof value);
    return value;
}

}  // namespace

Verdict runChunk(const std::uint8_t* data, std::size_t size) {
    if (size < kChunkHeader) return {};
    const bool program = (data[0] & kProgramFlag) != 0;
    const bool switchAfter = (data[0] & kSwitchFlag) != 0;
    // Wraps into 0..31, so a byte of 63 selects program 31, and the switch after the load then
    // wraps to program 0.
    const VstInt32 before = data[1] % kNumPrograms;
    const int note = data[2] & kDataMask;
    const int velocity = data[3] & kDataMask;

    Instance instance;
    if (!instance.ok()) return "createVornalux gave no instance";
    instance.dispatch(effSetProgram, 0, before);
    // A host's copy of the chunk, exactly as long as it says (no terminator to lean on).
    const std::size_t chunkSize = size - kChunkHeader;
    // A 4-byte input is valid and gives an empty chunk: one byte is allocated, but the length
    // passed on is 0.
    auto owned = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(chunkSize, 1));
    std::copy(data + kChunkHeader, data + size, owned.get());
    instance.dispatch(effSetChunk, program ? 1 : 0, static_cast<VstIntPtr>(chunkSize), owned.get());
    owned.reset();  // the plug-in must have copied what it keeps
    if (switchAfter) instance.dispatch(effSetProgram, 0, (before + 1) % kNumPrograms);

    // The note is held for two blocks of 256 frames and released for two more. Velocity 0 skips
    // the note-on, since MIDI reads that as a note-off, yet the release is still sent.
    if (velocity > 0) instance.note(kNoteOn, note, velocity);
    for (int b = 0; b < kChunkBlocks; ++b) {
        if (b == kChunkBlocks / 2) instance.note(kNoteOff, note, 0);
        if (Verdict v = instance.render(kChunkBlock, false); !v.empty()) {
            return "after the chunk: " + v;
        }
    }

    // Both forms are requested whichever one was loaded. out starts as null each time, so a call
    // that returns the right size without setting the pointer is caught too.
    for (const bool wantProgram : {true, false}) {
        void* out = nullptr;
        const VstIntPtr got = instance.dispatch(effGetChunk, wantProgram ? 1 : 0, 0, &out);
        const VstIntPtr expected = wantProgram ? kProgramChunkSize : kBankChunkSize;
        if (got != expected || !out) {
            return std::string("effGetChunk of the ") + (wantProgram ? "program" : "bank") +
                   " answers " + std::to_string(got) + " bytes";
        }
    }
    return {};
}

Verdict runEvents(const std::uint8_t* data, std::size_t size) {
    Instance instance;
    if (!instance.ok()) return "createVornalux gave no instance";
    std::size_t at = 0;
    std::int64_t rendered = 0;
    // at never passes size, so the unsigned subtraction cannot wrap. The frame limit is tested
    // before a block starts, so the last block may overshoot it: 32767 frames rendered still allow
    // another 8192.
    for (int block = 0; block < kMaxBlocks && rendered < kMaxFrames && size - at >= kBlockHeader;
         ++block) {
        // Gives 1..8192, never an empty block: a raw 8191 yields 8192 frames and 8192 yields 1.
        const VstInt32 frames = 1 + readU16(data + at) % kMaxBlock;
        const std::size_t wanted = readU16(data + at + 2);
        const bool accumulating = (data[at + 4] & kProcessFlag) != 0;
        at += kBlockHeader;
        // Trims the count to whole events in the remaining bytes. With 30 bytes of input and 100
        // events wanted, 25 bytes follow the header, so 2 events are read and the last byte ends
        // the loop.
        const std::size_t count = std::min(wanted, (size - at) / kEventBytes);

        std::vector<std::unique_ptr<VstEvent>> events;
        for (std::size_t i = 0; i < count; ++i, at += kEventBytes) {
            const std::uint8_t* p = data + at;
            auto e = std::make_unique<VstEvent>();
            std::memset(e.get(), 0, sizeof(VstEvent));
            e->type = (p[0] & kRawType) ? (p[0] & kTypeBits) : kVstMidiType;
            e->byteSize = static_cast<std::int16_t>(readU16(p + 1));
            const std::int32_t delta = readI32(p + 4);
            // The modulo is taken unsigned so that a negative number still lands inside the block:
            // -1 with 256 frames gives 255. The raw form lets negative and far too large offsets
            // through.
            e->deltaFrames = (p[3] & kRawDelta)
                                 ? delta
                                 : static_cast<VstInt32>(static_cast<std::uint32_t>(delta) %
                                                         static_cast<std::uint32_t>(frames));
            e->flags = p[8];
            auto* midi = reinterpret_cast<VstMidiEvent*>(e.get());
            // The bytes are copied unmasked, so data bytes above 127 reach the plug-in as well.
            std::memcpy(midi->midiData, p + 9, 3);
            events.push_back(std::move(e));
        }
        // VstEvents with room for every pointer: the record declares two, so the pointers are
        // written through the address of the first rather than through the short array.
        std::vector<VstIntPtr> words(offsetof(VstEvents, events) / sizeof(VstIntPtr) +
                                     std::max<std::size_t>(count, 2));
        // The vector is zero-filled, so the list's other header fields read as 0, and its
        // word-sized elements keep the pointers aligned. An event count of 0 still passes a valid
        // list.
        auto* list = reinterpret_cast<VstEvents*>(words.data());
        list->numEvents = static_cast<VstInt32>(count);
        VstEvent** slots = reinterpret_cast<VstEvent**>(reinterpret_cast<char*>(list) +
                                                        offsetof(VstEvents, events));
        for (std::size_t i = 0; i < count; ++i) slots[i] = events[i].get();
        instance.dispatch(effProcessEvents, 0, 0, list);
        if (Verdict v = instance.render(frames, accumulating); !v.empty()) {
            return "block " + std::to_string(block) + ": " + v;
        }
        rendered += frames;
    }
    return {};
}

}  // namespace FuzzDriver
