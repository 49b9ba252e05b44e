// A small, well-behaved test instrument (sine voices with a short release), built once as it is
// and once per fault: each variant breaks exactly one rule, so that the validation check made for
// that rule must fail on it while the clean build passes every check.
//
// Variants by compile definition FAULT_<name>:
//   NAN_AUDIO       a sounding voice writes NaN into the output
//   LOUD            output 40 times too loud (|x| above 10)
//   LONG_NAME       effGetParamName writes 300 bytes
//   PAST_BLOCK      processReplacing writes one frame past the block
//   PARTIAL_BLOCK   processReplacing renders at most the announced block size
//   ACCUMULATES     processReplacing adds to the outputs instead of overwriting them
//   IGNORES_DELTA   events take effect at the start of the block
//   STUCK_NOTE      a note-off in the same frame as its note-on is lost
//   INDEX_CRASH     setParameter does not check the index (a huge one writes far away)
//   LOSSY_CHUNK     a chunk restores the parameters rounded to two decimals
//   PROCESS_HALF    process renders at half the level of processReplacing
//   THROWS          effCanDo throws a C++ exception out of the dispatcher
//   HANGS           effSetProgram never returns for the last program
//   AS_AMSYNTH      names itself as amsynth (name and ID) and has INDEX_CRASH's fault
//   FORGETS_VOLUME  a chunk leaves "Volume" as it was
//   MUTE_AT_192K    no note sounds at sample rates above 100 kHz
//   SILENT_AS_VORNALUX  names itself as our own instrument (name and ID) and has SILENT's way
//   DRONES_AS_VORNALUX  names itself as our own instrument and has DRONES' way
//   PROGRAM_NAMES   effGetProgramNameIndexed answers 1, with a name, for programs that do not
//                   exist
//   AS_DPF          names DISTRHO as its vendor and has PROGRAM_NAMES' fault, as DPF's do
// and two that are unusual but healthy, which the checks must let pass:
//   NOISY           each instance starts its voices at a phase of its own, so two fresh
//                   instances never sound alike
//   STEPPED         "Volume" plays and is saved in steps of a quarter, though it reads back as set
//   SILENT          no note sounds, as in a sampler that has no sample loaded
//   DRONES          a quiet tone sounds whether notes play or not, as from a generator

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>

#include "platform/vst2/Vst2Abi.h"

// Implements a VST 2 instrument whose state lives in one heap object, reached from the callbacks
// through the object pointer of the AEffect. The entry point creates it and effClose deletes it.
// MIDI events go from the dispatcher into a pending queue; the next render call applies them at
// their frames and mixes the sounding voices into the outputs. Parameters belong to the current
// program, so setting, reading, rendering and program chunks all follow a program change. The
// FAULT_ definitions alter steps of this path at compile time.
#define FAULTY_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

#ifdef FAULT_SILENT_AS_VORNALUX
#define FAULT_SILENT
#define FAULT_AS_VORNALUX
#endif
#ifdef FAULT_AS_DPF
#define FAULT_PROGRAM_NAMES
#endif
#ifdef FAULT_DRONES_AS_VORNALUX
#define FAULT_DRONES
#define FAULT_AS_VORNALUX
#endif

#ifdef FAULT_AS_AMSYNTH
#define FAULT_INDEX_CRASH
constexpr VstInt32 kUniqueId = fourCharCode('a', 'm', 's', 'y');
constexpr const char* kEffectName = "amsynth";
#elif defined(FAULT_AS_VORNALUX)
constexpr VstInt32 kUniqueId = fourCharCode('W', 'm', 't', 'r');
constexpr const char* kEffectName = "Vornalux";
#else
constexpr VstInt32 kUniqueId = fourCharCode('F', 'l', 't', 'y');
constexpr const char* kEffectName = "Faulty";
#endif

constexpr int kParams = 3;
constexpr int kPrograms = 4;
constexpr int kVoices = 8;
constexpr int kMaxEvents = 128;
constexpr int kOutputs = 2;
constexpr std::size_t kNameSize = 24;
constexpr VstInt32 kProgramTag = fourCharCode('F', 'l', 'p', 'r');
constexpr VstInt32 kBankTag = fourCharCode('F', 'l', 'b', 'k');
constexpr double kTwoPi = 6.283185307179586;
constexpr double kVoiceGain = 0.2;                          // peak of one voice at full volume
constexpr double kReleaseSeconds = 0.02;                    // fade after note-off, at "Release" 0
constexpr double kReleaseRange = 0.2;                       // added seconds at "Release" 1
[[maybe_unused]] constexpr double kLoudGain = 40.0;         // FAULT_LOUD
[[maybe_unused]] constexpr double kMuteAboveHz = 100000.0;  // FAULT_MUTE_AT_192K
[[maybe_unused]] constexpr double kDroneHz = 110.0;         // FAULT_DRONES
[[maybe_unused]] constexpr double kDroneGain = 0.05;
constexpr int kStatusMask = 0xF0;  // message kind without the channel
constexpr int kNoteOn = 0x90;
constexpr int kNoteOff = 0x80;
constexpr double kReferenceHz = 440.0;  // note 69
constexpr int kReferenceNote = 69;
constexpr double kSemitonesPerOctave = 12.0;
constexpr double kTuneRange = 0.1;                        // frequency ratio span of "Tune" 0..1
[[maybe_unused]] constexpr std::size_t kLongWrite = 300;  // FAULT_LONG_NAME

enum Param { kVolume, kRelease, kTune };
constexpr const char* kParamNames[kParams] = {"Volume", "Release", "Tune"};

// Copied byte by byte into and out of chunks, so it must stay plain data without pointers or
// owning members.
struct Program {
    float params[kParams];
    char name[kNameSize];
};

struct ProgramChunk {
    VstInt32 tag;
    Program program;
};

struct BankChunk {
    VstInt32 tag;
    Program programs[kPrograms];
};

struct Voice {
    int note = -1;       // -1: free
    double phase = 0.0;  // radians
    double level = 0.0;  // envelope, 0..1
    bool released = false;
};

struct Instrument {
    AEffect effect{};
    Program programs[kPrograms]{};
    int current = 0;
    double rate = 44100.0;  // Hz
    VstInt32 announced = 1024;
    Voice voices[kVoices];
    VstMidiEvent pending[kMaxEvents]{};
    int pendingCount = 0;
    ProgramChunk programChunk{};
    BankChunk bankChunk{};
    double startPhase = 0.0;  // radians, where every voice starts
    double dronePhase = 0.0;  // radians (FAULT_DRONES)
};

#ifdef FAULT_NOISY
int instancesMade = 0;  // for the phases of each instance
#endif

// Relies on create having stored the Instrument in object. The AEffect is itself a member of that
// Instrument, so both share one lifetime.
Instrument& of(AEffect* e) { return *static_cast<Instrument*>(e->object); }

// Does not check the index; callers must do so first.
float& param(Instrument& s, int index) { return s.programs[s.current].params[index]; }

void noteOn(Instrument& s, int note) {
    for (Voice& v : s.voices) {
        if (v.note < 0) {
            v = Voice{note, s.startPhase, 1.0, false};
            return;
        }
    }
}

void noteOff(Instrument& s, int note) {
    for (Voice& v : s.voices) {
        if (v.note == note && !v.released) v.released = true;
    }
}

void apply(Instrument& s, const VstMidiEvent& m) {
    const int status = static_cast<unsigned char>(m.midiData[0]) & kStatusMask;
    const int note = m.midiData[1] & 0x7F;
    const int velocity = m.midiData[2] & 0x7F;
    if (status == kNoteOn && velocity > 0) {
        noteOn(s, note);
    } else if (status == kNoteOff || status == kNoteOn) {
        noteOff(s, note);
    }
}

// The value a parameter plays and is saved with.
float stepped(float value) {
#ifdef FAULT_STEPPED
    return std::round(value * 4.0f) / 4.0f;
#else
    return value;
#endif
}

double voiceSample(Instrument& s, Voice& v) {
    const double tune = 1.0 + (param(s, kTune) - 0.5) * kTuneRange;
    const double frequency =
        kReferenceHz * std::pow(2.0, (v.note - kReferenceNote) / kSemitonesPerOctave) * tune;
    double out = std::sin(v.phase) * v.level * kVoiceGain * stepped(param(s, kVolume));
#ifdef FAULT_SILENT
    out = 0.0;
#endif
#ifdef FAULT_MUTE_AT_192K
    if (s.rate > kMuteAboveHz) out = 0.0;
#endif
    v.phase = std::fmod(v.phase + kTwoPi * frequency / s.rate, kTwoPi);
    if (v.released) {
        const double seconds = kReleaseSeconds + kReleaseRange * param(s, kRelease);
        v.level -= 1.0 / (seconds * s.rate);
        if (v.level <= 0.0) v.note = -1;
    }
    return out;
}

void render(AEffect* e, float** outputs, VstInt32 frames, bool accumulate, double gain) {
    Instrument& s = of(e);
#ifdef FAULT_PARTIAL_BLOCK
    frames = std::min(frames, s.announced);
#endif
#ifdef FAULT_IGNORES_DELTA
    for (int i = 0; i < s.pendingCount; ++i) s.pending[i].deltaFrames = 0;
#endif
#ifdef FAULT_STUCK_NOTE
    // Note-offs first, then note-ons: an on and off in one frame leaves the note playing.
    std::stable_sort(s.pending, s.pending + s.pendingCount,
                     [](const VstMidiEvent& a, const VstMidiEvent& b) {
                         const bool aOff = (a.midiData[0] & kStatusMask) == kNoteOff;
                         const bool bOff = (b.midiData[0] & kStatusMask) == kNoteOff;
                         return a.deltaFrames < b.deltaFrames ||
                                (a.deltaFrames == b.deltaFrames && aOff && !bOff);
                     });
#endif
    int next = 0;
    for (VstInt32 f = 0; f < frames; ++f) {
        for (; next < s.pendingCount && s.pending[next].deltaFrames <= f; ++next) {
            apply(s, s.pending[next]);
        }
        double sum = 0.0;
        bool sounding = false;
        for (Voice& v : s.voices) {
            if (v.note >= 0) {
                sum += voiceSample(s, v);
                sounding = true;
            }
        }
#ifdef FAULT_DRONES
        sum += std::sin(s.dronePhase) * kDroneGain;
        s.dronePhase = std::fmod(s.dronePhase + kTwoPi * kDroneHz / s.rate, kTwoPi);
#endif
        float sample = static_cast<float>(sum * gain);
#ifdef FAULT_NAN_AUDIO
        if (sounding && f == frames / 2) sample = std::numeric_limits<float>::quiet_NaN();
#endif
        (void)sounding;
#ifdef FAULT_LOUD
        sample *= static_cast<float>(kLoudGain);
#endif
        for (int c = 0; c < kOutputs; ++c) {
            if (accumulate) {
                outputs[c][f] += sample;
            } else {
                outputs[c][f] = sample;
            }
        }
    }
    for (; next < s.pendingCount; ++next) apply(s, s.pending[next]);
    s.pendingCount = 0;
#ifdef FAULT_PAST_BLOCK
    for (int c = 0; c < kOutputs; ++c) outputs[c][frames] = 0.0f;
#endif
}

void VST_CALL processReplacing(AEffect* e, float**, float** outputs, VstInt32 frames) {
#ifdef FAULT_ACCUMULATES
    render(e, outputs, frames, true, 1.0);
#else
    render(e, outputs, frames, false, 1.0);
#endif
}

// The older VST 2 call adds to what the outputs already hold, hence accumulate is true.
void VST_CALL process(AEffect* e, float**, float** outputs, VstInt32 frames) {
#ifdef FAULT_PROCESS_HALF
    render(e, outputs, frames, true, 0.5);
#else
    render(e, outputs, frames, true, 1.0);
#endif
}

void VST_CALL setParameter(AEffect* e, VstInt32 index, float value) {
#ifdef FAULT_INDEX_CRASH
    // Unchecked: a huge index lands far outside the instrument.
    static_cast<volatile float*>(of(e).programs[of(e).current].params)[index] = value;
#else
    if (index >= 0 && index < kParams) param(of(e), index) = value;
#endif
}

float VST_CALL getParameter(AEffect* e, VstInt32 index) {
    return index >= 0 && index < kParams ? param(of(e), index) : 0.0f;
}

// Cuts text that is too long and terminates it within size, which counts the terminator and must
// not exceed the room at ptr. The "%s" keeps percent signs in names from being read as formats.
void copyText(void* ptr, const char* text, std::size_t size) {
    std::snprintf(static_cast<char*>(ptr), size, "%s", text);
}

float rounded(float value) {
#ifdef FAULT_LOSSY_CHUNK
    // For example, 0.126 becomes 12.6, then 13, then 0.13.
    return std::round(value * 100.0f) / 100.0f;
#else
    return value;
#endif
}

VstIntPtr setChunk(Instrument& s, const void* data, VstIntPtr size, bool program) {
    if (program && size == static_cast<VstIntPtr>(sizeof(ProgramChunk))) {
        ProgramChunk c;
        std::memcpy(&c, data, sizeof c);
        if (c.tag != kProgramTag) return 0;
#ifdef FAULT_FORGETS_VOLUME
        c.program.params[kVolume] = s.programs[s.current].params[kVolume];
#endif
        s.programs[s.current] = c.program;
        for (float& p : s.programs[s.current].params) p = rounded(p);
        s.programs[s.current].name[kNameSize - 1] = '\0';
        return 1;
    }
    if (!program && size == static_cast<VstIntPtr>(sizeof(BankChunk))) {
        BankChunk c;
        std::memcpy(&c, data, sizeof c);
        if (c.tag != kBankTag) return 0;
        for (int p = 0; p < kPrograms; ++p) {
#ifdef FAULT_FORGETS_VOLUME
            c.programs[p].params[kVolume] = s.programs[p].params[kVolume];
#endif
            s.programs[p] = c.programs[p];
            for (float& v : s.programs[p].params) v = rounded(v);
            s.programs[p].name[kNameSize - 1] = '\0';
        }
        return 1;
    }
    return 0;
}

VstIntPtr VST_CALL dispatcher(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                              void* ptr, float opt) {
    Instrument& s = of(e);
    const bool validParam = index >= 0 && index < kParams;
    switch (opcode) {
    case effClose:
        delete &s;
        return 1;
    case effSetProgram:
#ifdef FAULT_HANGS
        if (value == kPrograms - 1) {
            for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
        }
#endif
        if (value >= 0 && value < kPrograms) s.current = static_cast<int>(value);
        return 0;
    case effGetProgram:
        return s.current;
    case effSetProgramName:
        copyText(s.programs[s.current].name, static_cast<const char*>(ptr), kNameSize);
        return 0;
    case effGetProgramName:
        copyText(ptr, s.programs[s.current].name, kNameSize);
        return 0;
    case effGetProgramNameIndexed:
#ifdef FAULT_PROGRAM_NAMES
        if (index < 0 || index >= kPrograms) {
            copyText(ptr, "Default", kNameSize);
            return 1;
        }
#endif
        if (index < 0 || index >= kPrograms) return 0;
        copyText(ptr, s.programs[index].name, kNameSize);
        return 1;
    case effGetParamName:
#ifdef FAULT_LONG_NAME
        std::memset(ptr, 'x', kLongWrite);
        static_cast<char*>(ptr)[kLongWrite - 1] = '\0';
        return 0;
#endif
        copyText(ptr, validParam ? kParamNames[index] : "", kVstMaxParamStrLen);
        return 0;
    case effGetParamLabel:
        copyText(ptr, "", kVstMaxParamStrLen);
        return 0;
    case effGetParamDisplay: {
        const float shown = validParam ? std::clamp(param(s, index), 0.0f, 1.0f) : 0.0f;
        std::snprintf(static_cast<char*>(ptr), kVstMaxParamStrLen, "%.3f",
                      static_cast<double>(shown));
        return 0;
    }
    case effSetSampleRate:
        if (opt > 0.0f) s.rate = opt;
        return 0;
    case effSetBlockSize:
        s.announced = static_cast<VstInt32>(value);
        return 0;
    case effGetChunk:
        if (index == 1) {
            s.programChunk = {kProgramTag, s.programs[s.current]};
            s.programChunk.program.params[kVolume] =
                stepped(s.programChunk.program.params[kVolume]);
            *static_cast<void**>(ptr) = &s.programChunk;
            return sizeof(ProgramChunk);
        }
        s.bankChunk.tag = kBankTag;
        std::copy(std::begin(s.programs), std::end(s.programs), s.bankChunk.programs);
        for (Program& p : s.bankChunk.programs) p.params[kVolume] = stepped(p.params[kVolume]);
        *static_cast<void**>(ptr) = &s.bankChunk;
        return sizeof(BankChunk);
    case effSetChunk:
        return setChunk(s, ptr, value, index == 1);
    case effProcessEvents: {
        const auto* events = static_cast<const VstEvents*>(ptr);
        for (VstInt32 i = 0; i < events->numEvents && s.pendingCount < kMaxEvents; ++i) {
            const VstEvent* ev = events->events[i];
            if (ev->type != kVstMidiType) continue;
            VstMidiEvent m;
            std::memcpy(&m, ev, sizeof m);
            m.deltaFrames = std::max<VstInt32>(m.deltaFrames, 0);
            s.pending[s.pendingCount++] = m;
        }
        return 1;
    }
    case effCanBeAutomated:
        return validParam ? 1 : 0;
    case effGetOutputProperties: {
        if (index < 0 || index >= kOutputs) return 0;
        auto* pin = static_cast<VstPinProperties*>(ptr);
        std::snprintf(pin->label, sizeof pin->label, "Faulty %d", index + 1);
        pin->flags = kVstPinIsActive | kVstPinIsStereo;
        return 1;
    }
    case effGetPlugCategory:
        return kPlugCategSynth;
    case effGetEffectName:
        copyText(ptr, kEffectName, kVstMaxEffectNameLen);
        return 1;
    case effGetVendorString:
#ifdef FAULT_AS_DPF
        copyText(ptr, "DISTRHO", kVstMaxVendorStrLen);
        return 1;
#endif
        copyText(ptr, "Test Bench", kVstMaxVendorStrLen);
        return 1;
    case effGetProductString:
        copyText(ptr, "Faulty Instrument", kVstMaxProductStrLen);
        return 1;
    case effCanDo:
#ifdef FAULT_THROWS
        throw std::runtime_error("canDo is not implemented");
#endif
        return std::strcmp(static_cast<const char*>(ptr), "receiveVstMidiEvent") == 0 ? 1 : 0;
    case effGetVstVersion:
        return 2400;
    default:
        return 0;
    }
}

AEffect* create(audioMasterCallback host) {
    if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    auto* s = new Instrument{};
#ifdef FAULT_NOISY
    s->startPhase = 0.7 * ++instancesMade;
#endif
    for (int p = 0; p < kPrograms; ++p) {
        s->programs[p].params[kVolume] = 0.8f;
        s->programs[p].params[kRelease] = 0.1f * static_cast<float>(p);
        s->programs[p].params[kTune] = 0.5f;
        std::snprintf(s->programs[p].name, kNameSize, "Faulty %d", p + 1);
    }
    AEffect& e = s->effect;
    e.magic = kEffectMagic;
    e.dispatcher = dispatcher;
    e.process = process;
    e.setParameter = setParameter;
    e.getParameter = getParameter;
    e.numPrograms = kPrograms;
    e.numParams = kParams;
    e.numInputs = 0;
    e.numOutputs = kOutputs;
    e.flags = effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth;
    e.ioRatio = 1.0f;
    e.object = s;
    e.uniqueID = kUniqueId;
    e.version = 1;
    e.processReplacing = processReplacing;
    return &e;
}

}  // namespace

// C linkage and default visibility let a host find this function by its plain name.
FAULTY_EXPORT AEffect* VSTPluginMain(audioMasterCallback host) { return create(host); }
