/*
 * Keeps a back buffer in step with a list of views and passes presses and wheel turns to the
 * topmost view under the pointer. Drawing goes through a CDrawContext on the buffer, collects in
 * screenDamage, and reaches the system window when flush runs. Idle turns pump events and then
 * repaint either everything or the dirty views. A modal loop started inside a view's mouse call
 * drives the same cycle through doIdleStuff and reads buttons and position from the frame, which
 * prefers an installed pointer source over the window.
 */
#include "platform/toolkit/CFrame.h"

#include <algorithm>

#include "platform/toolkit/AEffGUIEditor.h"
#include "platform/toolkit/CBitmap.h"
#include "platform/toolkit/CDrawContext.h"
#include "platform/toolkit/PlatformWindow.h"

CFrame::CFrame(const CRect& size, void* parent, AEffGUIEditor* editor)
    : CView(size), editor(editor), buffer(size.width(), size.height()) {
    if (parent != nullptr) window = createPlatformWindow(*this, parent);
}

CFrame::~CFrame() {
    for (CView* v : views) v->removed();
    views.clear();
}

bool CFrame::addView(CView* view) {
    if (view == nullptr || isChild(view) || view->isAttached()) return false;
    views.push_back(view);
    view->attached(this);
    fullRedraw = true;
    return true;
}

bool CFrame::removeView(CView* view) {
    const auto it = std::find(views.begin(), views.end(), view);
    if (it == views.end()) return false;
    // Leaves the old pixels in the buffer: the caller redraws the uncovered area, as
    // COptionMenu::mouse does after closing its list.
    views.erase(it);
    view->removed();
    return true;
}

bool CFrame::isChild(const CView* view) const {
    return std::find(views.begin(), views.end(), view) != views.end();
}

CView* CFrame::getView(int i) const {
    return (i >= 0 && i < getNbViews()) ? views[static_cast<std::size_t>(i)] : nullptr;
}

CView* CFrame::viewAt(const CPoint& where) const {
    // Walks backwards because the last view added is drawn on top and so takes the mouse first.
    for (auto it = views.rbegin(); it != views.rend(); ++it) {
        if ((*it)->getMouseEnabled() && (*it)->getMouseableArea().pointInside(where)) return *it;
    }
    return nullptr;
}

void CFrame::draw(CDrawContext* context) {
    if (background != nullptr) background->draw(context, size);
    for (CView* v : views) v->draw(context);
    setDirty(false);
}

void CFrame::redrawRect(const CRect& r) {
    CDrawContext context(this, &buffer);
    context.setClipRect(r);
    if (background != nullptr) background->draw(&context, size);
    for (CView* v : views) {
        if (v->getViewSize().intersects(context.getClipRect())) v->draw(&context);
    }
    flush();
}

void CFrame::drawView(CView* view) {
    if (view != nullptr && isChild(view)) redrawRect(view->getViewSize());
}

void CFrame::idle() {
    // Inside a modal loop's turn the loop reads the mouse itself: presses wait for it.
    if (window) window->pumpEvents(modalTurns == 0);
    if (fullRedraw) {
        fullRedraw = false;
        redrawAll();
        // redrawAll has already drawn every view and flushed, so the dirty scan would have nothing
        // to add.
        return;
    }
    // Each dirty view is drawn with its surroundings, so that views above it stay above it.
    for (std::size_t i = 0; i < views.size(); ++i) {
        if (views[i]->isDirty()) redrawRect(views[i]->getViewSize());
    }
    flush();
}

void CFrame::doIdleStuff() {
    // Counts the turn for exactly this scope, whichever way it is left. A counter instead of a
    // flag keeps an outer loop's turn marked when a nested one ends, so idle still holds presses
    // back.
    struct Turn {
        explicit Turn(int& depth) : depth(depth) { ++depth; }
        ~Turn() { --depth; }
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        int& depth;
    } turn(modalTurns);
    PointerInput* in = input();
    if (in != nullptr) in->tick();
    // A scripted mouse changes with the turns, not with the system's events: no waiting then.
    if (window && in == window.get() && !closeRequested()) window->waitForEvents(kModalWaitMs);
    if (window) window->pumpEvents(false);
    if (editor != nullptr) {
        editor->doIdleStuff();
    } else {
        idle();
    }
}

void CFrame::flush() {
    if (screenDamage.isEmpty()) return;
    if (window) window->present(buffer, screenDamage);
    // Damage is dropped even without a window; otherwise an off-screen frame would gather it
    // forever.
    screenDamage = CRect();
}

void CFrame::mouseDown(const CPoint& where, long buttons) {
    if (closeRequested()) return;
    CView* target = viewAt(where);
    if (target == nullptr) return;
    CDrawContext context(this, &buffer);
    // The view gets a copy, since mouse takes its point by non-const reference and may change it.
    CPoint at = where;
    target->mouse(&context, at, buttons);
    flush();
}

bool CFrame::wheel(const CPoint& where, float distance) {
    CView* target = viewAt(where);
    if (target == nullptr) return false;
    CDrawContext context(this, &buffer);
    const bool used = target->onWheel(&context, where, distance);
    flush();
    return used;
}

PointerInput* CFrame::input() const {
    if (PointerInput* installed = installedPointerInput()) return installed;
    return window.get();
}

long CFrame::mouseButtons() {
    PointerInput* in = input();
    return in != nullptr && !closeRequested() ? in->buttons() : 0;
}

bool CFrame::escapeHeld() {
    PointerInput* in = input();
    return in != nullptr && in->escapeHeld();
}

bool CFrame::inputEnded() {
    PointerInput* in = input();
    // Having no source at all counts as ended, so a modal loop in an off-screen frame gives up
    // instead of waiting for input.
    return closeRequested() || in == nullptr || !in->alive();
}

void CFrame::requestClose() {
    // Set before the wake, so that a loop roused by it already finds the flag.
    closing.store(true, std::memory_order_release);
    if (window) window->wake();
}

CPoint CFrame::cursorScreenPosition() {
    PointerInput* in = input();
    return in != nullptr ? in->screenPosition() : getScreenOrigin();
}

CPoint CFrame::getScreenOrigin() const { return window ? window->screenOrigin() : screenOrigin; }
