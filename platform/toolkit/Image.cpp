/*
 * Stores pixels as packed words and keeps its drawing inside the block: single pixels are tested,
 * while rectangles are cut down first and then handled row by row through the unchecked row
 * pointers.
 */
#include "platform/toolkit/Image.h"

#include <algorithm>

// The word count is computed from the clamped w and h, so both must stay declared before data.
Image::Image(int width, int height, CColor fill)
    : w(std::max(width, 0)), h(std::max(height, 0)),
      data(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill.pixel()) {}

CColor Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return kBlackCColor;
    return CColor::fromPixel(row(y)[x]);
}

void Image::set(int x, int y, CColor c) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    row(y)[x] = c.pixel();
}

void Image::fill(const CRect& r, CColor c) {
    CRect area = r;
    area.bound(bounds());
    const std::uint32_t word = c.pixel();
    for (int y = area.top; y < area.bottom; ++y) {
        std::fill(row(y) + area.left, row(y) + area.right, word);
    }
}

void Image::copyFrom(const Image& src, const CRect& dest, const CPoint& srcOrigin,
                     const CRect& clip) {
    CRect area = dest;
    area.bound(clip).bound(bounds());
    // Keep only the part that has source pixels behind it.
    CRect available(dest.left - srcOrigin.x, dest.top - srcOrigin.y,
                    dest.left - srcOrigin.x + src.width(), dest.top - srcOrigin.y + src.height());
    // With dest.left 10, srcOrigin.x 4 and a source 20 wide, the source covers x 6 to 26, and
    // nothing is copied beyond that.
    area.bound(available);
    if (area.isEmpty()) return;
    const int dx = srcOrigin.x - dest.left;
    const int dy = srcOrigin.y - dest.top;
    for (int y = area.top; y < area.bottom; ++y) {
        const std::uint32_t* from = src.row(y + dy) + area.left + dx;
        std::copy(from, from + area.width(), row(y) + area.left);
    }
}
