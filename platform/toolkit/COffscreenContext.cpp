/*
 * Gives CDrawContext its own pixels as the drawing target, so ordinary drawing calls fill the
 * image and copyFrom then paints it onto another context.
 */
#include "platform/toolkit/COffscreenContext.h"

#include "platform/toolkit/CBitmap.h"

COffscreenContext::COffscreenContext(CFrame* frame, int width, int height, CColor background)
    : OffscreenPixels{Image(width, height, background)}, CDrawContext(frame, &pixels) {}

COffscreenContext::COffscreenContext(CFrame* frame, const CBitmap& bitmap)
    : OffscreenPixels{bitmap.image()}, CDrawContext(frame, &pixels) {}

void COffscreenContext::copyFrom(CDrawContext* dest, const CRect& destRect,
                                 const CPoint& srcOffset) {
    // A null dest is ignored.
    if (dest != nullptr) dest->drawImage(pixels, destRect, srcOffset);
}
