/*
 * Keeps the value atomically and marks the view dirty only on a change. setValue stores what it is
 * given; limits apply when bounceValue is called.
 */
#include "platform/toolkit/CControl.h"

CControl::CControl(const CRect& size, CControlListener* listener, long tag, CBitmap* background)
    : CView(size), listener(listener), tag(tag) {
    setBackground(background);
}

void CControl::setValue(float v) {
    if (value.exchange(v, std::memory_order_relaxed) != v) setDirty();
}

// NaN, which never equals itself, goes to the minimum.
void CControl::bounceValue() {
    const float v = getValue();
    if (v > vmax) {
        setValue(vmax);
    } else if (v < vmin || !(v == v)) {
        setValue(vmin);
    }
}

void CControl::notifyListener(CDrawContext* context) {
    if (listener != nullptr) listener->valueChanged(context, this);
}
