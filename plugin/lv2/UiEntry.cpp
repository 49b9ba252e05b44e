// The editor module's one exported name: the LV2 UI descriptor and its entry points.
#include <lv2/ui/ui.h>

#include <cstring>

#include "plugin/lv2/Editor.h"
#include "plugin/lv2/Ports.h"

namespace {

Lv2::Editor* editor(LV2UI_Handle handle) { return static_cast<Lv2::Editor*>(handle); }

LV2UI_Handle instantiate(const LV2UI_Descriptor*, const char* pluginUri, const char*,
                         LV2UI_Write_Function write, LV2UI_Controller controller,
                         LV2UI_Widget* widget, const LV2_Feature* const* features) {
    // LV2 hosts take a null handle as a failed start, so a UI opened for another plug-in's URI
    // ends here. The null test comes first because strcmp may not be given a null pointer.
    if (pluginUri == nullptr || std::strcmp(pluginUri, Lv2::kPluginUri) != 0) return nullptr;
    return Lv2::Editor::create(write, controller, widget, features);
}

void cleanup(LV2UI_Handle h) { delete editor(h); }

void portEvent(LV2UI_Handle h, uint32_t port, uint32_t size, uint32_t format, const void* buffer) {
    // No exception may cross the C interface into the host, so an event that throws is dropped and
    // the editor stays open.
    try {
        editor(h)->portEvent(port, size, format, buffer);
    } catch (...) {
    }
}

int idle(LV2UI_Handle h) {
    try {
        return editor(h)->idle();
    } catch (...) {
        // To an LV2 host a non-zero result means that the UI has closed, so an exception here ends
        // the idle calls.
        return 1;
    }
}

const void* extensionData(const char* uri) {
    // Static, because the host keeps using the returned pointer after this call.
    static const LV2UI_Idle_Interface idleInterface = {idle};
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0) return &idleInterface;
    return nullptr;
}

const LV2UI_Descriptor descriptor = {Lv2::kUiUri, instantiate, cleanup, portEvent, extensionData};

}  // namespace

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(uint32_t index) {
    // Hosts count the index up from 0 until they get null.
    return index == 0 ? &descriptor : nullptr;
}
