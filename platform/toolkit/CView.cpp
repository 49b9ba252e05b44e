/*
 * Supplies the default behaviour of a view: it paints its background bitmap, ignores the mouse and
 * wheel, and passes immediate redraws to the frame that shows it.
 */
#include "platform/toolkit/CView.h"

#include "platform/toolkit/CBitmap.h"
#include "platform/toolkit/CDrawContext.h"
#include "platform/toolkit/CFrame.h"

CView::CView(const CRect& size) : size(size), mouseableArea(size) {}

CView::~CView() {
    // Leaves the frame first, so that it does not go on showing a destroyed view.
    if (frame != nullptr) frame->removeView(this);
}

void CView::draw(CDrawContext* context) {
    if (background != nullptr) background->draw(context, size);
    setDirty(false);
}

void CView::mouse(CDrawContext*, CPoint&, long) {}

bool CView::onWheel(CDrawContext*, const CPoint&, float) { return false; }

void CView::update(CDrawContext* context) {
    if (isDirty()) draw(context);
}

void CView::redraw() {
    if (frame != nullptr) frame->drawView(this);
}
