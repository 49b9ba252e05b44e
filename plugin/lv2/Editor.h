// The LV2 editor: the plug-in's own 627 x 612 editor over an instance of the plug-in in the
// editor's process, which mirrors the DSP side. Parameter changes go to the host as port
// writes; the drawn wavetables, routes and name go to the DSP side as a program message, and
// what the DSP side holds comes back on its notify port. Nothing assumes the DSP instance lives
// in the same process. User-interface thread throughout.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <lv2/log/logger.h>
#include <lv2/ui/ui.h>

#include "plugin/lv2/Uris.h"
#include "plugin/lv2/Vst2Instance.h"

namespace Lv2 {

class Editor : public Vst2Instance::Listener {
public:
    // Null (after a message in the host's log) without urid:map or ui:parent, or when the
    // window cannot be made.
    static Editor* create(LV2UI_Write_Function write, LV2UI_Controller controller,
                          LV2UI_Widget* widget, const LV2_Feature* const* features);
    ~Editor() override;

    void portEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                   const void* buffer);
    // Serves the window; 1 once the window is gone.
    int idle();

    void automate(int index, float value) override;

private:
    Editor(const LV2_URID_Map& map, LV2UI_Write_Function write, LV2UI_Controller controller,
           std::unique_ptr<Vst2Instance> plugin);

    void sendMessage(LV2_URID otype, const unsigned char* chunk);
    // The program's bytes that only the editor's drawing changes: name, routes and points.
    static bool sameDrawing(const std::vector<unsigned char>& a,
                            const std::vector<unsigned char>& b);
    std::vector<unsigned char> currentChunk() const;

    Uris uris;
    LV2_URID_Map map;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;
    LV2_Log_Logger logger{};
    std::unique_ptr<Vst2Instance> plugin;
    std::vector<unsigned char> known;  // the program as the DSP side last had it
    bool open = false;
};

}  // namespace Lv2
