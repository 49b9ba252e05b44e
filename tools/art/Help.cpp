// Bitmap 110: the help page: the mouse rules of the wavetable area and the route boxes, the six
// interpolation choices, and the signal flow.
#include <array>
#include <utility>

#include "tools/art/Art.h"

namespace Art {

namespace {

constexpr int kWidth = 514;
constexpr int kHeight = 386;
constexpr CColor kPage{248, 248, 244};
constexpr CColor kHeading{34, 44, 90};
constexpr CColor kBody{30, 30, 36};
constexpr CColor kBlockFill{222, 228, 240};
constexpr CColor kBlockEdge{70, 84, 124};
constexpr CColor kModFill{240, 226, 226};
constexpr CColor kModEdge{150, 60, 60};
constexpr double kBodySize = 9.0;
// The step from one body line to the next, and the height of each line's box.
constexpr int kLine = 11;

// Each string is one line, with no wrapping or clipping, so long sentences are split by hand and
// continuations indented with spaces. The caller must leave room below: ten strings from y = 45
// end at 155, just above the heading at 160.
void lines(Canvas& c, int x, int y, int width, std::initializer_list<const char*> texts) {
    for (const char* t : texts) {
        c.text(t, CRect(x, y, x + width, y + kLine), kBodySize, false, kBody);
        y += kLine;
    }
}

// The outline lies on the box's own edge pixels, so it must follow the fill. The label takes the
// edge colour.
void block(Canvas& c, const CRect& r, const char* label, CColor fill, CColor edge) {
    c.fill(r, fill);
    c.outline(r, edge);
    c.text(label, r, 8.0, true, edge, Align::Centre);
}

// The tip is exactly (x1, y1), so callers stop short of the block they point at.
void arrow(Canvas& c, int x0, int y0, int x1, int y1, CColor colour) {
    c.line(x0, y0, x1, y1, colour);
    // A small head at the end, along the line's main direction.
    if (x1 != x0) {
        // Any difference in x selects this head, even on a slanted line. From (126, 305) to (146,
        // 305), d is -3 and the strokes run back to (143, 303) and (143, 307).
        const int d = x1 > x0 ? -3 : 3;
        c.line(x1, y1, x1 + d, y1 - 2, colour);
        c.line(x1, y1, x1 + d, y1 + 2, colour);
    } else {
        // y grows downwards, so an arrow pointing down has its head strokes above the tip.
        const int d = y1 > y0 ? -3 : 3;
        c.line(x1, y1, x1 - 2, y1 + d, colour);
        c.line(x1, y1, x1 + 2, y1 + d, colour);
    }
}

}  // namespace

Image help() {
    Canvas c(kWidth, kHeight, kPage);
    c.outline(CRect(0, 0, kWidth, kHeight), kBlockEdge);
    // Starts one pixel in, so the page outline drawn before stays visible.
    c.fill(CRect(1, 1, kWidth - 1, 24), kLogo);
    c.text("VORNALUX  -  HELP", CRect(10, 1, 300, 24), 13.0, true, CColor{236, 238, 246});
    c.text("click the picture to close it", CRect(300, 1, kWidth - 10, 24), 9.0, false,
           CColor{200, 206, 224}, Align::Right);

    // Left column: the mouse.
    c.text("DRAWING A WAVETABLE", CRect(10, 30, 250, 44), 10.0, true, kHeading);
    lines(c, 10, 45, 245,
          {"Left click on a free spot: adds a soft point and drags it.",
           "Left drag on a point: moves it between its neighbours;",
           "   the readout shows position and value.",
           "Right click on a point: soft > medium > sharp > deleted.",
           "Right click on a free spot: adds a sharp point.",
           "Hold Shift while releasing to go on dragging.", "The first and last points never move.",
           "VIEW chooses which of the four wavetables you edit.",
           "Toolbar: invert, mirror, shrink, grow, clear, sine,",
           "   saw, square, pulse, triangle, copy, paste."});

    c.text("MODULATION ROUTES", CRect(10, 160, 250, 174), 10.0, true, kHeading);
    lines(c, 10, 175, 245,
          {"Bottom strip: choose the source.", "Left strip: choose the destination.",
           "Drag the ends of the line to set the amounts.",
           "Note, Velocity: right click adds a middle point;",
           "   right clicks on it: soft > tighter > sharp > off.",
           "Right click near an end: start to 0, end to 127."});

    // Right column: interpolation.
    c.text("INTERPOLATION", CRect(265, 30, 505, 44), 10.0, true, kHeading);
    lines(c, 265, 45, 240,
          {"none with aliasing: the nearest sample; raw, bright.",
           "linear with aliasing: a straight line between samples.",
           "cubic with aliasing: a smooth curve between samples.",
           "none, bandlimited: as none, on band-limited levels",
           "   (no harmonics above half the sample rate).",
           "linear, bandlimited: linear on band-limited levels.",
           "cubic, bandlimited: the cleanest sound."});

    // Signal flow along the bottom.
    c.text("SIGNAL FLOW", CRect(10, 252, 250, 266), 10.0, true, kHeading);
    // Each number is a block's top. The middle block's centre, 296 + 9 = 305, is the height of the
    // whole signal row, so its arrow is level while the other two slant towards it.
    const std::array<std::pair<int, const char*>, 3> oscillators = {
        {{272, "OSC 1"}, {296, "OSC 2"}, {320, "OSC 3"}}};
    for (const auto& [y, label] : oscillators) {
        block(c, CRect(14, y, 74, y + 18), label, kBlockFill, kBlockEdge);
        arrow(c, 74, y + 9, 102, 305, kBlockEdge);
    }
    // The blocks of this row span 294 to 316, centred on 305. Each arrow starts at one block's
    // right edge and ends two pixels before the next block's left, as 214 to 234 before 236, so
    // moving a block means changing the arrows on both sides.
    block(c, CRect(104, 294, 126, 316), "+", kBlockFill, kBlockEdge);
    arrow(c, 126, 305, 146, 305, kBlockEdge);
    block(c, CRect(148, 294, 214, 316), "FILTER 1", kBlockFill, kBlockEdge);
    arrow(c, 214, 305, 234, 305, kBlockEdge);
    block(c, CRect(236, 294, 302, 316), "FILTER 2", kBlockFill, kBlockEdge);
    arrow(c, 302, 305, 322, 305, kBlockEdge);
    block(c, CRect(324, 294, 384, 316), "AMP", kBlockFill, kBlockEdge);
    // Points down from just below the envelope block and stops one pixel above AMP's top at 294.
    arrow(c, 354, 280, 354, 293, kBlockEdge);
    block(c, CRect(324, 262, 384, 279), "VOL-EG", kBlockFill, kBlockEdge);
    arrow(c, 384, 305, 404, 305, kBlockEdge);
    block(c, CRect(406, 294, 446, 316), "PAN", kBlockFill, kBlockEdge);
    arrow(c, 446, 305, 466, 305, kBlockEdge);
    block(c, CRect(468, 294, 504, 316), "OUT", kBlockFill, kBlockEdge);

    // Modulation sources feed the four routes, which reach the voice's destinations.
    const std::array<const char*, 8> sources = {"LFO 1", "LFO 2", "M-LFO 1", "M-LFO 2",
                                                "EG 1",  "EG 2",  "NOTE",    "VELOCITY"};
    for (std::size_t i = 0; i < sources.size(); ++i) {
        // Blocks 46 wide at steps of 50 leave gaps of 4; the eighth runs from 364 to 410.
        const int x = 14 + static_cast<int>(i) * 50;
        block(c, CRect(x, 350, x + 46, 366), sources[i], kModFill, kModEdge);
    }
    // Spans from the left edge of FILTER 1 to the right edge of AMP, so the arrows to the three
    // blocks above can rise straight up.
    block(c, CRect(148, 326, 384, 342), "4 ROUTES: volume, pan, pitch, pan start, cutoff, res.",
          kModFill, kModEdge);
    // Runs upwards in the gap between the two rows, at the middle of the routes block: (148 + 384)
    // / 2 = 266.
    arrow(c, 266, 349, 266, 343, kModEdge);
    // This arrow and the next two rise to the centres of FILTER 1, FILTER 2 and AMP, for example
    // (148 + 214) / 2 = 181. They must move with those blocks.
    arrow(c, 181, 326, 181, 317, kModEdge);
    arrow(c, 269, 326, 269, 317, kModEdge);
    arrow(c, 354, 326, 354, 317, kModEdge);
    c.text("pitch, pan and volume act on each voice; each filter has cutoff and resonance.",
           CRect(10, 368, 505, 382), 8.0, false, kBody);
    return c.toImage();
}

}  // namespace Art
