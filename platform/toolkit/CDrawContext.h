// Drawing onto an image: the few primitives the controls use, all with exact pixel rules so
// that every system draws the same pixels (lines one pixel wide including both end pixels,
// single pixels, ellipse outlines through a rectangle, filled rectangles, bitmap copies), and
// text in a rectangle through the system's text renderer. A context also answers the mouse
// state for the modal loops of the controls.
#pragma once

#include <string_view>

#include "platform/toolkit/CColor.h"
#include "platform/toolkit/CFont.h"
#include "platform/toolkit/Geometry.h"
#include "platform/toolkit/Image.h"

class CBitmap;
class CFrame;

class CDrawContext {
public:
    // Draws into target (not owned); the frame, if any, supplies the mouse and is told which
    // parts of its window changed.
    CDrawContext(CFrame* frame, Image* target);
    virtual ~CDrawContext() = default;
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    CFrame* getFrame() const { return frame; }
    Image& image() { return *target; }
    const Image& image() const { return *target; }

    // ---- state ----
    void setFrameColor(CColor c) { frameColor = c; }
    CColor getFrameColor() const { return frameColor; }
    void setFillColor(CColor c) { fillColor = c; }
    CColor getFillColor() const { return fillColor; }
    void setFontColor(CColor c) { fontColor = c; }
    CColor getFontColor() const { return fontColor; }
    void setFont(CFont f, int face = kNormalFace) {
        font = f;
        fontFace = face;
    }
    CFont getFont() const { return font; }
    // Drawing outside the clip rectangle is dropped; the default is the whole image.
    void setClipRect(const CRect& r);
    CRect getClipRect() const { return clip; }
    void resetClipRect() { clip = target->bounds(); }

    // ---- primitives ----
    void moveTo(const CPoint& p) { pen = p; }
    // A line in the frame colour from the pen to p, both end pixels included; the pen moves to p.
    void lineTo(const CPoint& p);
    void drawLine(const CPoint& from, const CPoint& to);
    void drawPoint(const CPoint& p, CColor c);
    CColor getPoint(const CPoint& p) const { return target->at(p.x, p.y); }
    // The rectangle's pixels (right and bottom exclusive) in the fill colour.
    void fillRect(const CRect& r);
    // The outline of the rectangle's pixels in the frame colour.
    void drawRect(const CRect& r);
    // The outline of the ellipse through r in the frame colour; here the right and bottom edges
    // are included, so (x - 2, y - 2, x + 2, y + 2) is a circle five pixels across.
    void drawEllipse(const CRect& r);
    // One line of text in the font and font colour, centred vertically; opaque fills the
    // rectangle with the fill colour first.
    void drawString(std::string_view text, const CRect& r, bool opaque = false,
                    CHoriTxtAlign align = kCenterText);
    // Text in a cell too low for the font's ascent and descent (a letter of a vertical label):
    // its capitals whole and centred in r, nothing drawn outside r.
    void drawCapitals(std::string_view text, const CRect& r, CHoriTxtAlign align = kCenterText);
    int getStringWidth(std::string_view text) const;
    // Copies pixels of a bitmap or image, starting at offset, into rect.
    void drawBitmap(const CBitmap& bitmap, const CRect& rect, const CPoint& offset = CPoint());
    void drawImage(const Image& image, const CRect& rect, const CPoint& offset = CPoint());

    // ---- mouse ----
    // Held buttons and modifiers (CButton bits).
    long getMouseButtons() const;
    // Cursor position in editor pixels: the screen position less the window's screen origin.
    void getMouseLocation(CPoint& where) const;
    CPoint getWindowOrigin() const;
    // One turn of the idle cycle for a modal loop: the frame's, or only the mouse's without one.
    void doIdleStuff();
    // Escape is held; no further input will come (the frame closes, or the mouse has gone).
    bool escapeHeld() const;
    bool inputEnded() const;

protected:
    void touched(const CRect& r);
    void plot(int x, int y, std::uint32_t word);

    CFrame* frame;
    Image* target;
    CRect clip;
    CPoint pen;
    CColor frameColor = kBlackCColor;
    CColor fillColor = kWhiteCColor;
    CColor fontColor = kBlackCColor;
    CFont font = kSystemFont;
    int fontFace = kNormalFace;
};
