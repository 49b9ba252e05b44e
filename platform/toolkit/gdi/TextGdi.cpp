#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/toolkit/TextRenderer.h"

namespace {

HFONT createFont(CFont font, int face) {
    const FontDescription d = fontDescription(font);
    // A positive height asks for the cell height rather than the character height, so pixelHeight
    // goes in unscaled.
    return CreateFontA(d.pixelHeight, 0, 0, 0, (face & kBoldFace) ? FW_BOLD : FW_NORMAL,
                       (face & kItalicFace) ? TRUE : FALSE, FALSE, FALSE, ANSI_CHARSET,
                       OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       VARIABLE_PITCH | FF_SWISS, d.family);
}

}  // namespace

void renderText(Image& target, const CRect& clip, const CRect& rect, std::string_view text,
                const TextStyle& style) {
    CRect area = rect;
    area.bound(clip).bound(target.bounds());
    if (area.isEmpty() || text.empty()) return;
    // GDI draws into a DIB section holding a copy of the area, which is then copied back.
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = area.width();
    info.bmiHeader.biHeight = -area.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP dib = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dc == nullptr || dib == nullptr || bits == nullptr) {
        if (dib != nullptr) DeleteObject(dib);
        if (dc != nullptr) DeleteDC(dc);
        return;
    }
    auto* words = static_cast<std::uint32_t*>(bits);
    for (int y = 0; y < area.height(); ++y) {
        const std::uint32_t* from = target.row(area.top + y) + area.left;
        std::copy(from, from + area.width(), words + static_cast<std::size_t>(y) * area.width());
    }
    HGDIOBJ oldBitmap = SelectObject(dc, dib);
    HFONT hfont = createFont(style.font, style.face);
    HGDIOBJ oldFont = SelectObject(dc, hfont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(style.color.red, style.color.green, style.color.blue));
    RECT r{rect.left - area.left, rect.top - area.top, rect.right - area.left,
           rect.bottom - area.top};
    UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    if (style.centreCapitals) {
        // The line's top where the capitals' baseline asks for it; the copy of the area clips.
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        GLYPHMETRICS glyph{};
        const MAT2 identity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        int capitals = metrics.tmAscent - metrics.tmInternalLeading;
        if (GetGlyphOutlineA(dc, 'H', GGO_METRICS, &glyph, 0, nullptr, &identity) != GDI_ERROR)
            capitals = glyph.gmptGlyphOrigin.y;
        r.top = capitalsBaseline(rect, capitals) - metrics.tmAscent - area.top;
        r.bottom = r.top + metrics.tmHeight;
        format = DT_SINGLELINE | DT_TOP | DT_NOCLIP | DT_NOPREFIX;
    }
    format |= style.align == kLeftText ? DT_LEFT : style.align == kRightText ? DT_RIGHT : DT_CENTER;
    const std::string line(text);
    DrawTextA(dc, line.c_str(), static_cast<int>(line.size()), &r, format);
    GdiFlush();
    for (int y = 0; y < area.height(); ++y) {
        const std::uint32_t* from = words + static_cast<std::size_t>(y) * area.width();
        std::uint32_t* to = target.row(area.top + y) + area.left;
        for (int x = 0; x < area.width(); ++x) to[x] = from[x] & 0x00FFFFFFu;
    }
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(hfont);
    DeleteObject(dib);
    DeleteDC(dc);
}

int measureText(std::string_view text, CFont font, int face) {
    if (text.empty()) return 0;
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT hfont = createFont(font, face);
    HGDIOBJ old = SelectObject(dc, hfont);
    SIZE extent{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &extent);
    SelectObject(dc, old);
    DeleteObject(hfont);
    DeleteDC(dc);
    return extent.cx;
}

bool textRenderingAvailable() { return true; }
