// Bitmaps 111..122: the twelve toolbar buttons, released above and pressed below.
#include <cmath>
#include <numbers>

#include "tools/art/Art.h"

namespace Art {

namespace {

constexpr CColor kFace{224, 225, 230};
constexpr CColor kFacePressed{198, 200, 208};
constexpr CColor kDarkEdge{110, 112, 124};
constexpr CColor kInk{38, 48, 82};
constexpr CColor kLightInk{236, 238, 246};

// A hand seen from the side: palm with four fingers and a thumb, open upwards.
void hand(Canvas& c, double x, double y) {
    c.fill(CRect(static_cast<int>(x), static_cast<int>(y) + 4, static_cast<int>(x) + 7,
                 static_cast<int>(y) + 9),
           kInk);
    for (int f = 0; f < 4; ++f) {
        c.line(x + 2 * f, y + 4, x + 2 * f, y + 1, kInk);
    }
    c.line(x + 7, y + 6, x + 9, y + 3, kInk);
}

void icon(Canvas& c, int action, int ox, int oy) {
    auto X = [&](double v) { return ox + v; };
    auto Y = [&](double v) { return oy + v; };
    switch (action) {
    case 0:  // invert: dark square with a light bar along its top
        c.fill(CRect(ox + 4, oy + 4, ox + 15, oy + 15), kInk);
        c.fill(CRect(ox + 5, oy + 5, ox + 14, oy + 7), kLightInk);
        break;
    case 1:  // mirror: dark square with a light bar along its left side
        c.fill(CRect(ox + 4, oy + 4, ox + 15, oy + 15), kInk);
        c.fill(CRect(ox + 5, oy + 5, ox + 7, oy + 14), kLightInk);
        break;
    case 2:  // shrink: two arrows pointing at a line
        c.line(X(3), Y(9), X(15), Y(9), kInk);
        c.line(X(9), Y(2), X(9), Y(6), kInk);
        c.line(X(7), Y(4), X(9), Y(6), kInk);
        c.line(X(11), Y(4), X(9), Y(6), kInk);
        c.line(X(9), Y(16), X(9), Y(12), kInk);
        c.line(X(7), Y(14), X(9), Y(12), kInk);
        c.line(X(11), Y(14), X(9), Y(12), kInk);
        break;
    case 3:  // grow: two arrows pointing away from a line
        c.line(X(3), Y(9), X(15), Y(9), kInk);
        c.line(X(9), Y(7), X(9), Y(2), kInk);
        c.line(X(7), Y(4), X(9), Y(2), kInk);
        c.line(X(11), Y(4), X(9), Y(2), kInk);
        c.line(X(9), Y(11), X(9), Y(16), kInk);
        c.line(X(7), Y(14), X(9), Y(16), kInk);
        c.line(X(11), Y(14), X(9), Y(16), kInk);
        break;
    case 4:  // clear: a flat line
        c.line(X(3), Y(9), X(15), Y(9), kInk, 1.5);
        break;
    case 5: {  // sine
        c.colour(kInk);
        cairo_set_line_width(c.cr(), 1.3);
        for (int i = 0; i <= 24; ++i) {
            const double t = i / 24.0;
            const double x = X(3.5 + 12 * t);
            const double y = Y(9.5 - 5 * std::sin(2 * std::numbers::pi * t));
            if (i == 0) {
                cairo_move_to(c.cr(), x, y);
            } else {
                cairo_line_to(c.cr(), x, y);
            }
        }
        cairo_stroke(c.cr());
        break;
    }
    case 6:  // saw: a falling ramp
        c.line(X(3), Y(14), X(3), Y(4), kInk);
        c.line(X(3), Y(4), X(15), Y(14), kInk);
        c.line(X(15), Y(14), X(15), Y(4), kInk);
        break;
    case 7:  // square wave
        c.line(X(3), Y(14), X(3), Y(4), kInk);
        c.line(X(3), Y(4), X(9), Y(4), kInk);
        c.line(X(9), Y(4), X(9), Y(14), kInk);
        c.line(X(9), Y(14), X(15), Y(14), kInk);
        c.line(X(15), Y(14), X(15), Y(4), kInk);
        break;
    case 8:  // narrow pulse
        c.line(X(3), Y(14), X(6), Y(14), kInk);
        c.line(X(6), Y(14), X(6), Y(4), kInk);
        c.line(X(6), Y(4), X(8), Y(4), kInk);
        c.line(X(8), Y(4), X(8), Y(14), kInk);
        c.line(X(8), Y(14), X(15), Y(14), kInk);
        break;
    case 9:  // triangle
        c.line(X(3), Y(9), X(6), Y(4), kInk);
        c.line(X(6), Y(4), X(12), Y(14), kInk);
        c.line(X(12), Y(14), X(15), Y(9), kInk);
        break;
    case 10:  // copy: a hand with an arrow leaving it
        hand(c, X(2), Y(8));
        c.line(X(9), Y(8), X(15), Y(2), kInk);
        c.line(X(12), Y(2), X(15), Y(2), kInk);
        c.line(X(15), Y(2), X(15), Y(5), kInk);
        break;
    case 11:  // paste: a hand with an arrow entering it
        hand(c, X(2), Y(8));
        c.line(X(15), Y(2), X(9), Y(8), kInk);
        c.line(X(9), Y(5), X(9), Y(8), kInk);
        c.line(X(9), Y(8), X(12), Y(8), kInk);
        break;
    default:
        break;
    }
}

}  // namespace

Image toolButton(int action) {
    Canvas c(kButtonSize, 2 * kButtonSize, kFace);
    // Released: raised.
    c.fill(CRect(0, 0, kButtonSize, kButtonSize), kFace);
    c.bevel(CRect(0, 0, kButtonSize, kButtonSize), kWhiteCColor, kDarkEdge);
    icon(c, action, 0, 0);
    // Pressed: sunken, the icon one pixel down and right.
    c.fill(CRect(0, kButtonSize, kButtonSize, 2 * kButtonSize), kFacePressed);
    c.bevel(CRect(0, kButtonSize, kButtonSize, 2 * kButtonSize), kDarkEdge, kWhiteCColor);
    icon(c, action, 1, kButtonSize + 1);
    return c.toImage();
}

}  // namespace Art
