// A picture the controls draw from: a module resource of type "BITMAP", decoded once.
#pragma once

#include "platform/toolkit/Geometry.h"
#include "platform/toolkit/Image.h"

class CDrawContext;

inline constexpr const char* kBitmapResourceType = "BITMAP";

class CBitmap {
public:
    // Loads the BITMAP resource with this id; isLoaded() tells whether it was found and read.
    explicit CBitmap(int resourceId);
    // A bitmap of given pixels (tools and tests).
    explicit CBitmap(Image pixels);

    bool isLoaded() const { return !pixels.empty(); }
    int getResourceId() const { return resourceId; }
    int getWidth() const { return pixels.width(); }
    int getHeight() const { return pixels.height(); }
    const Image& image() const { return pixels; }

    // Copies the part starting at offset into rect of the context.
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint()) const;

private:
    int resourceId = 0;
    Image pixels;
};
