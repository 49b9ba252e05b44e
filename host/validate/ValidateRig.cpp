/*
 * Hosts one plug-in and renders it block by block while watching what it writes. Events are queued
 * first; render then fills the buffers with known values, sets the transport, sends the events,
 * calls the plug-in and has checkBlock compare the buffers with what was put there. The frame
 * counter, the event queue and the first fault are shared by these steps, so their order inside
 * render matters. Faults in the sound are kept as text, whereas misuse of the rig or a missing
 * process function throws HostError.
 */
#include "host/validate/ValidateRig.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "host/core/HostError.h"
#include "host/validate/ValidateStep.h"

namespace Host {

namespace {

// Quiet NaNs with payloads no arithmetic produces: one marks samples the plug-in must overwrite,
// the other the frames after the block that it must not touch.
constexpr std::uint32_t kUnwrittenBits = 0x7FC0DEADu;
constexpr std::uint32_t kGuardBits = 0x7FC0CA9Au;

constexpr int kChord[] = {48, 60, 64, 67};
// MIDI data bytes have seven bits, so a value of 200 would be sent as 72.
constexpr int kDataMask = 0x7F;
constexpr int kSysexStart = 0xF0;
constexpr int kSysexEnd = 0xF7;
constexpr int kSysexNonCommercial = 0x7D;  // manufacturer ID for private use

// Copying the bytes keeps the exact pattern. The markers are NaNs, which never compare equal even
// to themselves, so they can be recognised by their bits alone.
float fromBits(std::uint32_t bits) {
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

std::string sampleText(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

// aeffect is taken from hostedPlugin, so hostedPlugin must be declared first: members are
// initialised in order of declaration. The buffers hold the capacity, which may differ from the
// announced block, plus kGuardFrames. They must not be resized later, because the pointer arrays
// refer to their data. Rate and block size are set before resume, as VST 2 expects.
ValidateRig::ValidateRig(const std::string& path, const RigSettings& settings)
    : hostedPlugin(std::make_unique<Plugin>(path)),
      aeffect(const_cast<AEffect*>(&hostedPlugin->effect())),
      blockCapacity(settings.capacity > 0 ? settings.capacity : settings.announcedBlock) {
    const auto frames = static_cast<std::size_t>(blockCapacity) + kGuardFrames;
    inputs.assign(static_cast<std::size_t>(aeffect->numInputs), std::vector<float>(frames, 0.0f));
    outputs.assign(static_cast<std::size_t>(aeffect->numOutputs), std::vector<float>(frames, 0.0f));
    for (auto& b : inputs) {
        inPointers.push_back(b.data());
    }
    for (auto& b : outputs) {
        outPointers.push_back(b.data());
    }
    inPointers.push_back(nullptr);  // never empty, so data() is a valid array
    outPointers.push_back(nullptr);
    recordings.resize(outputs.size());

    hostedPlugin->setSampleRate(settings.rate);
    hostedPlugin->setBlockSize(settings.announcedBlock);
    if (settings.resume) {
        hostedPlugin->resume();
    }
}

ValidateRig::~ValidateRig() = default;

// aeffect belongs to the plug-in and is cleared with it. No render may follow, since it reads the
// record.
void ValidateRig::closePlugin() {
    hostedPlugin.reset();
    aeffect = nullptr;
}

void ValidateRig::midi(VstInt32 frame, int status, int data1, int data2) {
    // When the queue is full, further events are dropped silently.
    if (queued >= kMaxEvents) {
        return;
    }
    // queued picks the slot in midiEvents, sysexEvents and eventBlock alike, so MIDI and sysex
    // events mix in the order they were added.
    VstMidiEvent& m = midiEvents[queued];
    m = VstMidiEvent{};
    m.type = kVstMidiType;
    m.byteSize = sizeof(VstMidiEvent);
    m.deltaFrames = frame;
    m.midiData[0] = static_cast<char>(status);
    m.midiData[1] = static_cast<char>(data1 & kDataMask);
    m.midiData[2] = static_cast<char>(data2 & kDataMask);
    eventBlock.events[queued++] = reinterpret_cast<VstEvent*>(&m);
}

void ValidateRig::chordOn(VstInt32 frame, int velocity) {
    for (int note : kChord) {
        noteOn(frame, note, velocity);
    }
}

void ValidateRig::chordOff(VstInt32 frame) {
    for (int note : kChord) {
        noteOff(frame, note);
    }
}

void ValidateRig::sysex(VstInt32 frame) {
    if (queued >= kMaxEvents) {
        return;
    }
    // The casts are needed where char is signed: 0xF0 and 0xF7 don't fit and would not compile
    // inside braces.
    const char bytes[] = {static_cast<char>(kSysexStart), kSysexNonCommercial, 1, 2, 3,
                          static_cast<char>(kSysexEnd)};
    // All sysex events share these bytes. Each call writes the same six, so an event already
    // queued still points to the right message.
    std::memcpy(sysexBytes, bytes, sizeof bytes);
    VstSysexEvent& s = sysexEvents[queued];
    s = VstSysexEvent{};
    s.type = kVstSysExType;
    s.byteSize = sizeof(VstSysexEvent);
    s.deltaFrames = frame;
    s.dumpBytes = sizeof bytes;
    s.sysexDump = sysexBytes;
    eventBlock.events[queued++] = reinterpret_cast<VstEvent*>(&s);
}

void ValidateRig::setContext(const std::string& context) {
    contextText = context;
    markStep(context);
}

void ValidateRig::addFault(const std::string& what) {
    // The first fault is kept and later ones are ignored, as they often just follow from it.
    if (faultText.empty()) {
        faultText = contextText.empty() ? what : contextText + ": " + what;
    }
}

// Depends only on its arguments, so the same stretch gets the same values however it is cut into
// blocks. The low 24 bits give the value: 0 becomes -1, 0x800000 becomes 0 and 0xFFFFFF ends just
// below 1.
float ValidateRig::garbage(int output, std::int64_t frame) {
    // A fixed hash of output and frame, mapped to -1..1.
    std::uint64_t h = static_cast<std::uint64_t>(frame) * 0x9E3779B97F4A7C15ull +
                      static_cast<std::uint64_t>(output + 1) * 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 32;
    constexpr double kScale = 1.0 / 8388608.0;  // 2^-23
    return static_cast<float>(static_cast<double>(h & 0xFFFFFF) * kScale - 1.0);
}

void ValidateRig::clearRecording() {
    // Empties each vector but keeps one per output, because render indexes recordings by output.
    for (auto& r : recordings) {
        r.clear();
    }
}

void ValidateRig::sendEvents() {
    if (queued == 0) {
        return;
    }
    eventBlock.numEvents = static_cast<VstInt32>(queued);
    eventBlock.reserved = 0;
    // The cast relies on eventBlock having the layout of VstEvents: the count, the reserved field,
    // then the event pointers.
    hostedPlugin->processEvents(reinterpret_cast<VstEvents*>(&eventBlock));
}

void ValidateRig::prefill(VstInt32 frames, Prefill how, bool replacing) {
    const float unwritten = fromBits(kUnwrittenBits);
    const float guard = fromBits(kGuardBits);
    for (std::size_t c = 0; c < outputs.size(); ++c) {
        std::vector<float>& out = outputs[c];
        for (VstInt32 f = 0; f < frames; ++f) {
            float& sample = out[static_cast<std::size_t>(f)];
            if (how == Prefill::Garbage) {
                sample = garbage(static_cast<int>(c), renderedFrames + f);
            } else {
                // The accumulating call adds to what is in the buffer, so it must start from
                // silence. The marker would turn every sum into NaN.
                sample = replacing ? unwritten : 0.0f;
            }
        }
        // The guard runs from the end of this block to the end of the buffer, so a short block is
        // watched over its unused capacity too.
        std::fill(out.begin() + frames, out.end(), guard);
    }
    for (auto& in : inputs) {  // silent inputs, even if the plug-in wrote into them
        std::fill(in.begin(), in.end(), 0.0f);
    }
}

void ValidateRig::checkBlock(VstInt32 frames, Prefill how) {
    const std::string where =
        " (block " + std::to_string(blocks) + ", " + std::to_string(frames) + " frames)";
    for (std::size_t c = 0; c < outputs.size(); ++c) {
        const std::vector<float>& out = outputs[c];
        const std::string output = "output " + std::to_string(c);
        for (std::size_t f = static_cast<std::size_t>(frames); f < out.size(); ++f) {
            if (bitsOf(out[f]) != kGuardBits) {
                addFault(output + " written past the end of the block, at frame " +
                         std::to_string(f) + where);
                break;
            }
        }
        int unwritten = 0;
        int firstUnwritten = -1;
        for (VstInt32 f = 0; f < frames; ++f) {
            const float s = out[static_cast<std::size_t>(f)];
            // Must come before the isfinite test, since the marker is itself a NaN and would be
            // reported as a bad sample.
            if (how == Prefill::Auto && bitsOf(s) == kUnwrittenBits) {
                if (unwritten++ == 0) {
                    firstUnwritten = f;
                }
                continue;
            }
            if (!std::isfinite(s)) {
                addFault(output + " frame " + std::to_string(f) + " is " + sampleText(s) + where);
                break;
            }
            const float level = std::fabs(s);
            if (level >= kLevelLimit) {
                addFault(output + " frame " + std::to_string(f) + " reaches " + sampleText(s) +
                         " (limit " + sampleText(kLevelLimit) + ")" + where);
                break;
            }
            peakLevel = std::max(peakLevel, level);
        }
        if (unwritten > 0) {
            addFault(output + ": processReplacing left " + std::to_string(unwritten) + " of " +
                     std::to_string(frames) + " frames unwritten, the first at frame " +
                     std::to_string(firstUnwritten) + where);
        }
    }
}

bool ValidateRig::render(VstInt32 frames, ProcessCall call, Prefill how) {
    if (frames < 1 || frames > blockCapacity) {
        throw HostError("internal: block of " + std::to_string(frames) + " frames, capacity " +
                        std::to_string(blockCapacity));
    }
    // Host picks the call as a host would: replacing needs both the function and the flag,
    // otherwise the accumulating call is used.
    if (call == ProcessCall::Host) {
        call = aeffect->processReplacing && (aeffect->flags & effFlagsCanReplacing)
                   ? ProcessCall::Replacing
                   : ProcessCall::Accumulating;
    }
    const bool replacing = call == ProcessCall::Replacing;
    const AEffectProcessProc process = replacing ? aeffect->processReplacing : aeffect->process;
    if (!process) {
        throw HostError(std::string("the plug-in has no ") +
                        (replacing ? "processReplacing" : "process") + " function");
    }

    prefill(frames, how, replacing);
    // The position is the start of this block: after two blocks of 512 frames the third gets 1024.
    hostedPlugin->host().setTransport(renderedFrames, true);
    sendEvents();
    process(aeffect, inPointers.data(), outPointers.data(), frames);
    // Cleared only after process returns, so the event storage stays untouched while the plug-in
    // may still read it.
    queued = 0;
    checkBlock(frames, how);
    if (recording) {
        for (std::size_t c = 0; c < outputs.size(); ++c) {
            recordings[c].insert(recordings[c].end(), outputs[c].begin(),
                                 outputs[c].begin() + frames);
        }
    }
    renderedFrames += frames;
    ++blocks;
    return ok();
}

bool ValidateRig::renderFrames(std::int64_t total, VstInt32 block) {
    // A total of 1000 in blocks of 512 renders 512 and then 488 frames. The loop ends early at a
    // fault, and a block below 1 makes render throw instead of looping forever.
    for (std::int64_t done = 0; done < total && ok(); done += block) {
        render(static_cast<VstInt32>(std::min<std::int64_t>(block, total - done)));
    }
    return ok();
}

}  // namespace Host
