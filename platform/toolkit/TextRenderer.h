// Text for the draw contexts: one line in a rectangle, centred vertically, in one of the
// toolkit's fonts: the line's ascent and descent centred, or, for a cell too low for them, the
// capital letters' height, whole and centred, on the baseline that gives. Each system supplies
// it (cairo on Linux, GDI on Windows); a build with neither draws no text.
#pragma once

#include <string_view>

#include "platform/toolkit/CColor.h"
#include "platform/toolkit/CFont.h"
#include "platform/toolkit/Geometry.h"
#include "platform/toolkit/Image.h"

struct TextStyle {
    CFont font = kSystemFont;
    int face = kNormalFace;  // CTxtFace bits
    CColor color = kBlackCColor;
    CHoriTxtAlign align = kCenterText;
    bool centreCapitals = false;  // the capitals' height centred instead of ascent and descent
};

// Draws text over the pixels of target inside rect, clipped to clip. User-interface thread.
void renderText(Image& target, const CRect& clip, const CRect& rect, std::string_view text,
                const TextStyle& style);
// Baseline row for text in rect whose capitals fill capitalRows rows: the capitals sit whole and
// centred in rect, any odd row left over below them.
inline int capitalsBaseline(const CRect& rect, int capitalRows) {
    return rect.top + capitalRows + (rect.height() - capitalRows) / 2;
}
// Width in pixels of text in a font.
int measureText(std::string_view text, CFont font, int face);
// True when this build draws text at all.
bool textRenderingAvailable();
