// A plug-in's editor open in a window of the host's own, with the plug-in kept running: each
// service call handles the window's events, gives the editor its idle call, follows a changed
// editor size and processes silent blocks for the time that passed. User-interface thread.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

#include "host/core/Plugin.h"
#include "host/editor/EditorWindow.h"

namespace Host {

class EditorSession {
public:
    static constexpr int kIdleIntervalMs = 25;  // effEditIdle about 40 times a second
    static constexpr int kFallbackWidth = 320;  // window size while the editor tells none
    static constexpr int kFallbackHeight = 240;
    static constexpr double kSampleRate = 44100.0;
    static constexpr VstInt32 kBlockFrames = 512;
    static constexpr int kMaxBlocksPerService = 16;  // catch up at most this much after a stall

    // Selects the program (UsageError when out of range), starts the plug-in, opens its editor
    // in a new window on displayName (null: DISPLAY) and shows it. HostError when the plug-in has
    // no editor, refuses to open it or the display cannot be reached.
    EditorSession(Plugin& plugin, const char* displayName, std::optional<int> program);
    // Closes the editor (effEditClose) while its parent window still exists, then the window.
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    // One turn of the loop, waiting up to the next idle time for events. False once the window
    // was closed.
    bool service();
    EditorWindow& window() { return *editorWindow; }

private:
    struct Size {
        int width;
        int height;
    };
    std::optional<Size> editorSize();
    // The editor's request for a window of width x height (audioMasterSizeWindow).
    bool sizeWindow(int width, int height);
    void processSilence();

    Plugin& hostedPlugin;
    std::unique_ptr<EditorWindow> editorWindow;
    bool editorOpen = false;
    std::optional<Size> lastEditorSize;       // editor rectangle at the last look
    std::vector<std::vector<float>> inputs;   // silent input channels
    std::vector<std::vector<float>> outputs;  // discarded output channels
    std::vector<float*> inputPointers;
    std::vector<float*> outputPointers;
    std::chrono::steady_clock::time_point lastIdle;
    std::chrono::steady_clock::time_point started;
    std::int64_t framesProcessed = 0;  // transport position
};

}  // namespace Host
