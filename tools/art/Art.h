// The editor's pictures, drawn at their fixed sizes. Positions match the editor's layout.
#pragma once

#include "tools/art/Canvas.h"

namespace Art {

// Colours shared by the pictures.
inline constexpr CColor kPanel{208, 209, 212};
inline constexpr CColor kBox{196, 198, 203};
inline constexpr CColor kBoxEdge{140, 143, 152};
inline constexpr CColor kBoxLight{226, 228, 232};
inline constexpr CColor kCaption{34, 38, 64};
inline constexpr CColor kSmallCaption{56, 60, 76};
inline constexpr CColor kField{232, 231, 231};
inline constexpr CColor kFieldEdge{150, 150, 156};
inline constexpr CColor kArrow{40, 44, 70};
inline constexpr CColor kAccent{100, 122, 155};
inline constexpr CColor kLogo{58, 68, 96};

inline constexpr int kKnobSize = 25;
inline constexpr int kKnobFrames = 60;
inline constexpr int kMenuHeight = 14;
inline constexpr int kButtonSize = 19;

Image panel();                 // 100: 627 x 612
Image wavetableBackground();   // 101: 616 x 187
Image modBox();                // 102: 148 x 149
Image menuStrip(int width);    // 103..108: width x 14
Image knobStrip();             // 109: 25 x 1500
Image help();                  // 110: 514 x 386
Image toolButton(int action);  // 111..122: 19 x 38

}  // namespace Art
