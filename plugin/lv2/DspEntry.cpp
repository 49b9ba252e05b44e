// The DSP module's one exported name: the LV2 descriptor and its C entry points.
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/worker/worker.h>

#include <cstring>

#include "plugin/lv2/Synth.h"

namespace {

// The handle is the Synth pointer that instantiate gave the host, so casting it back to the same
// type is valid.
Lv2::Synth* synth(LV2_Handle handle) { return static_cast<Lv2::Synth*>(handle); }

LV2_Handle instantiate(const LV2_Descriptor*, double rate, const char*,
                       const LV2_Feature* const* features) {
    // A null result from create reaches the host as a failed instantiation.
    return Lv2::Synth::create(rate, features);
}

void connectPort(LV2_Handle h, uint32_t port, void* data) { synth(h)->connect(port, data); }
void activate(LV2_Handle h) { synth(h)->activate(); }
void run(LV2_Handle h, uint32_t frames) { synth(h)->run(frames); }
void deactivate(LV2_Handle h) { synth(h)->deactivate(); }
// The host owns the instance from instantiate until this call; the handle is dead afterwards.
void cleanup(LV2_Handle h) { delete synth(h); }

LV2_State_Status save(LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle,
                      uint32_t, const LV2_Feature* const*) {
    // An exception must not cross the C interface into the host, so it becomes a status code here.
    try {
        return synth(h)->save(store, handle);
    } catch (...) {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

LV2_State_Status restore(LV2_Handle h, LV2_State_Retrieve_Function retrieve,
                         LV2_State_Handle handle, uint32_t, const LV2_Feature* const*) {
    try {
        return synth(h)->restore(retrieve, handle);
    } catch (...) {
        return LV2_STATE_ERR_UNKNOWN;
    }
}

LV2_Worker_Status work(LV2_Handle h, LV2_Worker_Respond_Function respond,
                       LV2_Worker_Respond_Handle handle, uint32_t size, const void* data) {
    try {
        return synth(h)->work(respond, handle, size, data);
    } catch (...) {
        return LV2_WORKER_ERR_UNKNOWN;
    }
}

LV2_Worker_Status workResponse(LV2_Handle h, uint32_t size, const void* data) {
    // Synth::workResponse is noexcept, which is why this needs no try block, unlike work.
    return synth(h)->workResponse(size, data);
}

const void* extensionData(const char* uri) {
    // Static storage keeps both tables valid after the return, since the host calls through the
    // pointers later.
    static const LV2_State_Interface state = {save, restore};
    // The null is the optional end_run callback, so the host has nothing to call at the end of a
    // block.
    static const LV2_Worker_Interface worker = {work, workResponse, nullptr};
    if (std::strcmp(uri, LV2_STATE__interface) == 0) return &state;
    if (std::strcmp(uri, LV2_WORKER__interface) == 0) return &worker;
    return nullptr;
}

const LV2_Descriptor descriptor = {Lv2::kPluginUri, instantiate, connectPort,  activate, run,
                                   deactivate,      cleanup,     extensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(uint32_t index) {
    // Hosts count the index up from 0 until they get null, so index 1 ends the listing after one
    // plug-in.
    return index == 0 ? &descriptor : nullptr;
}
