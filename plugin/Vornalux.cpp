#include "plugin/Vornalux.h"

#include "gui/VornaluxGui.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

namespace {

constexpr int kNumOutputs = 2;
constexpr std::size_t kNameCapacity = 25;     // longest parameter name and its terminator
constexpr std::size_t kShortText = 8;         // "[value]" and a terminator
constexpr std::size_t kDisplayCapacity = 25;  // longest list entry, "linear with aliasing"
constexpr const char* kErrorText = "Error!";
// Both codes must match in vendorSpecific before its float argument is taken as a wheel movement.
constexpr VstInt32 kWheelTarget = fourCharCode('s', 't', 'C', 'A');
constexpr VstInt32 kWheelMessage = fourCharCode('W', 'h', 'e', 'e');

void copyText(char* out, const char* text, std::size_t capacity) {
    // snprintf cuts a text that is too long and still terminates it; the fixed "%s" keeps a
    // percent sign in the text from being read as a format.
    std::snprintf(out, capacity, "%s", text);
}

// One output sample: a value the host can play, never NaN or infinity.
inline float toOutput(double value) noexcept {
    // Narrowing comes before the test because a finite double can be too large for a float: 1e39
    // becomes infinity here and is then played as 0.
    const auto sample = static_cast<float>(value);
    return std::isfinite(sample) ? sample : 0.0f;
}

}  // namespace

Vornalux::Vornalux(audioMasterCallback audioMaster)
    : AudioEffectX(audioMaster, kNumPrograms, kNumParams) {
    model = std::make_unique<SynthModel>();
    if (audioMaster != nullptr) {
        setNumInputs(0);
        setNumOutputs(kNumOutputs);
        canProcessReplacing(true);
        programsAreChunks(true);
        isSynth(true);
        hasVu(false);
        hasClip(false);
        setUniqueID(kUniqueId);
    }
    engine = std::make_unique<ToneEngine>(*model);
    // The editor builds all its controls now, window or not, and registers itself (the base
    // class owns it). An instance whose editor cannot be built still plays: it reports no editor.
    try {
        if (editorFailureForced.load(std::memory_order_relaxed)) throw std::runtime_error("forced");
        new VornaluxGui(this, *model);
    } catch (...) {
        setEditor(nullptr);  // the half-made editor is already gone
    }
    syncEditor();
    tableWorker = std::make_unique<TableWorker>([this] { runDeferredWork(); });
}

void Vornalux::forceEditorFailureForTesting(bool fail) noexcept {
    editorFailureForced.store(fail, std::memory_order_relaxed);
}

Vornalux::~Vornalux() {
    // The worker touches the model and the editor: it stops before either goes.
    tableWorker.reset();
}

void Vornalux::wakeWorker() noexcept {
    workAsked.fetch_add(1);
    tableWorker->wake();
}

void Vornalux::setTableWork(TableWork by) noexcept {
    tableWork.store(by);
    leaveTableWork();
}

void Vornalux::leaveTableWork() noexcept {
    if (tableWork.load() != TableWork::OwnWorker || !model->hasPendingTableWork()) return;
    if (model->onAudioThread() && patience() == Patience::Wait) {
        // An offline render gets the tables before its next block, whatever the worker does.
        try {
            model->settlePendingTables();
            return;
        } catch (...) {
            // Out of memory: the worker tries again.
        }
    }
    wakeWorker();
}

Vornalux::Patience Vornalux::patience() {
    if (!model->onAudioThread()) return Patience::Wait;
    switch (getCurrentProcessLevel()) {
    case kVstProcessLevelOffline:
    case kVstProcessLevelUser:
        return Patience::Wait;
    case kVstProcessLevelUnknown:
        return Patience::ForTheWorker;
    default:
        return Patience::None;
    }
}

template <typename Attempt>
bool Vornalux::attemptEdit(Patience allowed, Attempt attempt) {
    for (;;) {
        if (attempt()) return true;
        if (allowed != Patience::ForTheWorker) return false;
        const std::thread::id holder = model->editLockHolder();
        if (holder != std::thread::id{} && holder != tableWorker->threadId()) return false;
        yields.fetch_add(1, std::memory_order_relaxed);
        std::this_thread::yield();
    }
}

void Vornalux::runDeferredWork() {
    const std::uint32_t asked = workAsked.load();
    // The request stays visible (getProgram answers it) until the switch is done.
    int program = requestedProgram.load();
    const bool resync = resyncRequested.exchange(false);
    if (program != kNoProgramRequest || resync) switchProgram(program);
    requestedProgram.compare_exchange_strong(program, kNoProgramRequest);
    if (tableWork.load() == TableWork::OwnWorker) model->settlePendingTables();
    workDone.store(asked);
}

// ---- audio ----

VstInt32 Vornalux::processEvents(VstEvents* events) {
    // Events are appended, so several calls before one block add up; render empties the queue.
    if (events != nullptr) notes.decode(*events);
    return 1;
}

void Vornalux::render(float** outputs, VstInt32 frames) noexcept {
    if (frames <= 0 || outputs == nullptr || outputs[0] == nullptr || outputs[1] == nullptr) {
        notes.clear();
        return;
    }
    notes.prepare(frames);
    int next = 0;
    // Blocks longer than the mixing arrays are rendered in slices; each event goes to the slice
    // it falls in, with its offset inside that slice.
    for (VstInt32 start = 0; start < frames; start += kMixFrames) {
        const int count = static_cast<int>(std::min<VstInt32>(kMixFrames, frames - start));
        for (; next < notes.size() && notes[next].offset < start + count; ++next) {
            const NoteEvent& e = notes[next];
            const int offset = e.offset - start;
            switch (e.kind) {
            case NoteEventKind::NoteOn:
                engine->noteOn(e.note, e.velocity, offset);
                break;
            case NoteEventKind::NoteOff:
                engine->noteOff(e.note, offset);
                break;
            case NoteEventKind::AllNotesOff:
                engine->allNotesOff(offset);
                break;
            }
        }
        engine->render(mixLeft.data(), mixRight.data(), count);
        float* left = outputs[0] + start;
        float* right = outputs[1] + start;
        for (int i = 0; i < count; ++i) {
            left[i] = toOutput(mixLeft[static_cast<std::size_t>(i)]);
            right[i] = toOutput(mixRight[static_cast<std::size_t>(i)]);
        }
    }
    notes.clear();
}

void Vornalux::processReplacing(float** /*inputs*/, float** outputs, VstInt32 sampleFrames) {
    render(outputs, sampleFrames);
}

void Vornalux::process(float** /*inputs*/, float** outputs, VstInt32 sampleFrames) {
    render(outputs, sampleFrames);
}

// ---- parameters ----

void Vornalux::setParameter(VstInt32 index, float value) {
    // A value that could never be played is refused and changes nothing; the rest is stored
    // held to 0..1, the range the sound reads, so that the host reads back what plays.
    if (!isValidParam(index) || !std::isfinite(value)) return;
    model->setParameter(index, std::clamp(value, 0.0f, 1.0f));
    // Automation on the audio thread leaves its table work to the worker.
    leaveTableWork();
    editorSetParameter(index);
}

// What plays: a program chunk may carry a finite value outside 0..1, kept as it came so that the
// chunk reads back byte for byte; the sound and the host both read it held to 0..1.
float Vornalux::getParameter(VstInt32 index) {
    return isValidParam(index) ? static_cast<float>(model->param(static_cast<Param>(index))) : 0.0f;
}

void Vornalux::getParameterName(VstInt32 index, char* text) {
    copyText(text, isValidParam(index) ? paramInfo(index).name : kErrorText, kNameCapacity);
}

void Vornalux::getParameterLabel(VstInt32 index, char* label) {
    copyText(label, index < kNumEnumParams ? "[type]" : "[value]", kShortText);
}

void Vornalux::getParameterDisplay(VstInt32 index, char* text) {
    if (isEnumParam(index)) {
        const std::string_view entry = choiceText(listOf(index), model->readChoice(index));
        std::snprintf(text, kDisplayCapacity, "%.*s", static_cast<int>(entry.size()), entry.data());
    } else if (isValidParam(index)) {
        float2string(getParameter(index), text, static_cast<VstInt32>(kDisplayCapacity));
    } else {
        copyText(text, kErrorText, kShortText);
    }
}

bool Vornalux::canParameterBeAutomated(VstInt32 index) { return isValidParam(index); }

void Vornalux::editorSetParameter(VstInt32 index) {
    if (editor != nullptr) {
        static_cast<VornaluxGui*>(editor)->setParameter(index, getParameter(index));
    }
}

void Vornalux::syncEditor() {
    model->decodeChoices();
    for (VstInt32 i = 0; i < kNumParams; ++i) editorSetParameter(i);
}

// ---- programs ----

VstInt32 Vornalux::getProgram() {
    const int requested = requestedProgram.load();
    return requested != kNoProgramRequest ? requested : model->getCurrentProgram();
}

void Vornalux::setProgram(VstInt32 program) {
    const bool valid = program >= 0 && program < kNumPrograms;
    const Patience allowed = patience();
    if (allowed != Patience::Wait) {
        // With the lock free the program switches at once and its wavetables follow from the
        // worker; while another thread edits (or a switch is already waiting) the worker
        // switches once the lock is free, and re-sends the values either way.
        const int target = valid ? static_cast<int>(program) : kNoProgramRequest;
        if (requestedProgram.load() == kNoProgramRequest &&
            attemptEdit(allowed, [&] { return model->switchProgramIfFree(target); })) {
            syncEditor();
            leaveTableWork();
            return;
        }
        if (valid) requestedProgram.store(static_cast<int>(program));
        resyncRequested.store(true);
        wakeWorker();
        return;
    }
    switchProgram(valid ? static_cast<int>(program) : kNoProgramRequest);
}

void Vornalux::switchProgram(VstInt32 program) {
    if (program >= 0 && program < kNumPrograms && program != model->getCurrentProgram()) {
        model->switchProgram(program);
    }
    syncEditor();
}

void Vornalux::setProgramName(char* name) {
    const Patience allowed = patience();
    if (allowed != Patience::Wait) {
        attemptEdit(allowed, [&] { return model->setProgramNameIfFree(name); });
    } else {
        model->setProgramName(name);
    }
}

void Vornalux::getProgramName(char* name) { model->copyCurrentProgramName(name, kProgramNameSize); }

bool Vornalux::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text) {
    if (index < 0 || index >= kNumPrograms) return false;
    model->copyProgramName(index, text, kProgramNameSize);
    return true;
}

VstInt32 Vornalux::getChunk(void** data, bool isPreset) {
    std::size_t size = 0;
    const Patience allowed = patience();
    if (allowed != Patience::Wait) {
        // 0 while another thread edits.
        const void* chunk = nullptr;
        attemptEdit(allowed,
                    [&] { return (chunk = model->chunkDataIfFree(isPreset, size)) != nullptr; });
        *data = const_cast<void*>(chunk);
    } else {
        *data = const_cast<void*>(model->chunkData(isPreset, size));
    }
    return static_cast<VstInt32>(size);
}

VstInt32 Vornalux::setChunk(void* data, VstInt32 byteSize, bool isPreset) {
    const Patience allowed = patience();
    if (allowed != Patience::Wait) {
        // Refused while another thread edits, rather than waiting for it; a load's wavetables
        // follow from the worker.
        int result = 0;
        if (byteSize <= 0 || !attemptEdit(allowed, [&] {
                result = model->readChunkIfFree(data, static_cast<std::size_t>(byteSize), isPreset);
                return result >= 0;
            })) {
            return 0;
        }
        if (result == 0) return 0;
        syncEditor();
        leaveTableWork();
        return result;
    }
    const int result =
        byteSize > 0 ? model->readChunk(data, static_cast<std::size_t>(byteSize), isPreset) : 0;
    syncEditor();
    return result;
}

void Vornalux::setSampleRate(float rate) {
    // Written as a negated comparison so that NaN, for which every comparison is false, is refused
    // along with zero and negative rates.
    if (!(rate > 0.0f) || !std::isfinite(rate)) return;
    AudioEffectX::setSampleRate(rate);
    model->setSampleRate(rate);
}

void Vornalux::setBlockSize(VstInt32 size) {
    AudioEffectX::setBlockSize(size);
    // The audio thread may be reading the queue while the instance is resumed.
    if (!resumed.load()) notes.reserveForBlock(size);
}

void Vornalux::resume() {
    resumed.store(true);
    wantEvents();
}

void Vornalux::suspend() { resumed.store(false); }

VstIntPtr Vornalux::vendorSpecific(VstInt32 arg1, VstIntPtr arg2, void* /*ptr*/, float floatArg) {
    if (editor != nullptr && arg1 == kWheelTarget && arg2 == kWheelMessage) {
        return editor->onWheel(floatArg) ? 1 : 0;
    }
    return 0;
}

// ---- identity ----

bool Vornalux::getOutputProperties(VstInt32 index, VstPinProperties* properties) {
    if (index < 0 || index >= kNumOutputs) return false;
    std::snprintf(properties->label, sizeof properties->label, "Vornalux %ld",
                  static_cast<long>(index) + 1);
    properties->flags = kVstPinIsActive | kVstPinIsStereo;
    return true;
}

bool Vornalux::getEffectName(char* name) {
    copyText(name, "Vornalux", kVstMaxEffectNameLen);
    return true;
}

bool Vornalux::getVendorString(char* text) {
    copyText(text, "Quendrel", kVstMaxVendorStrLen);
    return true;
}

bool Vornalux::getProductString(char* text) {
    copyText(text, "Vornalux 1.0", kVstMaxProductStrLen);
    return true;
}

VstInt32 Vornalux::getVendorVersion() { return kVendorVersion; }

VstPlugCategory Vornalux::getPlugCategory() { return kPlugCategSynth; }

VstInt32 Vornalux::canDo(char* text) {
    if (std::strcmp(text, "receiveVstEvents") == 0 ||
        std::strcmp(text, "receiveVstMidiEvent") == 0) {
        return 1;
    }
    if (std::strcmp(text, "midiProgramNames") == 0) return -1;
    return 0;
}

// ---- entry ----

AEffect* createVornalux(audioMasterCallback audioMaster) {
    if (audioMaster == nullptr) return nullptr;
    if (audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
    try {
        return (new Vornalux(audioMaster))->getAeffect();
    } catch (...) {
        return nullptr;
    }
}
