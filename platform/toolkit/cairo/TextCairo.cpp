#include <cairo.h>

#include <cmath>
#include <string>

#include "platform/toolkit/TextRenderer.h"

namespace {

// The toolkit's font sizes are cell heights; an em of this fraction fills such a cell.
constexpr double kEmPerCell = 0.9;

void selectFont(cairo_t* cr, CFont font, int face) {
    const FontDescription d = fontDescription(font);
    cairo_select_font_face(cr, d.family,
                           (face & kItalicFace) ? CAIRO_FONT_SLANT_ITALIC : CAIRO_FONT_SLANT_NORMAL,
                           (face & kBoldFace) ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    // A font with pixelHeight 20 is set at 18 pixels.
    cairo_set_font_size(cr, d.pixelHeight * kEmPerCell);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

}  // namespace

void renderText(Image& target, const CRect& clip, const CRect& rect, std::string_view text,
                const TextStyle& style) {
    CRect area = rect;
    area.bound(clip).bound(target.bounds());
    if (area.isEmpty() || text.empty()) return;
    const std::string line(text);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(target.words()), CAIRO_FORMAT_RGB24, target.width(),
        target.height(), target.width() * 4);
    cairo_t* cr = cairo_create(surface);
    cairo_rectangle(cr, area.left, area.top, area.width(), area.height());
    cairo_clip(cr);
    selectFont(cr, style.font, style.face);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, line.c_str(), &extents);
    cairo_font_extents_t font;
    cairo_font_extents(cr, &font);
    double x = rect.left;
    if (style.align == kCenterText) {
        x = rect.left + (rect.width() - extents.x_advance) / 2.0;
    } else if (style.align == kRightText) {
        x = rect.right - extents.x_advance;
    }
    // Baseline so that the font's ascent and descent sit centred in the rectangle, or the
    // capitals (the ink of an "H") do.
    double y = rect.top + (rect.height() - (font.ascent + font.descent)) / 2.0 + font.ascent;
    if (style.centreCapitals) {
        cairo_text_extents_t capital;
        cairo_text_extents(cr, "H", &capital);
        y = capitalsBaseline(rect, static_cast<int>(std::ceil(-capital.y_bearing - 1e-6)));
    }
    cairo_set_source_rgb(cr, style.color.red / 255.0, style.color.green / 255.0,
                         style.color.blue / 255.0);
    // Truncation toward zero, also left of the target (a wide centred text), as drawn so far.
    // NOLINTNEXTLINE(bugprone-incorrect-roundings)
    cairo_move_to(cr, static_cast<int>(x + 0.5), static_cast<int>(y + 0.5));
    cairo_show_text(cr, line.c_str());
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    cairo_surface_destroy(surface);
    // Cairo leaves the unused top byte as it likes; keep every word 0x00RRGGBB.
    for (int yy = area.top; yy < area.bottom; ++yy) {
        std::uint32_t* row = target.row(yy);
        for (int xx = area.left; xx < area.right; ++xx) row[xx] &= 0x00FFFFFFu;
    }
}

int measureText(std::string_view text, CFont font, int face) {
    if (text.empty()) return 0;
    const std::string line(text);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    selectFont(cr, font, face);
    cairo_text_extents_t extents;
    cairo_text_extents(cr, line.c_str(), &extents);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return static_cast<int>(std::lround(extents.x_advance));
}

bool textRenderingAvailable() { return true; }
