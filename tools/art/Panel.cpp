// Bitmap 100: the panel behind every control, with all captions and box outlines.
#include <array>
#include <string>

#include "tools/art/Art.h"

namespace Art {

namespace {

constexpr int kWidth = 627;
constexpr int kHeight = 612;
constexpr double kTitleSize = 10.0;
constexpr double kKnobCaptionSize = 7.5;

// A group box: raised fill with an outline.
void box(Canvas& c, const CRect& r) {
    c.fill(r, kBox);
    c.outline(r, kBoxEdge);
    c.bevel(CRect(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1), kBoxLight, kBox);
}

// The caption under a knob whose top-left corner is (x, y).
void knobCaption(Canvas& c, int x, int y, const char* text) {
    c.text(text, CRect(x - 6, y + 25, x + 31, y + 35), kKnobCaptionSize, false, kSmallCaption,
           Align::Centre);
}

void oscillatorBox(Canvas& c, int n, int top) {
    box(c, CRect(5, top, 155, top + 78));
    const int menuY = top + 7;
    c.text("OSC " + std::to_string(n), CRect(10, menuY, 54, menuY + 14), kTitleSize, true,
           kCaption);
    const int knobY = menuY + 20;
    const std::array<const char*, 4> captions = {"VOL", "PAN", "PITCH", "DETUNE"};
    for (int k = 0; k < 4; ++k) {
        knobCaption(c, 10 + 37 * k, knobY, captions[k]);
    }
}

void envelopeBox(Canvas& c, const char* title, int top) {
    box(c, CRect(159, top, 344, top + 78));
    const int menuY = top + 7;
    c.text(title, CRect(165, menuY, 240, menuY + 14), kTitleSize, true, kCaption);
    c.text("VEL:", CRect(205, menuY, 240, menuY + 14), 8.0, false, kSmallCaption, Align::Right);
    const int knobY = menuY + 20;
    const std::array<const char*, 5> captions = {"ATTACK", "HOLD", "DECAY", "SUSTAIN", "REL."};
    for (int k = 0; k < 5; ++k) {
        knobCaption(c, 165 + 37 * k, knobY, captions[k]);
    }
}

void filterBox(Canvas& c, int n, int left, int top) {
    box(c, CRect(left, top, left + 114, top + 78));
    const int knobY = top + 27;
    c.text("FILTER", CRect(left + 5, knobY + 2, left + 41, knobY + 12), kTitleSize - 1, true,
           kCaption);
    c.text(std::to_string(n), CRect(left + 5, knobY + 12, left + 41, knobY + 22), kTitleSize, true,
           kCaption);
    knobCaption(c, left + 43, knobY, "CUTOFF");
    knobCaption(c, left + 80, knobY, "RES.");
}

void lfoBox(Canvas& c, int n, const char* master, int left, int top, int knobX) {
    box(c, CRect(left, top, left + 114, top + 78));
    const int knobY = top + 27;
    if (master == nullptr) {
        c.text("LFO " + std::to_string(n), CRect(left + 5, knobY + 6, left + 58, knobY + 18),
               kTitleSize, true, kCaption);
    } else {
        c.text("LFO " + std::to_string(n), CRect(left + 5, knobY + 1, left + 58, knobY + 13),
               kTitleSize, true, kCaption);
        c.text(master, CRect(left + 5, knobY + 13, left + 60, knobY + 23), 7.5, false,
               kSmallCaption);
    }
    knobCaption(c, knobX, knobY, "SPEED");
}

}  // namespace

Image panel() {
    Canvas c(kWidth, kHeight, kPanel);

    // Toolbar strip with the title and the captions of its two menus.
    c.fill(CRect(0, 0, kWidth, 21), CColor{188, 192, 200});
    c.fill(CRect(0, 20, kWidth, 21), kBoxEdge);
    c.text("WAVETABLE", CRect(8, 2, 100, 20), 11.0, true, kCaption);
    c.text("INTERPOLATION:", CRect(345, 4, 442, 22), 9.0, true, kCaption, Align::Right);
    c.text("VIEW:", CRect(556, 4, 591, 22), 9.0, true, kCaption, Align::Right);
    // Separators between the toolbar's groups of buttons.
    for (int x : {143, 184, 297}) {
        c.fill(CRect(x, 4, x + 1, 21), kBoxEdge);
    }

    // The frame of the wavetable area (the area itself is drawn by its control).
    c.outline(CRect(3, 21, 621, 210), CColor{90, 96, 120});
    c.fill(CRect(4, 22, 620, 209), kWhiteCColor);

    // Three rows of boxes.
    const std::array<int, 3> tops = {213, 293, 373};
    for (int row = 0; row < 3; ++row) {
        oscillatorBox(c, row + 1, tops[row]);
    }
    envelopeBox(c, "VOL-EG", tops[0]);
    envelopeBox(c, "EG 1", tops[1]);
    envelopeBox(c, "EG 2", tops[2]);
    filterBox(c, 1, 351, tops[0]);
    filterBox(c, 2, 469, tops[0]);
    // The signal passes from the first filter to the second.
    c.line(461, 227, 471, 227, kArrow);
    c.colour(kArrow);
    cairo_move_to(c.cr(), 474.5, 227.5);
    cairo_line_to(c.cr(), 470.5, 224.5);
    cairo_line_to(c.cr(), 470.5, 230.5);
    cairo_close_path(c.cr());
    cairo_fill(c.cr());
    lfoBox(c, 1, nullptr, 351, tops[1], 413);
    lfoBox(c, 2, nullptr, 469, tops[1], 530);
    lfoBox(c, 3, "Master LFO1", 351, tops[2], 413);
    lfoBox(c, 4, "Master LFO2", 469, tops[2], 530);

    // The master volume.
    box(c, CRect(585, 390, 623, 452));
    c.text("MASTER", CRect(585, 391, 623, 400), 7.0, true, kCaption, Align::Centre);
    knobCaption(c, 591, 400, "VOL");

    // The logo strip at the right edge: a click on it shows the help picture.
    const CRect logo(586, 214, 623, 387);
    c.fill(logo, kLogo);
    c.outline(logo, CColor{30, 36, 56});
    c.verticalText("VORNALUX", CRect(586, 214, 623, 352), 17.0, true, CColor{226, 230, 240});
    c.fill(CRect(594, 358, 615, 379), CColor{226, 230, 240});
    c.text("?", CRect(594, 358, 615, 380), 16.0, true, kLogo, Align::Centre);

    // The caption above the four route boxes.
    c.text("MODULATION", CRect(3, 452, 160, 460), 7.0, true, kSmallCaption);
    return c.toImage();
}

}  // namespace Art
