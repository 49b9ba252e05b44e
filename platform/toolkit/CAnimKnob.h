// A knob drawn from a film strip: the value picks one of subPixmaps frames stacked vertically in
// the background bitmap, the first frame for the minimum and the last for the maximum.
#pragma once

#include "platform/toolkit/CKnob.h"

class CAnimKnob : public CKnob {
public:
    CAnimKnob(const CRect& size, CControlListener* listener, long tag, int subPixmaps,
              int heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint());

    void draw(CDrawContext* context) override;

    void setInverseBitmap(bool state) { inverseBitmap = state; }
    int getSubPixmaps() const { return subPixmaps; }
    int getHeightOfOneImage() const { return heightOfOneImage; }
    // The frame the current value shows (nearest).
    int frameIndex() const;

private:
    int subPixmaps;
    int heightOfOneImage;
    bool inverseBitmap = false;
};
