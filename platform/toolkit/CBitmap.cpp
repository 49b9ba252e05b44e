/*
 * The resource constructor finds and decodes in one go. An absent resource yields null bytes,
 * which decodeBmp refuses, so isLoaded() is false for missing and unreadable pictures alike.
 */
#include "platform/toolkit/CBitmap.h"

#include "platform/resources/Resources.h"
#include "platform/toolkit/BmpFile.h"
#include "platform/toolkit/CDrawContext.h"

CBitmap::CBitmap(int resourceId) : resourceId(resourceId) {
    const ResourceBytes bytes = findResource(kBitmapResourceType, resourceId);
    decodeBmp(bytes.data, bytes.size, pixels);
}

CBitmap::CBitmap(Image pixels) : pixels(std::move(pixels)) {}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset) const {
    if (context != nullptr) context->drawBitmap(*this, rect, offset);
}
