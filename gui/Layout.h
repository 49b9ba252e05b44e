// Where the editor's controls sit, in editor pixels (left, top, right, bottom; right and bottom
// exclusive), and the bitmaps they draw from.
#pragma once

#include <array>

#include "model/Parameters.h"
#include "platform/toolkit/Geometry.h"

namespace Gui::Layout {

inline constexpr int kEditorWidth = 627;
inline constexpr int kEditorHeight = 612;

// Bitmap resources.
enum Bitmap : int {
    kPanelBitmap = 100,
    kWavetableBitmap = 101,
    kModBoxBitmap = 102,
    kOscMenuBitmap = 103,
    kVelocityMenuBitmap = 104,
    kFilterMenuBitmap = 105,
    kLfoMenuBitmap = 106,
    kInterpolationMenuBitmap = 107,
    kViewMenuBitmap = 108,
    kKnobBitmap = 109,
    kHelpBitmap = 110,
    kFirstButtonBitmap = 111,
};
inline constexpr int kFirstBitmap = 100;
inline constexpr int kNumBitmaps = 23;

struct MenuPlace {
    CRect rect;
    int bitmap;
};

// Menus of parameters 0..15.
inline constexpr std::array<MenuPlace, kNumEnumParams> kMenus = {{
    {{55, 220, 150, 234}, kOscMenuBitmap},
    {{55, 300, 150, 314}, kOscMenuBitmap},
    {{55, 380, 150, 394}, kOscMenuBitmap},
    {{357, 220, 460, 234}, kFilterMenuBitmap},
    {{475, 220, 578, 234}, kFilterMenuBitmap},
    {{242, 220, 328, 234}, kVelocityMenuBitmap},
    {{242, 300, 328, 314}, kVelocityMenuBitmap},
    {{242, 380, 328, 394}, kVelocityMenuBitmap},
    {{357, 300, 407, 314}, kLfoMenuBitmap},
    {{474, 300, 524, 314}, kLfoMenuBitmap},
    {{408, 300, 458, 314}, kLfoMenuBitmap},
    {{525, 300, 575, 314}, kLfoMenuBitmap},
    {{357, 380, 460, 394}, kFilterMenuBitmap},
    {{474, 380, 577, 394}, kFilterMenuBitmap},
    {{593, 6, 620, 20}, kViewMenuBitmap},
    {{445, 6, 554, 20}, kInterpolationMenuBitmap},
}};

// Top-left corners of the knobs of parameters 16..51 (index parameter - 16).
inline constexpr int kFirstKnobParam = kNumEnumParams;
inline constexpr int kNumKnobs = kNumParams - kNumEnumParams;
inline constexpr std::array<CPoint, kNumKnobs> kKnobCorners = {{
    {10, 240},  {10, 320},  {10, 400},                           // 16..18 oscillator volumes
    {47, 240},  {47, 320},  {47, 400},                           // 19..21 pans
    {84, 240},  {84, 320},  {84, 400},                           // 22..24 pitches
    {121, 240}, {121, 320}, {121, 400},                          // 25..27 detunes
    {394, 240}, {512, 240},                                      // 28, 29 cutoffs
    {431, 240}, {549, 240},                                      // 30, 31 resonances
    {165, 240}, {202, 240}, {239, 240}, {276, 240}, {313, 240},  // 32..36 Vol-EG
    {165, 320}, {165, 400}, {202, 320}, {202, 400}, {239, 320},  // 37..41 EG1/EG2
    {239, 400}, {276, 320}, {276, 400}, {313, 320}, {313, 400},  // 42..46
    {413, 320}, {530, 320},                                      // 47, 48 LFO speeds
    {413, 400}, {530, 400},                                      // 49, 50 master-LFO speeds
    {591, 400},                                                  // 51 master volume
}};
inline constexpr int kKnobSide = 25;  // the knob strip's width

constexpr CRect knobRect(const CPoint& p) { return {p.x, p.y, p.x + kKnobSide, p.y + kKnobSide}; }
constexpr CRect displayRect(const CPoint& p) { return {p.x - 1, p.y + 35, p.x + 29, p.y + 49}; }

// Toolbar buttons 0..11.
inline constexpr std::array<int, 12> kButtonLefts = {105, 123, 146, 164, 187, 205,
                                                     223, 241, 259, 277, 300, 318};
inline constexpr int kButtonTop = 3;
inline constexpr int kButtonSide = 19;
constexpr CRect buttonRect(int i) {
    return {kButtonLefts[static_cast<std::size_t>(i)], kButtonTop,
            kButtonLefts[static_cast<std::size_t>(i)] + kButtonSide, kButtonTop + kButtonSide};
}

// Route boxes 0..3 and the wavetable area.
constexpr CRect modBoxRect(int k) { return {3 + 157 * k, 459, 151 + 157 * k, 608}; }
inline constexpr CRect kWavetableRect{4, 22, 620, 209};

// The help picture: its click area (the logo strip), and bitmap 110 centred on the panel.
inline constexpr CRect kHelpClickArea{585, 220, 630, 387};
inline constexpr int kHelpWidth = 514;
inline constexpr int kHelpHeight = 386;
inline constexpr CRect kHelpPictureArea{
    (kEditorWidth - kHelpWidth) / 2, (kEditorHeight - kHelpHeight) / 2,
    (kEditorWidth - kHelpWidth) / 2 + kHelpWidth, (kEditorHeight - kHelpHeight) / 2 + kHelpHeight};

// Tags of the controls that report nothing the editor acts on.
inline constexpr long kFirstModBoxTag = 52;
inline constexpr long kWavetableTag = 54;
inline constexpr long kHelpTag = 55;

}  // namespace Gui::Layout
