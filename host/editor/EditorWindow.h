// A top-level X11 window that holds a plug-in's editor: the plug-in makes its own window inside
// it (effEditOpen gets this window's id). Knows when the user closes it and reads its pixels back.
// User-interface thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct _XDisplay;  // NOLINT(bugprone-reserved-identifier): Xlib's name behind Display

namespace Host {

// The pixels of a window, row by row, each word 0x00RRGGBB.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;
};

class EditorWindow {
public:
    static constexpr int kMaxSide = 8192;  // a larger editor rectangle is a broken answer

    // Connects to the display (null: the one DISPLAY names) and makes an unmapped window of
    // width x height. Throws HostError when the display cannot be reached.
    EditorWindow(const char* displayName, int width, int height, const std::string& title);
    ~EditorWindow();
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // The window id as effEditOpen takes it.
    void* handle() const;
    int width() const { return windowWidth; }
    int height() const { return windowHeight; }

    // Shows the window and waits until the server has mapped it.
    void show();
    // Gives the window a new fixed size (audioMasterSizeWindow, or a changed editor rectangle).
    void resize(int width, int height);
    // Handles the waiting events, waiting at most timeoutMs for the first one. Returns false once
    // the window was closed (WM_DELETE_WINDOW) or destroyed.
    bool pump(int timeoutMs);
    bool open() const { return !closed && !destroyed; }
    // What the screen shows inside the window, the plug-in's windows included.
    WindowPixels capture();

private:
    void setFixedSize();

    _XDisplay* display = nullptr;
    unsigned long xWindow = 0;
    unsigned long deleteAtom = 0;  // WM_DELETE_WINDOW
    int windowWidth;
    int windowHeight;
    bool closed = false;     // the window manager asked us to close
    bool destroyed = false;  // someone else destroyed the window
};

}  // namespace Host
