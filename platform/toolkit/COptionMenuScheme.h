// How the pop-up list of an option menu draws its entries: the colours of an owner-drawn list.
#pragma once

#include <string_view>

#include "platform/toolkit/CColor.h"
#include "platform/toolkit/CFont.h"
#include "platform/toolkit/Geometry.h"

class CDrawContext;

class COptionMenuScheme {
public:
    COptionMenuScheme();
    virtual ~COptionMenuScheme() = default;

    void setColors(CColor back, CColor selection, CColor text, CColor hiText, CColor disableText);
    void setFont(CFont f) { font = f; }

    enum ItemState : int { kNormal = 0, kHighlighted = 1, kChecked = 2, kDisabled = 4 };
    // One entry of the list in rect; "-" draws a separator line.
    virtual void drawItem(CDrawContext* context, const CRect& rect, std::string_view text,
                          int state);
    // The list's background and border.
    virtual void drawBackground(CDrawContext* context, const CRect& rect);

    CColor backgroundColor;
    CColor selectionColor;
    CColor textColor;
    CColor hiTextColor;
    CColor disableTextColor;
    CFont font = kNormalFontSmall;
};
