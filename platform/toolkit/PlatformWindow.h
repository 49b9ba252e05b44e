// A system window that shows a frame inside the host's window: it presents the frame's pixels,
// reports the mouse and hands presses to the frame. Each system supplies one; a build without
// a window system has none, and its frames stay off-screen.
#pragma once

#include <memory>

#include "platform/toolkit/Geometry.h"
#include "platform/toolkit/Image.h"
#include "platform/toolkit/PointerInput.h"

class CFrame;

class PlatformWindow : public PointerInput {
public:
    // Top-left corner of the window's drawing area in screen pixels.
    virtual CPoint screenOrigin() = 0;
    // Puts the part area of the frame's pixels on the screen.
    virtual void present(const Image& pixels, const CRect& area) = 0;
    // Handles the system's waiting events: exposures are redrawn; presses and wheel turns go to
    // the frame only when dispatchInput (never from inside a modal loop).
    virtual void pumpEvents(bool dispatchInput) = 0;
    // Blocks until the system has something for the window (a move, a release, a paint), wake
    // is called, or timeoutMs pass; a modal loop waits here between its turns instead of
    // spinning. User-interface thread.
    virtual void waitForEvents(int timeoutMs) = 0;
    // Ends the current or the next waitForEvents at once. Any thread.
    virtual void wake() = 0;
};

// A child window of parent (an HWND or an X11 Window id) of the frame's size showing the frame,
// or null when the window system cannot be reached. User-interface thread.
std::unique_ptr<PlatformWindow> createPlatformWindow(CFrame& frame, void* parent);
