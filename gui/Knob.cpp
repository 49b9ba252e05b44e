/*
 * Sets up the animated knob with square frames; without a strip, the control's own height sets the
 * frame height.
 */
#include "gui/Knob.h"

#include "platform/toolkit/CBitmap.h"

namespace Gui {

Knob::Knob(const CRect& size, CControlListener* listener, long tag, CBitmap* strip)
    : CAnimKnob(size, listener, tag, kFrames, strip != nullptr ? strip->getWidth() : size.height(),
                strip, CPoint(0, 0)) {
    setInverseBitmap(false);
    setInsetValue(0);
}

}  // namespace Gui
