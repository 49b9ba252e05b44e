// The text under a knob: a flat light-grey box with dark red centred text, reporting nothing.
#pragma once

#include "platform/toolkit/CParamDisplay.h"

namespace Gui {

class ParamDisplay : public CParamDisplay {
public:
    static constexpr CColor kFontColor{60, 0, 0};
    static constexpr CColor kBackColor{240, 240, 240};

    explicit ParamDisplay(const CRect& size);
};

}  // namespace Gui
