/*
 * Drives one plug-in instance through its C record: the constructor creates it, dispatch and
 * render call its function pointers, and the destructor sends effClose. Calls coming back from the
 * plug-in find their host through the record's user field, or through a thread-local pointer while
 * creation is still running. createWithVersion goes around the class and returns a bare instance
 * that the caller has to close.
 */
#include "PluginHost.h"

#include <cstring>

#include "plugin/Vornalux.h"

namespace {
thread_local PluginHost* creating = nullptr;
thread_local VstIntPtr bareVersion = 0;

VstIntPtr VST_CALL bareCallback(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? bareVersion : 0;
}
}  // namespace

PluginHost::PluginHost(VstIntPtr versionAnswer) : versionAnswer(versionAnswer) {
    // The plug-in calls back before user can be set, so the host is published here for the length
    // of the creation call.
    creating = this;
    effect_ = createVornalux(&PluginHost::callback);
    creating = nullptr;
    if (effect_ != nullptr) effect_->user = this;
}

PluginHost::~PluginHost() {
    if (effect_ != nullptr) dispatch(effClose);
}

VstIntPtr VST_CALL PluginHost::callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                        VstIntPtr value, void*, float opt) {
    PluginHost* host = (effect != nullptr && effect->user != nullptr)
                           ? static_cast<PluginHost*>(effect->user)
                           : creating;
    if (host == nullptr) return 0;
    // Answered before the push_back below, which has no lock and would race when another thread
    // asks.
    if (opcode == audioMasterGetCurrentProcessLevel) return host->processLevel.load();
    host->calls.push_back({opcode, index, value, opt});
    return opcode == audioMasterVersion ? host->versionAnswer : 0;
}

VstIntPtr PluginHost::dispatch(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt) const {
    return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
}

std::string PluginHost::text(VstInt32 opcode, VstInt32 index, VstIntPtr value) const {
    char buffer[256];
    // If the plug-in writes nothing, the result is 255 letters U instead of a string that looks
    // empty.
    std::memset(buffer, 0x55, sizeof buffer);
    buffer[sizeof buffer - 1] = '\0';
    dispatch(opcode, index, value, buffer);
    return buffer;
}

void PluginHost::render(const std::vector<Midi>& events, int frames, std::vector<float>& left,
                        std::vector<float>& right, bool replacing) const {
    // Sized once up front, since the list keeps pointers into it until the dispatch returns.
    std::vector<VstMidiEvent> midi(events.size());
    // NOLINTNEXTLINE(bugprone-sizeof-expression): room for the list's event pointers
    std::vector<char> listBytes(sizeof(VstEvents) + events.size() * sizeof(VstEvent*));
    auto* list = reinterpret_cast<VstEvents*>(listBytes.data());
    list->numEvents = static_cast<VstInt32>(events.size());
    VstEvent** pointers = list->events;  // numEvents of them, past the declared two
    for (std::size_t i = 0; i < events.size(); ++i) {
        midi[i] = VstMidiEvent{};
        midi[i].type = kVstMidiType;
        midi[i].byteSize = sizeof(VstMidiEvent);
        midi[i].deltaFrames = events[i].offset;
        midi[i].midiData[0] = static_cast<char>(events[i].status);
        midi[i].midiData[1] = static_cast<char>(events[i].data1);
        midi[i].midiData[2] = static_cast<char>(events[i].data2);
        pointers[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    }
    if (!events.empty()) dispatch(effProcessEvents, 0, 0, list);
    // The 7.0 fill exposes frames left unwritten or merely added to.
    left.assign(static_cast<std::size_t>(frames), 7.0f);
    right.assign(static_cast<std::size_t>(frames), 7.0f);
    float* outputs[2] = {left.data(), right.data()};
    if (replacing) {
        effect_->processReplacing(effect_, nullptr, outputs, frames);
    } else {
        effect_->process(effect_, nullptr, outputs, frames);
    }
}

AEffect* createWithVersion(VstIntPtr versionAnswer) {
    // Must be set before creation, which asks for it through bareCallback.
    bareVersion = versionAnswer;
    return createVornalux(&bareCallback);
}
