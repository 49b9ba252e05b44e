/*
 * Shows a control's value as text in a box. Drawing turns the value into text in a local buffer,
 * through the installed converter or a two-decimal default, then paints background, edges and text
 * in that order, so the text ends up on top. Style bits switch single stages off.
 */
#include "platform/toolkit/CParamDisplay.h"

#include <cstdio>

#include "platform/toolkit/CBitmap.h"
#include "platform/toolkit/CDrawContext.h"

namespace {

constexpr int kTextInset = 2;  // pixels between a left or right aligned text and the edge

}  // namespace

CParamDisplay::CParamDisplay(const CRect& size, CBitmap* background, int style)
    : CControl(size, nullptr, 0, background), style(style) {}

void CParamDisplay::valueText(char* text) const {
    if (stringConvert != nullptr) {
        stringConvert(getValue(), text);
    } else {
        // snprintf cuts at the buffer size; a converter gets no size and must keep to
        // kMaxDisplayText itself.
        std::snprintf(text, kMaxDisplayText, "%2.2f", static_cast<double>(getValue()));
    }
}

void CParamDisplay::draw(CDrawContext* context) {
    char text[kMaxDisplayText] = {};
    valueText(text);
    drawText(context, text);
}

void CParamDisplay::drawText(CDrawContext* context, std::string_view text) {
    // Cleared before the style test, so a display with kNoDrawStyle does not stay dirty and come
    // back at each idle.
    setDirty(false);
    if ((style & kNoDrawStyle) != 0) return;
    if (background != nullptr) {
        background->draw(context, size);
    } else {
        context->setFillColor(backColor);
        context->fillRect(size);
    }
    // The lines run on the last pixels inside the box: with left 10 and right 50, the right edge
    // is drawn at x 49.
    const CPoint topLeft(size.left, size.top);
    const CPoint topRight(size.right - 1, size.top);
    const CPoint bottomLeft(size.left, size.bottom - 1);
    const CPoint bottomRight(size.right - 1, size.bottom - 1);
    if ((style & (k3DIn | k3DOut)) != 0) {
        // Light from the upper left: the lit edges white, the shaded ones in the frame colour.
        const bool raised = (style & k3DOut) != 0;
        context->setFrameColor(raised ? kWhiteCColor : frameColor);
        context->moveTo(bottomLeft);
        context->lineTo(topLeft);
        context->lineTo(topRight);
        context->setFrameColor(raised ? frameColor : kWhiteCColor);
        context->lineTo(bottomRight);
        context->lineTo(bottomLeft);
    } else if ((style & kNoFrame) == 0 && background == nullptr) {
        context->setFrameColor(frameColor);
        context->drawRect(size);
    }
    if ((style & kNoTextStyle) != 0 || text.empty()) return;
    CRect area = size;
    if (horiTxtAlign == kLeftText) area.left += kTextInset;
    if (horiTxtAlign == kRightText) area.right -= kTextInset;
    context->setFont(font, txtFace);
    context->setFontColor(fontColor);
    context->drawString(text, area, false, horiTxtAlign);
}
