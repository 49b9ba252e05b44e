/*
 * Fixes the look in the constructor; one colour for back and frame leaves no visible outline.
 */
#include "gui/ParamDisplay.h"

namespace Gui {

ParamDisplay::ParamDisplay(const CRect& size) : CParamDisplay(size, nullptr, k3DOut) {
    setListener(nullptr);
    setTag(0);
    setFont(kNormalFontSmaller);
    setFontColor(kFontColor);
    setBackColor(kBackColor);
    setFrameColor(kBackColor);
    setHoriAlign(kCenterText);
}

}  // namespace Gui
