// A cairo drawing surface for the art: filled and outlined shapes on whole pixels, text in boxes,
// and the finished pixels as an Image.
#pragma once

#include <cairo.h>

#include <string_view>

#include "platform/toolkit/Image.h"

enum class Align { Left, Centre, Right };

class Canvas {
public:
    Canvas(int width, int height, CColor background);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() { return context; }
    int width() const { return w; }
    int height() const { return h; }

    void colour(CColor c);
    // The pixels of r (right and bottom exclusive).
    void fill(const CRect& r, CColor c);
    // A one-pixel outline on the edge pixels of r.
    void outline(const CRect& r, CColor c);
    // Edges lit from the upper left (raised) or shaded there (sunken).
    void bevel(const CRect& r, CColor light, CColor dark);
    // A line between pixel centres.
    void line(double x0, double y0, double x1, double y1, CColor c, double width = 1.0);
    // A filled triangle pointing down, centred on cx, its top at y.
    void downArrow(double cx, double y, double halfWidth, CColor c);
    // One line of text, centred vertically in r.
    void text(std::string_view s, const CRect& r, double size, bool bold, CColor c,
              Align align = Align::Left);
    // Text written upwards (rotated a quarter turn), centred in r.
    void verticalText(std::string_view s, const CRect& r, double size, bool bold, CColor c);

    Image toImage();

private:
    void font(double size, bool bold);

    int w;
    int h;
    cairo_surface_t* surface;
    cairo_t* context;
};

// Reduces an image to at most 256 colours: the palette and one index per pixel.
struct Indexed {
    std::vector<CColor> palette;
    std::vector<std::uint8_t> indices;
};
Indexed quantize(const Image& image);
