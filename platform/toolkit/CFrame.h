// The window's contents: a background bitmap and the views added to it, drawn in the order they
// were added (later views lie above earlier ones), into a back buffer that a system window shows.
// A frame without a system window (no parent, or no window system) works the same off-screen.
// The frame never owns its views: destroying it only detaches them.
#pragma once

#include <atomic>
#include <memory>
#include <vector>

#include "platform/toolkit/CView.h"
#include "platform/toolkit/Image.h"

class AEffGUIEditor;
class CDrawContext;
class PlatformWindow;
class PointerInput;

class CFrame : public CView {
public:
    // A frame of the given size inside the host window parent (may be null) for an editor.
    CFrame(const CRect& size, void* parent, AEffGUIEditor* editor);
    ~CFrame() override;

    AEffGUIEditor* getEditor() const { return editor; }
    bool hasSystemWindow() const { return window != nullptr; }

    // ---- views ----
    bool addView(CView* view);
    bool removeView(CView* view);
    bool isChild(const CView* view) const;
    int getNbViews() const { return static_cast<int>(views.size()); }
    CView* getView(int i) const;
    // The topmost view taking the mouse at where, or null.
    CView* viewAt(const CPoint& where) const;

    // ---- drawing (user-interface thread) ----
    // Everything: background and all views.
    void draw(CDrawContext* context) override;
    // Draws the part r again: background, then every view meeting it, and shows it.
    void redrawRect(const CRect& r);
    void redrawAll() { redrawRect(size); }
    // Draws one view now, with whatever lies above it, and shows it.
    void drawView(CView* view);
    // The idle cycle: system events, views that became dirty, and the screen.
    void idle();
    // One turn of the idle cycle from inside a modal mouse loop (no presses are dispatched): it
    // first waits for the window system's next event or a short timeout, so that a loop with a
    // motionless mouse sleeps instead of spinning.
    void doIdleStuff();
    // How long a modal loop's turn waits at most for an event: the pace at which it still sees
    // what brings no event (a modifier key let go outside the window, updates asked by another
    // thread).
    static constexpr int kModalWaitMs = 20;
    // Shows the parts of the back buffer drawn since the last time.
    void flush();

    // ---- input ----
    // A press at where in editor pixels; buttons -1 leaves the view to read them.
    void mouseDown(const CPoint& where, long buttons = -1);
    bool wheel(const CPoint& where, float distance);
    // Nothing is held once a close was asked for, so that every modal loop ends.
    long mouseButtons();
    CPoint cursorScreenPosition();
    bool escapeHeld();
    // No further input will come: a close was asked for, or the mouse source has ended.
    bool inputEnded();
    // Asks the modal loops running in this frame to end and wakes their wait; the frame takes no
    // more presses. Any thread (an editor closed from the host's other thread).
    void requestClose();
    bool closeRequested() const { return closing.load(std::memory_order_acquire); }
    // Screen position of the frame's top-left pixel: the system window's, or the one set here
    // for an off-screen frame.
    CPoint getScreenOrigin() const;
    void setScreenOrigin(const CPoint& origin) { screenOrigin = origin; }

    // The pixels the frame shows; drawing through a context on them marks them for the screen.
    Image& backBuffer() { return buffer; }
    void invalidScreen(const CRect& r) { screenDamage.unite(r); }

private:
    PointerInput* input() const;

    AEffGUIEditor* editor;
    std::vector<CView*> views;  // not owned; drawing order
    Image buffer;
    CRect screenDamage;  // drawn but not yet shown
    CPoint screenOrigin;
    bool fullRedraw = true;
    int modalTurns = 0;  // modal loops' turns under way (nested loops nest them)
    std::atomic<bool> closing{false};
    std::unique_ptr<PlatformWindow> window;
};
