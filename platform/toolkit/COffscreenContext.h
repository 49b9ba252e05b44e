// A context drawing into an image of its own, to be copied onto another context when complete.
#pragma once

#include "platform/toolkit/CDrawContext.h"

// Holds the image so that it exists before the context base that draws into it.
struct OffscreenPixels {
    Image pixels;
};

class COffscreenContext : private OffscreenPixels, public CDrawContext {
public:
    // An image of the given size in one colour.
    COffscreenContext(CFrame* frame, int width, int height, CColor background = kBlackCColor);
    // An image that starts as a copy of the bitmap.
    COffscreenContext(CFrame* frame, const CBitmap& bitmap);

    int getWidth() const { return pixels.width(); }
    int getHeight() const { return pixels.height(); }
    // Copies the image, from srcOffset on, into destRect of dest.
    void copyFrom(CDrawContext* dest, const CRect& destRect, const CPoint& srcOffset = CPoint());
};
