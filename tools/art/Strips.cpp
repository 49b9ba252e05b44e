// Bitmaps 101..109: the wavetable area's and the route boxes' backgrounds, the menu strips and
// the knob's film strip.
#include <cmath>
#include <numbers>

#include "tools/art/Art.h"

namespace Art {

Image wavetableBackground() { return Canvas(616, 187, kWhiteCColor).toImage(); }

Image modBox() {
    Canvas c(148, 149, kBox);
    c.outline(CRect(0, 0, 148, 149), kBoxEdge);
    // The graph: source 0..127 at columns 18..145, amount 127..0 at rows 1..128.
    c.fill(CRect(17, 0, 147, 130), CColor{120, 124, 140});
    c.fill(CRect(18, 1, 146, 129), kWhiteCColor);
    // The destination strip at the left, its menu arrow at the top.
    c.fill(CRect(2, 2, 16, 129), kField);
    c.outline(CRect(2, 2, 16, 129), kFieldEdge);
    c.downArrow(9, 7, 4, kArrow);
    c.fill(CRect(4, 13, 14, 14), kFieldEdge);
    // The source strip at the bottom, its menu arrow after the label.
    c.fill(CRect(18, 132, 146, 144), kField);
    c.outline(CRect(18, 132, 146, 144), kFieldEdge);
    c.downArrow(97, 136, 4, kArrow);
    return c.toImage();
}

Image menuStrip(int width) {
    Canvas c(width, kMenuHeight, kField);
    c.outline(CRect(0, 0, width, kMenuHeight), kFieldEdge);
    // The arrow field at the right end.
    const int arrowLeft = width - 12;
    c.fill(CRect(arrowLeft, 1, width - 1, kMenuHeight - 1), CColor{214, 214, 218});
    c.fill(CRect(arrowLeft, 1, arrowLeft + 1, kMenuHeight - 1), kFieldEdge);
    c.downArrow(arrowLeft + 6, 5, 3.5, kArrow);
    return c.toImage();
}

Image knobStrip() {
    Canvas c(kKnobSize, kKnobSize * kKnobFrames, kBox);
    cairo_t* cr = c.cr();
    for (int f = 0; f < kKnobFrames; ++f) {
        const double cx = kKnobSize / 2.0;
        const double cy = f * kKnobSize + kKnobSize / 2.0;
        // Body: a dark disc lit from the upper left, with a rim.
        cairo_pattern_t* shade = cairo_pattern_create_radial(cx - 3, cy - 4, 1, cx, cy, 11);
        cairo_pattern_add_color_stop_rgb(shade, 0, 0.50, 0.53, 0.60);
        cairo_pattern_add_color_stop_rgb(shade, 1, 0.16, 0.18, 0.24);
        cairo_arc(cr, cx, cy, 10.5, 0, 2 * std::numbers::pi);
        cairo_set_source(cr, shade);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(shade);
        c.colour(CColor{24, 26, 36});
        cairo_set_line_width(cr, 1.0);
        cairo_stroke(cr);
        // The pointer: 270 degrees from lower left (first frame) to lower right (last frame).
        const double v = static_cast<double>(f) / (kKnobFrames - 1);
        const double angle = 1.25 * std::numbers::pi + v * 1.5 * std::numbers::pi;
        const double sx = std::sin(angle);
        const double sy = -std::cos(angle);
        c.colour(CColor{240, 236, 220});
        cairo_set_line_width(cr, 2.0);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_move_to(cr, cx + 3.0 * sx, cy + 3.0 * sy);
        cairo_line_to(cr, cx + 8.5 * sx, cy + 8.5 * sy);
        cairo_stroke(cr);
    }
    return c.toImage();
}

}  // namespace Art
