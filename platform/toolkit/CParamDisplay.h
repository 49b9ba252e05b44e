// A box showing a value as text, through a conversion of the owner's choice.
#pragma once

#include <string_view>

#include "platform/toolkit/CColor.h"
#include "platform/toolkit/CControl.h"
#include "platform/toolkit/CFont.h"

// Drawing styles of displays and menus; they combine.
enum CDisplayStyle : int {
    k3DIn = 1 << 0,         // sunken edges
    k3DOut = 1 << 1,        // raised edges
    kNoFrame = 1 << 2,      // no outline
    kNoTextStyle = 1 << 3,  // no text
    kNoDrawStyle = 1 << 4,  // nothing at all
    kCheckStyle = 1 << 5,   // menus: a check mark beside the selected entry
};

// Writes the text for a value into text (room for kMaxDisplayText bytes).
using StringConvert = void (*)(float value, char* text);
inline constexpr int kMaxDisplayText = 256;

class CParamDisplay : public CControl {
public:
    explicit CParamDisplay(const CRect& size, CBitmap* background = nullptr, int style = 0);

    void draw(CDrawContext* context) override;

    void setFont(CFont f) { font = f; }
    CFont getFont() const { return font; }
    void setTxtFace(int face) { txtFace = face; }
    void setFontColor(CColor c) { fontColor = c; }
    CColor getFontColor() const { return fontColor; }
    void setBackColor(CColor c) { backColor = c; }
    CColor getBackColor() const { return backColor; }
    void setFrameColor(CColor c) { frameColor = c; }
    CColor getFrameColor() const { return frameColor; }
    void setHoriAlign(CHoriTxtAlign a) { horiTxtAlign = a; }
    CHoriTxtAlign getHoriAlign() const { return horiTxtAlign; }
    void setStyle(int s) { style = s; }
    int getStyle() const { return style; }
    void setStringConvert(StringConvert convert) { stringConvert = convert; }
    StringConvert getStringConvert() const { return stringConvert; }
    // The text the display shows for its value now.
    void valueText(char* text) const;

protected:
    // Background, edges and the text.
    void drawText(CDrawContext* context, std::string_view text);

    CFont font = kSystemFont;
    int txtFace = kNormalFace;
    CColor fontColor = kWhiteCColor;
    CColor backColor = kBlackCColor;
    CColor frameColor = kBlackCColor;
    CHoriTxtAlign horiTxtAlign = kCenterText;
    int style;
    StringConvert stringConvert = nullptr;
};
