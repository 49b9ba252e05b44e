/*
 * Switches a picture on and off with left clicks, keeping the shown state in the control's value.
 * An accepted click flips the value, moves the view and its mouse area to match, repaints and then
 * tells the listener.
 */
#include "platform/toolkit/CSplashScreen.h"

#include "platform/toolkit/CBitmap.h"
#include "platform/toolkit/CDrawContext.h"
#include "platform/toolkit/CFrame.h"
#include "platform/toolkit/PointerInput.h"

CSplashScreen::CSplashScreen(const CRect& clickArea, CControlListener* listener, long tag,
                             CBitmap* background, const CRect& toDisplay, const CPoint& offset)
    : CControl(clickArea, listener, tag, background), clickArea(clickArea), toDisplay(toDisplay),
      offset(offset) {}

void CSplashScreen::draw(CDrawContext* context) {
    if (isShown() && background != nullptr) background->draw(context, toDisplay, offset);
    setDirty(false);
}

void CSplashScreen::mouse(CDrawContext* context, CPoint&, long buttons) {
    if (!getMouseEnabled()) return;
    if (buttons == -1) buttons = context->getMouseButtons();
    if ((buttons & kLButton) == 0) return;
    const bool show = !isShown();
    setValue(show ? 1.0f : 0.0f);
    // While shown, the view is the picture: it covers and takes the mouse over the whole area.
    const CRect now = show ? toDisplay : clickArea;
    setViewSize(now);
    setMouseableArea(now);
    // The picture's area is repainted in both directions, because hiding must bring back what lay
    // under it.
    if (frame != nullptr) frame->redrawRect(toDisplay);
    notifyListener(context);
}
