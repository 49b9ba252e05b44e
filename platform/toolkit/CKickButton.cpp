/*
 * Follows a press in a loop of its own: the value switches between vmin and vmax as the pointer
 * leaves and enters the button, and draw picks the frame from that value.
 */
#include "platform/toolkit/CKickButton.h"

#include "platform/toolkit/CBitmap.h"
#include "platform/toolkit/CDrawContext.h"
#include "platform/toolkit/PointerInput.h"

CKickButton::CKickButton(const CRect& size, CControlListener* listener, long tag,
                         int heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), heightOfOneImage(heightOfOneImage),
      offset(offset) {}

void CKickButton::draw(CDrawContext* context) {
    // With heightOfOneImage 20 and offset.y 0, a value below 0.5 draws from row 0 of the bitmap
    // and any other from row 20.
    const int frame = getValue() >= 0.5f ? 1 : 0;
    if (background != nullptr) {
        background->draw(context, size, CPoint(offset.x, offset.y + frame * heightOfOneImage));
    }
    setDirty(false);
}

void CKickButton::mouse(CDrawContext* context, CPoint& where, long buttons) {
    if (!getMouseEnabled()) return;
    if (buttons == -1) buttons = context->getMouseButtons();
    // An equality, not a bit test: a left press with shift or a second button held as well is
    // refused.
    if (buttons != kLButton) return;
    auto show = [&](float v) {
        setValue(v);
        if (!isDirty()) return;
        draw(context);
        notifyListener(context);
    };
    show(size.pointInside(where) ? vmax : vmin);
    while ((context->getMouseButtons() & kLButton) != 0) {
        CPoint p;
        context->getMouseLocation(p);
        show(size.pointInside(p) ? vmax : vmin);
        context->doIdleStuff();
    }
    show(vmin);
}
