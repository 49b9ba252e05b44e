// A block of opaque pixels in memory, one 32-bit word 0x00RRGGBB each, rows top to bottom with no
// padding. Every drawing surface of the toolkit (window back buffers, off-screen images, bitmaps)
// is one of these.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/toolkit/CColor.h"
#include "platform/toolkit/Geometry.h"

class Image {
public:
    Image() = default;
    Image(int width, int height, CColor fill = kBlackCColor);

    int width() const { return w; }
    int height() const { return h; }
    bool empty() const { return w <= 0 || h <= 0; }
    CRect bounds() const { return {0, 0, w, h}; }

    // Pixel access; reads outside answer black, writes outside are dropped.
    CColor at(int x, int y) const;
    void set(int x, int y, CColor c);
    // Unchecked word access for the rasterisers, which clip first.
    std::uint32_t* row(int y) { return data.data() + static_cast<std::size_t>(y) * w; }
    const std::uint32_t* row(int y) const { return data.data() + static_cast<std::size_t>(y) * w; }
    std::uint32_t* words() { return data.data(); }

    void fill(const CRect& r, CColor c);
    // Copies the source pixels starting at srcOrigin into dest, clipped to both images and clip.
    void copyFrom(const Image& src, const CRect& dest, const CPoint& srcOrigin, const CRect& clip);

private:
    int w = 0;
    int h = 0;
    std::vector<std::uint32_t> data;
};
