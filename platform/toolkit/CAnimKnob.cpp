/*
 * Scales the value to 0..1, rounds it to a frame number and draws the background from that frame's
 * vertical offset. The dirty mark is cleared even without a bitmap.
 */
#include "platform/toolkit/CAnimKnob.h"

#include <algorithm>
#include <cmath>

#include "platform/toolkit/CBitmap.h"

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, long tag, int subPixmaps,
                     int heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset), subPixmaps(std::max(subPixmaps, 1)),
      heightOfOneImage(heightOfOneImage) {}

int CAnimKnob::frameIndex() const {
    const float range = vmax - vmin;
    float v = range != 0.0f ? (getValue() - vmin) / range : 0.0f;
    // Written as a negation so that NaN also lands on the first frame.
    if (!(v >= 0.0f)) v = 0.0f;
    v = std::min(v, 1.0f);
    // With five frames, v = 0.5 gives 0.5 * 4 = frame 2.
    const int frame = static_cast<int>(std::lround(v * static_cast<float>(subPixmaps - 1)));
    return inverseBitmap ? subPixmaps - 1 - frame : frame;
}

void CAnimKnob::draw(CDrawContext* context) {
    if (background != nullptr) {
        background->draw(context, size,
                         CPoint(offset.x, offset.y + frameIndex() * heightOfOneImage));
    }
    setDirty(false);
}
