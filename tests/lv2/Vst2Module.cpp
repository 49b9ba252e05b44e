/*
 * Loads the plug-in library once per process and drives one instance through its C dispatcher, as
 * a host would. Construction opens the effect, sets rate and block size and then switches it on;
 * destruction goes the opposite way. If loading fails the instance stays empty, so callers check
 * valid() before anything else, since the other calls go straight through the effect pointer.
 */
#include "Vst2Module.h"

#include <dlfcn.h>

#include <cstddef>
#include <memory>

namespace {

using Entry = AEffect* (*)(audioMasterCallback);

VstIntPtr VST_CALL answerVersion(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

Entry entry() {
    // Kept loaded for the life of the test process, as most hosts do.
    static void* handle = dlopen(VORNALUX_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    return handle != nullptr ? reinterpret_cast<Entry>(dlsym(handle, "VSTPluginMain")) : nullptr;
}

}  // namespace

Vst2Module::Vst2Module(double rate, int blockSize) {
    const Entry main = entry();
    if (main == nullptr) return;
    effect_ = main(&answerVersion);
    if (effect_ == nullptr) return;
    dispatch(effOpen);
    dispatch(effSetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
    dispatch(effSetBlockSize, 0, blockSize);
    dispatch(effMainsChanged, 0, 1);
}

Vst2Module::~Vst2Module() {
    if (effect_ == nullptr) return;
    dispatch(effMainsChanged, 0, 0);
    dispatch(effClose);
}

// Index 1 asks for the current program rather than the bank. The bytes are copied because the
// buffer belongs to the plug-in.
std::vector<unsigned char> Vst2Module::programChunk() const {
    void* data = nullptr;
    const VstIntPtr size = dispatch(effGetChunk, 1, 0, &data);
    const auto* b = static_cast<const unsigned char*>(data);
    return size > 0 ? std::vector<unsigned char>(b, b + size) : std::vector<unsigned char>{};
}

bool Vst2Module::setProgramChunk(const std::vector<unsigned char>& chunk) const {
    return dispatch(effSetChunk, 1, static_cast<VstIntPtr>(chunk.size()),
                    const_cast<unsigned char*>(chunk.data())) != 0;
}

void Vst2Module::run(int frames, const std::vector<MidiEvent>& events, std::vector<float>& left,
                     std::vector<float>& right) const {
    // Sized once up front, because the event list keeps pointers into this vector and growing it
    // would leave them dangling.
    std::vector<VstMidiEvent> midi(events.size());
    // NOLINTNEXTLINE(bugprone-sizeof-expression): room for the list's event pointers
    const std::size_t bytes = offsetof(VstEvents, events) + sizeof(VstEvent*) * (events.size() + 2);
    // Rounds up to whole 8-byte words, so 57 bytes take 8 words. The element type also provides
    // the alignment that the pointers need.
    std::vector<std::uint64_t> storage((bytes + 7) / 8);
    auto* list = reinterpret_cast<VstEvents*>(storage.data());
    list->numEvents = static_cast<VstInt32>(events.size());
    VstEvent** pointers = list->events;
    for (std::size_t i = 0; i < events.size(); ++i) {
        midi[i] = VstMidiEvent{};
        midi[i].type = kVstMidiType;
        midi[i].byteSize = sizeof(VstMidiEvent);
        midi[i].deltaFrames = static_cast<VstInt32>(events[i].frame);
        midi[i].midiData[0] = static_cast<char>(events[i].status);
        midi[i].midiData[1] = static_cast<char>(events[i].data1);
        midi[i].midiData[2] = static_cast<char>(events[i].data2);
        pointers[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    }
    // Events go in before the audio call, as their frame offsets count from the start of the block
    // about to be rendered.
    dispatch(effProcessEvents, 0, 0, list);
    std::vector<float> l(static_cast<std::size_t>(frames)), r(static_cast<std::size_t>(frames));
    float* outputs[2] = {l.data(), r.data()};
    effect_->processReplacing(effect_, nullptr, outputs, frames);
    left.insert(left.end(), l.begin(), l.end());
    right.insert(right.end(), r.begin(), r.end());
}
