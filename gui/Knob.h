// The film-strip knob of a continuous parameter: 60 frames of 25 x 25 pixels, the value 0 at
// the top frame and 1 at the bottom one.
#pragma once

#include "platform/toolkit/CAnimKnob.h"

namespace Gui {

class Knob : public CAnimKnob {
public:
    static constexpr int kFrames = 60;

    // The frame height is the bitmap's width (frames are square).
    Knob(const CRect& size, CControlListener* listener, long tag, CBitmap* strip);
};

}  // namespace Gui
