// A test instrument that shows the host's behaviour in its output and in a call log.
// Output 0 counts the MIDI events delivered at each frame; output 1 holds the last one's bytes
// as status × 65536 + data1 × 256 + data2 (controller 102 gives NaN and infinity instead).
// It misbehaves like some real plug-ins do: a record that ends after processReplacing, 32-byte
// parameter strings, a callback with a null effect during the entry function, and a chunk read
// one byte past its size.
// Variants by compile definition: PROBE_NULL_EFFECT, PROBE_BAD_MAGIC, PROBE_INDEXED_NAMES,
// PROBE_NO_ENTRY, PROBE_NO_CHUNKS.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <string>

#include "platform/vst2/Vst2Abi.h"
#include "probe/ProbeLog.h"

// C linkage keeps the names unmangled, so they can be looked up in the loaded library by their
// plain text; the attribute keeps them exported even when the build hides symbols by default.
#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr VstInt32 kProbeId = fourCharCode('P', 'r', 'b', 'e');
constexpr VstInt32 kProbeVersion = 7;
constexpr int kParams = 3;
constexpr int kPrograms = 4;
constexpr int kMaxEvents = 256;
constexpr std::size_t kLongString = 32;  // bytes written into every 8-byte string
constexpr float kEventBase = 65536.0f;   // status weight in output 1
constexpr const char* kChunkPrefix = "probe";
// A float because it is compared with a data byte already converted to float.
constexpr float kNonFiniteController = 102;  // this controller makes NaN and infinity

// One log for the loaded library, shared by all its instances. It isn't part of Probe, so it can
// still be read after effClose, for as long as the library stays loaded.
ProbeLog probeLog;

// The state of one instance, reached through the effect's object field. Parameters are kept per
// program, and program selects the row that the parameter calls use.
struct Probe {
    AEffect* effect;  // record of exactly kAEffectMinimumSize bytes
    audioMasterCallback host;
    float params[kPrograms][kParams] = {};
    int program = 0;
    double sampleRate = 0.0;
    VstInt32 pendingCount = 0;
    // Copies, not the host's pointers, so the host may reuse its event list once effProcessEvents
    // has returned.
    VstMidiEvent pending[kMaxEvents] = {};
    std::string chunk;  // handed out by effGetChunk
};

Probe* probeOf(AEffect* e) { return static_cast<Probe*>(e->object); }

// strncpy pads with zeros, so even a short text writes all 32 bytes.
void writeLong(void* ptr, const char* text) {
    // As a careless plug-in would: fills 32 bytes whatever the conventional size.
    std::strncpy(static_cast<char*>(ptr), text, kLongString);
}

// A new instance gives "probe program 0 0.000000 0.250000 0.500000". The bank form differs in its
// second word only: it too holds just the current program's values.
std::string makeChunk(const Probe& p, bool program) {
    std::string text =
        std::string(kChunkPrefix) + (program ? " program " : " bank ") + std::to_string(p.program);
    for (int i = 0; i < kParams; ++i) text += " " + std::to_string(p.params[p.program][i]);
    return text;
}

VstIntPtr setChunk(Probe& p, const char* data, VstIntPtr size) {
    // Reads the chunk as a zero-terminated text, as some plug-ins do: needs the byte past it.
    probeLog.chunkTerminated = data[size] == '\0';
    // Logged before the text is examined, so a test can also see a chunk that is refused.
    probeLog.lastChunk.assign(data, static_cast<std::size_t>(size));
    if (std::strncmp(data, kChunkPrefix, std::strlen(kChunkPrefix)) != 0) return 0;
    // Steps over the prefix and its space, then finds the space after "program" or "bank", where
    // the numbers begin.
    const char* values = std::strchr(data + std::strlen(kChunkPrefix) + 1, ' ');
    int ignoredProgram = 0;
    // The program number is read to get past it, and the values go into the current program. All
    // four numbers must convert for the chunk to be accepted; values converted before a failure
    // are already stored.
    if (!values || std::sscanf(values, " %d %f %f %f", &ignoredProgram, &p.params[p.program][0],
                               &p.params[p.program][1], &p.params[p.program][2]) != 4) {
        return 0;
    }
    return 1;
}

VstIntPtr VST_CALL dispatcher(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                              void* ptr, float opt) {
    Probe& p = *probeOf(e);
    // Logged ahead of the switch, so opcodes that the probe doesn't handle, and effClose, appear
    // as well.
    probeLog.opcodes.push_back(opcode);
    switch (opcode) {
    case effClose:
        // The record came from calloc and the Probe from new, so each is released in its own way,
        // the record first because its pointer lives in the Probe. The host must not use the
        // effect after this call.
        std::free(p.effect);
        delete &p;
        return 1;
    case effSetProgram:
        // A number out of range leaves the current program as it is.
        if (value >= 0 && value < kPrograms) p.program = static_cast<int>(value);
        return 0;
    case effGetProgram:
        return p.program;
    case effGetProgramName:
        std::snprintf(static_cast<char*>(ptr), 24, "Probe program %d", p.program);
        return 0;
#ifdef PROBE_INDEXED_NAMES
    // Without this variant the opcode ends in the default case, whose 0 tells the host that there
    // are no indexed names.
    case effGetProgramNameIndexed:
        if (index < 0 || index >= kPrograms) return 0;
        std::snprintf(static_cast<char*>(ptr), 24, "Indexed %d", index);
        return 1;
#endif
    case effGetParamName:
        writeLong(ptr, ("probe parameter number " + std::to_string(index)).c_str());
        return 0;
    case effGetParamLabel:
        writeLong(ptr, "units-of-probing");
        return 0;
    case effGetParamDisplay:
        writeLong(ptr, std::to_string(p.params[p.program][index % kParams]).c_str());
        return 0;
    case effSetSampleRate:
        // The rate arrives in the float argument, the block size below in the integer one.
        p.sampleRate = opt;
        probeLog.sampleRate = opt;
        return 0;
    case effSetBlockSize:
        probeLog.blockSize = static_cast<int>(value);
        return 0;
    case effGetChunk:
        // Index 1 asks for a program, anything else for the bank. The text is stored in the Probe
        // because the host gets a bare pointer to it, valid until the next effGetChunk or
        // effClose.
        p.chunk = makeChunk(p, index == 1);
        *static_cast<void**>(ptr) = p.chunk.data();
        return static_cast<VstIntPtr>(p.chunk.size());
    case effSetChunk:
        return setChunk(p, static_cast<const char*>(ptr), value);
    case effProcessEvents: {
        const auto* events = static_cast<const VstEvents*>(ptr);
        // Events add up over several calls until the next render. Those beyond 256 are dropped,
        // and so are types other than MIDI.
        for (VstInt32 i = 0; i < events->numEvents && p.pendingCount < kMaxEvents; ++i) {
            if (events->events[i]->type == kVstMidiType) {
                p.pending[p.pendingCount++] =
                    *reinterpret_cast<const VstMidiEvent*>(events->events[i]);
            }
        }
        return 1;
    }
    case effCanBeAutomated:
        return index == 0 ? 1 : 0;
    case effGetOutputProperties: {
        if (index < 0 || index > 1) return 0;
        auto* pin = static_cast<VstPinProperties*>(ptr);
        std::snprintf(pin->label, sizeof pin->label, "Probe %d", index + 1);
        pin->flags = kVstPinIsActive | kVstPinIsStereo;
        return 1;
    }
    case effGetPlugCategory:
        return kPlugCategSynth;
    case effGetEffectName:
        std::strcpy(static_cast<char*>(ptr), "Probe");
        return 1;
    case effGetVendorString:
        std::strcpy(static_cast<char*>(ptr), "Test Bench");
        return 1;
    case effGetProductString:
        std::strcpy(static_cast<char*>(ptr), "Probe Instrument");
        return 1;
    case effGetVendorVersion:
        return 1234;
    case effCanDo:
        // -1 is a definite no, where 0 would mean "don't know".
        return std::strcmp(static_cast<const char*>(ptr), "receiveVstEvents") == 0 ? 1 : -1;
    case effGetVstVersion:
        return 2400;
    default:
        return 0;
    }
}

// Shared by both process functions. Replacing clears the buffers first; accumulating leaves the
// host's contents in them.
void render(AEffect* e, float** outputs, VstInt32 frames, bool accumulate) {
    Probe& p = *probeOf(e);
    if (!accumulate) {
        for (int c = 0; c < 2; ++c) {
            std::memset(outputs[c], 0, sizeof(float) * static_cast<std::size_t>(frames));
        }
    }
    for (VstInt32 i = 0; i < p.pendingCount; ++i) {
        const VstMidiEvent& m = p.pending[i];
        // Valid offsets run from 0 to frames - 1. Anything else is counted for the tests and
        // skipped, as writing it would land outside the buffers.
        if (m.deltaFrames < 0 || m.deltaFrames >= frames) {
            ++probeLog.eventsOutsideBlock;
            continue;
        }
        const auto byte = [&m](int k) {
            // Goes through unsigned char because a plain char may be signed: a status of 0x90
            // would turn into -112 instead of 144.
            return static_cast<float>(static_cast<unsigned char>(m.midiData[k]));
        };
        const auto status = static_cast<unsigned char>(m.midiData[0]);
        // The mask removes the channel, so the controller works on all sixteen.
        if ((status & 0xF0) == 0xB0 && byte(1) == kNonFiniteController) {
            outputs[0][m.deltaFrames] = std::numeric_limits<float>::quiet_NaN();
            outputs[1][m.deltaFrames] = std::numeric_limits<float>::infinity();
            continue;
        }
        // Adds, so two events on one frame give 2, whereas the next line assigns and the later
        // event wins. Bytes 144, 60, 100 give 9437184 + 15360 + 100 = 9452644. The largest
        // possible sum, 16777215, is still exact in a float.
        outputs[0][m.deltaFrames] += 1.0f;
        outputs[1][m.deltaFrames] = byte(0) * kEventBase + byte(1) * 256.0f + byte(2);
    }
    // Skipped events go too: nothing is carried over into the next block.
    p.pendingCount = 0;
    probeLog.framesRendered += frames;
    const auto* time =
        reinterpret_cast<const double*>(p.host(e, audioMasterGetTime, 0, 0, nullptr, 0.0f));
    // The sample position is the first double of the host's time record; -1 marks a host that gave
    // none.
    probeLog.lastTimePosition = time ? time[0] : -1.0;
}

void VST_CALL processReplacing(AEffect* e, float**, float** outputs, VstInt32 frames) {
    render(e, outputs, frames, false);
}

void VST_CALL process(AEffect* e, float**, float** outputs, VstInt32 frames) {
    render(e, outputs, frames, true);
}

// Changes the current program only, and ignores an index out of range.
void VST_CALL setParameter(AEffect* e, VstInt32 index, float value) {
    if (index >= 0 && index < kParams) probeOf(e)->params[probeOf(e)->program][index] = value;
}

float VST_CALL getParameter(AEffect* e, VstInt32 index) {
    return index >= 0 && index < kParams ? probeOf(e)->params[probeOf(e)->program][index] : 0.0f;
}

AEffect* create(audioMasterCallback host) {
    // Each new instance starts the log afresh, which also wipes what an earlier one had recorded.
    probeLog = ProbeLog{};
    // As some plug-ins do: ask the host before any effect exists.
    probeLog.hostVersion = host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f);
    // A host that answers 0 gets no effect. Its answer is already in the log by then.
    if (probeLog.hostVersion == 0) return nullptr;
#ifdef PROBE_NULL_EFFECT
    return nullptr;
#endif
#ifdef PROBE_BAD_MAGIC
    static AEffect wrong{};  // static: a host that refuses the record cannot close it
    wrong.magic = fourCharCode('N', 'o', 'p', 'e');
    return &wrong;
#endif
    // Zeroed, so fields not set below are null or 0, and no larger than the minimum, so that a
    // host reaching past the record leaves the allocation, where a memory checker can notice.
    auto* effect = static_cast<AEffect*>(std::calloc(1, kAEffectMinimumSize));
    auto* probe = new Probe{};
    probe->effect = effect;
    probe->host = host;
    for (int prog = 0; prog < kPrograms; ++prog) {
        for (int i = 0; i < kParams; ++i) {
            // Values differ by program as well as by parameter: parameter 1 is 0.25 in program 0
            // and 0.27 in program 2. A test can thus tell which program it is reading.
            probe->params[prog][i] =
                0.25f * static_cast<float>(i) + 0.01f * static_cast<float>(prog);
        }
    }
    effect->magic = kEffectMagic;
    effect->dispatcher = dispatcher;
    effect->process = process;
    effect->setParameter = setParameter;
    effect->getParameter = getParameter;
    effect->numPrograms = kPrograms;
    effect->numParams = kParams;
    effect->numInputs = 0;
    effect->numOutputs = 2;
    effect->flags = effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth;
#ifdef PROBE_NO_CHUNKS
    // Takes back the announcement only; the dispatcher would still answer the chunk opcodes.
    effect->flags &= ~effFlagsProgramChunks;
#endif
    effect->ioRatio = 1.0f;
    // The dispatcher, the parameter calls and the renderer find their Probe through this field, so
    // it must be set before the host gets the effect.
    effect->object = probe;
    effect->uniqueID = kProbeId;
    effect->version = kProbeVersion;
    effect->processReplacing = processReplacing;
    return effect;
}

}  // namespace

// Points at the library's own object: the caller must not free it, nor use it once the library is
// unloaded.
PROBE_EXPORT ProbeLog* probeGetLog() { return &probeLog; }

#ifndef PROBE_NO_ENTRY
PROBE_EXPORT AEffect* VSTPluginMain(audioMasterCallback host) { return create(host); }
#else
// The library still loads and exports a function, but not under the entry name VSTPluginMain.
PROBE_EXPORT AEffect* probeNotAnEntry(audioMasterCallback host) { return create(host); }
#endif
