/*
 * Paints the open list of a COptionMenu: drawBackground lays down the fill and border, then
 * drawItem paints each entry over it. The state bits combine to choose the colours and the tick,
 * and new colours show from the next drawing on.
 */
#include "platform/toolkit/COptionMenuScheme.h"

#include "platform/toolkit/CDrawContext.h"

namespace {

// Has to fit in kExtraWidth of COptionMenu.cpp: of those 30 pixels, 16 go here and 2 to the item's
// side insets, which leaves 12 to the right of the widest text.
constexpr int kCheckColumn = 16;  // room left of the text for the check mark
constexpr CColor kBorderColor{128, 128, 128};

}  // namespace

COptionMenuScheme::COptionMenuScheme()
    : backgroundColor{240, 240, 240}, selectionColor{49, 106, 197}, textColor(kBlackCColor),
      hiTextColor(kWhiteCColor), disableTextColor(kGreyCColor) {}

void COptionMenuScheme::setColors(CColor back, CColor selection, CColor text, CColor hiText,
                                  CColor disableText) {
    backgroundColor = back;
    selectionColor = selection;
    textColor = text;
    hiTextColor = hiText;
    disableTextColor = disableText;
}

void COptionMenuScheme::drawBackground(CDrawContext* context, const CRect& rect) {
    context->setFillColor(backgroundColor);
    context->fillRect(rect);
    // Drawn after the fill, which would otherwise cover it.
    context->setFrameColor(kBorderColor);
    context->drawRect(rect);
}

void COptionMenuScheme::drawItem(CDrawContext* context, const CRect& rect, std::string_view text,
                                 int state) {
    // Returns before the state is looked at, so a separator is not highlighted or ticked.
    if (text == "-") {
        const int y = (rect.top + rect.bottom) / 2;
        context->setFrameColor(kBorderColor);
        context->drawLine(CPoint(rect.left + 2, y), CPoint(rect.right - 3, y));
        return;
    }
    const bool highlighted = (state & kHighlighted) != 0;
    context->setFillColor(highlighted ? selectionColor : backgroundColor);
    context->fillRect(rect);
    CColor ink = highlighted ? hiTextColor : textColor;
    // Disabled outranks highlighted for the text colour, while the fill still follows the
    // highlight.
    if ((state & kDisabled) != 0) ink = disableTextColor;
    if ((state & kChecked) != 0) {
        // A small tick in the check column.
        const int x = rect.left + 4;
        const int y = (rect.top + rect.bottom) / 2;
        context->setFrameColor(ink);
        // Two passes, one pixel apart, thicken the tick. In a row from 0 to 16 with left edge 0,
        // the first runs (4,7), (6,9), (11,4), inside the 16-pixel column.
        for (int d = 0; d < 2; ++d) {
            context->drawLine(CPoint(x, y + d - 1), CPoint(x + 2, y + d + 1));
            context->drawLine(CPoint(x + 2, y + d + 1), CPoint(x + 7, y + d - 4));
        }
    }
    context->setFont(font);
    context->setFontColor(ink);
    CRect area = rect;
    area.left += kCheckColumn;
    context->drawString(text, area, false, kLeftText);
}
