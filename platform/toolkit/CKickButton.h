// A button that is pressed while the left button is held over it and springs back when released.
// Its bitmap holds two frames stacked vertically: released above, pressed below.
#pragma once

#include "platform/toolkit/CControl.h"

class CKickButton : public CControl {
public:
    CKickButton(const CRect& size, CControlListener* listener, long tag, int heightOfOneImage,
                CBitmap* background, const CPoint& offset = CPoint());

    void draw(CDrawContext* context) override;
    // A press of the left button alone: the pressed frame shows while the pointer is over the
    // button, until the button is released; the listener hears of every change. Other presses
    // return at once.
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

    int getHeightOfOneImage() const { return heightOfOneImage; }

private:
    int heightOfOneImage;
    CPoint offset;
};
