// A rotary control: vertical mouse movement (linear mode) or the angle around its centre
// (circular modes) sets the value; a handle line or bitmap shows it.
#pragma once

#include "platform/toolkit/CColor.h"
#include "platform/toolkit/CControl.h"

// The toolkit-wide knob mode.
enum CKnobMode : int { kCircularMode = 0, kRelativCircularMode = 1, kLinearMode = 2 };
void setGlobalKnobMode(int mode);
int globalKnobMode();

class CKnob : public CControl {
public:
    CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
          CBitmap* handle, const CPoint& offset = CPoint());

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;
    bool onWheel(CDrawContext* context, const CPoint& where, float distance) override;

    void setInsetValue(int inset) { insetValue = inset; }
    int getInsetValue() const { return insetValue; }
    void setColorHandle(CColor c) { colorHandle = c; }
    // Change of value for one wheel notch.
    void setWheelInc(float inc) { wheelInc = inc; }

    // Pixels of vertical travel across the whole range in linear mode; shift makes it finer.
    static constexpr int kLinearRange = 200;
    static constexpr int kFineFactor = 10;

protected:
    // The value for a pointer position in the circular modes.
    float valueFromAngle(const CPoint& where) const;
    void drawHandle(CDrawContext* context);

    CBitmap* handle;  // not owned; may be null
    CPoint offset;
    int insetValue = 3;
    CColor colorHandle = kWhiteCColor;
    float wheelInc = 0.1f;
};
