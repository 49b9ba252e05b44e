// A picture that a left click on the click area shows above everything in its own area, and the
// next left click on the picture hides again.
#pragma once

#include "platform/toolkit/CControl.h"

class CSplashScreen : public CControl {
public:
    CSplashScreen(const CRect& clickArea, CControlListener* listener, long tag, CBitmap* background,
                  const CRect& toDisplay, const CPoint& offset = CPoint());

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

    bool isShown() const { return getValue() >= 0.5f; }
    const CRect& getDisplayArea() const { return toDisplay; }
    const CRect& getClickArea() const { return clickArea; }

private:
    CRect clickArea;
    CRect toDisplay;
    CPoint offset;
};
