// The base of everything a frame shows: a rectangle that draws itself and takes the mouse.
// A view lives apart from any frame; a frame only shows the views added to it.
#pragma once

#include <atomic>

#include "platform/toolkit/Geometry.h"

class CBitmap;
class CDrawContext;
class CFrame;

class CView {
public:
    explicit CView(const CRect& size);
    virtual ~CView();
    CView(const CView&) = delete;
    CView& operator=(const CView&) = delete;

    // Draws the view into the context (the base draws its background bitmap) and marks it clean.
    virtual void draw(CDrawContext* context);
    // A press at where (editor pixels); buttons -1 means "read them from the context".
    virtual void mouse(CDrawContext* context, CPoint& where, long buttons = -1);
    // The mouse wheel over the view; true when used.
    virtual bool onWheel(CDrawContext* context, const CPoint& where, float distance);
    // Draws the view into the context now if it is dirty.
    virtual void update(CDrawContext* context);

    // Dirty views are drawn again at the frame's next idle. Any thread.
    virtual bool isDirty() const { return dirty.load(std::memory_order_relaxed); }
    virtual void setDirty(bool state = true) { dirty.store(state, std::memory_order_relaxed); }

    const CRect& getViewSize() const { return size; }
    void setViewSize(const CRect& r) { size = r; }
    const CRect& getMouseableArea() const { return mouseableArea; }
    void setMouseableArea(const CRect& r) { mouseableArea = r; }
    bool getMouseEnabled() const { return mouseEnabled; }
    void setMouseEnabled(bool state) { mouseEnabled = state; }
    CBitmap* getBackground() const { return background; }
    void setBackground(CBitmap* bitmap) { background = bitmap; }

    // The frame showing the view, or null when it is shown nowhere.
    CFrame* getFrame() const { return frame; }
    bool isAttached() const { return frame != nullptr; }
    // Draws the view at once through its frame, if it has one. User-interface thread.
    void redraw();

    // Called by a frame when it starts or stops showing the view.
    void attached(CFrame* parent) { frame = parent; }
    void removed() { frame = nullptr; }

protected:
    CRect size;
    CRect mouseableArea;
    CBitmap* background = nullptr;  // not owned
    CFrame* frame = nullptr;
    bool mouseEnabled = true;
    std::atomic<bool> dirty{true};
};
