/*
 * Draws shapes and text in pixel coordinates on a cairo surface, then hands the result over as
 * plain pixels that can be reduced to a palette. A Canvas owns one surface and one context, and
 * each drawing method sets the colour, line width or font it needs, so calls depend on their order
 * only in that later ones paint over earlier ones. toImage copies the finished pixels into an
 * independent Image. quantize works on such an Image alone and returns at most 256 colours with
 * one index per pixel, row by row.
 */
#include "tools/art/Canvas.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <numbers>
#include <string>
#include <unordered_map>

// The context is created from the surface, so the class must declare surface before context. The
// fill gives every pixel a defined colour before any drawing.
Canvas::Canvas(int width, int height, CColor background)
    : w(width), h(height), surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height)),
      context(cairo_create(surface)) {
    fill(CRect(0, 0, width, height), background);
}

Canvas::~Canvas() {
    cairo_destroy(context);
    cairo_surface_destroy(surface);
}

void Canvas::colour(CColor c) {
    cairo_set_source_rgb(context, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
}

void Canvas::fill(const CRect& r, CColor c) {
    colour(c);
    cairo_rectangle(context, r.left, r.top, r.width(), r.height());
    cairo_fill(context);
}

// Cairo centres a stroke on its path, so the path runs half a pixel inside the edge: a box 10 wide
// at 0 is traced from 0.5 to 9.5 and covers exactly pixels 0 and 9. On whole coordinates the line
// would smear over two pixels.
void Canvas::outline(const CRect& r, CColor c) {
    colour(c);
    cairo_set_line_width(context, 1.0);
    cairo_rectangle(context, r.left + 0.5, r.top + 0.5, r.width() - 1.0, r.height() - 1.0);
    cairo_stroke(context);
}

// The dark edges come last, so the top right and bottom left corner pixels end up dark.
void Canvas::bevel(const CRect& r, CColor light, CColor dark) {
    fill(CRect(r.left, r.top, r.right, r.top + 1), light);
    fill(CRect(r.left, r.top, r.left + 1, r.bottom), light);
    fill(CRect(r.left, r.bottom - 1, r.right, r.bottom), dark);
    fill(CRect(r.right - 1, r.top, r.right, r.bottom), dark);
}

// Whole coordinates name pixel centres here. The round caps reach half the width beyond each end,
// and the cap setting stays on the context; outline's closed rectangles have no ends for it to
// affect.
void Canvas::line(double x0, double y0, double x1, double y1, CColor c, double width) {
    colour(c);
    cairo_set_line_width(context, width);
    cairo_set_line_cap(context, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(context, x0 + 0.5, y0 + 0.5);
    cairo_line_to(context, x1 + 0.5, y1 + 0.5);
    cairo_stroke(context);
}

// The arrow is as tall as half its width: with halfWidth 4 at y 5 it is 8 wide and its tip is at
// 9.
void Canvas::downArrow(double cx, double y, double halfWidth, CColor c) {
    colour(c);
    cairo_move_to(context, cx - halfWidth, y);
    cairo_line_to(context, cx + halfWidth, y);
    cairo_line_to(context, cx, y + halfWidth);
    cairo_close_path(context);
    cairo_fill(context);
}

void Canvas::font(double size, bool bold) {
    cairo_select_font_face(context, "Arial", CAIRO_FONT_SLANT_NORMAL,
                           bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(context, size);
}

// Centres vertically by the font's ascent and descent, not the letters' own height, so different
// strings in equal boxes share a baseline. With height 14, ascent 9 and descent 2 it lies 1.5 + 9
// = 10.5 below the top, rounded to 11. Text wider than the box is not clipped; centred, it spills
// over both sides.
void Canvas::text(std::string_view s, const CRect& r, double size, bool bold, CColor c,
                  Align align) {
    // Cairo wants a terminated string, which a string_view does not promise.
    const std::string line(s);
    // The font must be set before measuring, as the extents are those of the context's current
    // font.
    font(size, bold);
    cairo_text_extents_t te;
    cairo_text_extents(context, line.c_str(), &te);
    cairo_font_extents_t fe;
    cairo_font_extents(context, &fe);
    double x = r.left;
    if (align == Align::Centre) x = r.left + (r.width() - te.x_advance) / 2.0;
    if (align == Align::Right) x = r.right - te.x_advance;
    const double y = r.top + (r.height() - (fe.ascent + fe.descent)) / 2.0 + fe.ascent;
    colour(c);
    cairo_move_to(context, std::round(x), std::round(y));
    cairo_show_text(context, line.c_str());
}

// Turns the axes a quarter anticlockwise about the box's centre, so the text reads from bottom to
// top. Save and restore keep the rotation from affecting later drawing.
void Canvas::verticalText(std::string_view s, const CRect& r, double size, bool bold, CColor c) {
    const std::string line(s);
    font(size, bold);
    cairo_text_extents_t te;
    cairo_text_extents(context, line.c_str(), &te);
    cairo_font_extents_t fe;
    cairo_font_extents(context, &fe);
    cairo_save(context);
    const double cx = (r.left + r.right) / 2.0;
    const double cy = (r.top + r.bottom) / 2.0;
    cairo_translate(context, cx, cy);
    cairo_rotate(context, -std::numbers::pi / 2);
    colour(c);
    cairo_move_to(context, -te.x_advance / 2.0, (fe.ascent - fe.descent) / 2.0);
    cairo_show_text(context, line.c_str());
    cairo_restore(context);
}

Image Canvas::toImage() {
    // Cairo may hold back drawing, so it must be flushed before the pixels are read directly.
    cairo_surface_flush(surface);
    Image out(w, h);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        // Rows are stride bytes apart, which can be more than 4 * w.
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t{y} * stride);
        for (int x = 0; x < w; ++x) {
            // The top byte is unused in this surface format and its content undefined; clearing it
            // makes equal colours equal numbers.
            out.row(y)[x] = row[x] & 0x00FFFFFFu;
        }
    }
    return out;
}

Indexed quantize(const Image& image) {
    // Popularity on a 5-bit-per-channel grid: the 256 most used cells, each as the mean of its
    // pixels; every pixel then takes its nearest palette colour.
    constexpr int kCells = 1 << 15;
    constexpr std::size_t kMaxColours = 256;
    struct Cell {
        long count = 0;
        long r = 0, g = 0, b = 0;
    };
    Indexed out;
    // Few colours: keep them exactly.
    std::unordered_map<std::uint32_t, std::uint8_t> exact;
    // Stops as soon as a 257th colour turns up, which is what sends the image on to the grid
    // below.
    for (int y = 0; y < image.height() && exact.size() <= kMaxColours; ++y) {
        for (int x = 0; x < image.width() && exact.size() <= kMaxColours; ++x) {
            const CColor c = image.at(x, y);
            // A new colour's index is the map's size before insertion, matching its place in the
            // palette. The 257th would wrap to 0, but then these indices are never used.
            if (exact.emplace(c.pixel(), static_cast<std::uint8_t>(exact.size())).second) {
                out.palette.push_back(c);
            }
        }
    }
    if (exact.size() <= kMaxColours) {
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                out.indices.push_back(exact[image.at(x, y).pixel()]);
            }
        }
        return out;
    }
    // Drops the colours gathered before the exact attempt was given up; no indices have been
    // written yet.
    out.palette.clear();
    std::vector<Cell> cells(kCells);
    // Keeps each channel's top 5 bits: 208, 209, 212 all become 26, giving cell 26 * 1024 + 26 *
    // 32 + 26 = 27482.
    auto key = [](CColor c) {
        return ((c.red >> 3) << 10) | ((c.green >> 3) << 5) | (c.blue >> 3);
    };
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const CColor c = image.at(x, y);
            Cell& cell = cells[static_cast<std::size_t>(key(c))];
            ++cell.count;
            cell.r += c.red;
            cell.g += c.green;
            cell.b += c.blue;
        }
    }
    std::vector<int> used;
    for (int i = 0; i < kCells; ++i) {
        if (cells[static_cast<std::size_t>(i)].count > 0) used.push_back(i);
    }
    // Cells with equal counts keep their ascending order, so the same image gives the same palette
    // each time.
    std::stable_sort(used.begin(), used.end(), [&](int a, int b) {
        return cells[static_cast<std::size_t>(a)].count > cells[static_cast<std::size_t>(b)].count;
    });
    if (used.size() > kMaxColours) used.resize(kMaxColours);
    for (int i : used) {
        const Cell& c = cells[static_cast<std::size_t>(i)];
        out.palette.push_back(CColor{static_cast<std::uint8_t>(c.r / c.count),
                                     static_cast<std::uint8_t>(c.g / c.count),
                                     static_cast<std::uint8_t>(c.b / c.count)});
    }
    // Remembers the answer for each distinct colour, so the search through the palette runs once
    // per colour rather than once per pixel.
    std::unordered_map<std::uint32_t, std::uint8_t> nearest;
    out.indices.reserve(static_cast<std::size_t>(image.width()) * image.height());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const CColor c = image.at(x, y);
            auto it = nearest.find(c.pixel());
            if (it == nearest.end()) {
                std::size_t best = 0;
                long bestDistance = -1;
                for (std::size_t k = 0; k < out.palette.size(); ++k) {
                    const long dr = c.red - out.palette[k].red;
                    const long dg = c.green - out.palette[k].green;
                    const long db = c.blue - out.palette[k].blue;
                    // Squared distance with green weighted most and blue least: a difference of 2
                    // counts 16 in green, 12 in red and 8 in blue. On a tie the earlier, more used
                    // palette entry wins.
                    const long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
                    if (bestDistance < 0 || d < bestDistance) {
                        bestDistance = d;
                        best = k;
                    }
                }
                it = nearest.emplace(c.pixel(), static_cast<std::uint8_t>(best)).first;
            }
            out.indices.push_back(it->second);
        }
    }
    return out;
}
