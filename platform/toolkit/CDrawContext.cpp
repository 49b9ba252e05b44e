/*
 * Draws onto a target image and tells the frame which parts of its window changed. Primitives
 * write through the clip, which stays inside the target, and report their area to touched. The
 * mouse and idle queries ask the frame when there is one and the installed pointer input
 * otherwise, so a control's modal loop can run with or without a frame.
 */
#include "platform/toolkit/CDrawContext.h"

#include <cstdlib>

#include "platform/toolkit/CBitmap.h"
#include "platform/toolkit/CFrame.h"
#include "platform/toolkit/PointerInput.h"
#include "platform/toolkit/TextRenderer.h"

CDrawContext::CDrawContext(CFrame* frame, Image* target)
    : frame(frame), target(target), clip(target->bounds()) {}

void CDrawContext::setClipRect(const CRect& r) {
    clip = r;
    // plot tests the clip alone, so a clip beyond the image would let it write outside the pixels.
    clip.bound(target->bounds());
}

void CDrawContext::touched(const CRect& r) {
    // Only the back buffer stands for the window; drawing to another image marks nothing.
    if (frame != nullptr && target == &frame->backBuffer()) frame->invalidScreen(r);
}

void CDrawContext::plot(int x, int y, std::uint32_t word) {
    if (clip.pointInside(CPoint(x, y))) target->row(y)[x] = word;
}

void CDrawContext::lineTo(const CPoint& p) {
    // Bresenham's walk from the pen to p, one pixel per step of the longer axis.
    const std::uint32_t word = frameColor.pixel();
    int x = pen.x;
    int y = pen.y;
    const int dx = std::abs(p.x - x);
    const int dy = -std::abs(p.y - y);
    const int sx = x < p.x ? 1 : -1;
    const int sy = y < p.y ? 1 : -1;
    // err weighs the two axes against each other. From (0,0) to (3,1) it starts at 3 - 1 = 2, and
    // the walk plots (0,0), (1,0), (2,1), (3,1).
    int err = dx + dy;
    for (;;) {
        plot(x, y, word);
        if (x == p.x && y == p.y) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
    // One is added because right and bottom are exclusive; min and max serve lines drawn
    // backwards.
    touched(CRect(std::min(pen.x, p.x), std::min(pen.y, p.y), std::max(pen.x, p.x) + 1,
                  std::max(pen.y, p.y) + 1));
    pen = p;
}

void CDrawContext::drawLine(const CPoint& from, const CPoint& to) {
    moveTo(from);
    lineTo(to);
}

void CDrawContext::drawPoint(const CPoint& p, CColor c) {
    plot(p.x, p.y, c.pixel());
    touched(CRect(p.x, p.y, p.x + 1, p.y + 1));
}

void CDrawContext::fillRect(const CRect& r) {
    CRect area = r;
    area.bound(clip);
    target->fill(area, fillColor);
    touched(area);
}

void CDrawContext::drawRect(const CRect& r) {
    if (r.isEmpty()) return;
    const CPoint topLeft(r.left, r.top);
    const CPoint topRight(r.right - 1, r.top);
    const CPoint bottomRight(r.right - 1, r.bottom - 1);
    const CPoint bottomLeft(r.left, r.bottom - 1);
    // Each line starts on the pixel where the one before ended; the pen finishes at the top-left
    // corner.
    drawLine(topLeft, topRight);
    drawLine(topRight, bottomRight);
    drawLine(bottomRight, bottomLeft);
    drawLine(bottomLeft, topLeft);
}

void CDrawContext::drawEllipse(const CRect& r) {
    // The midpoint walk over one quadrant, mirrored into the other three; an odd width or height
    // puts the right or lower half one pixel further out.
    const int w = std::abs(r.right - r.left);
    const int h = std::abs(r.bottom - r.top);
    const int left = std::min(r.left, r.right);
    const int top = std::min(r.top, r.bottom);
    // A width of 4 gives rx 2 and ex 0, five pixels from left to left + 4; a width of 5 gives rx 2
    // and ex 1, with the right edge at left + 5.
    const int rx = w / 2;
    const int ry = h / 2;
    const int cx = left + rx;
    const int cy = top + ry;
    const int ex = w % 2;
    const int ey = h % 2;
    const std::uint32_t word = frameColor.pixel();
    auto plot4 = [&](int x, int y) {
        plot(cx + x + ex, cy + y + ey, word);
        plot(cx - x, cy + y + ey, word);
        plot(cx + x + ex, cy - y, word);
        plot(cx - x, cy - y, word);
    };
    touched(CRect(left, top, left + w + 1, top + h + 1));
    // With a half axis of zero there is no curve to walk: a width of 1 and a height of 4 give a
    // bar two pixels wide and five high.
    if (rx == 0 || ry == 0) {
        for (int y = 0; y <= ry; ++y) {
            for (int x = 0; x <= rx; ++x) plot4(x, y);
        }
        return;
    }
    const double rx2 = static_cast<double>(rx) * rx;
    const double ry2 = static_cast<double>(ry) * ry;
    int x = 0;
    int y = ry;
    // The sign of p tells on which side of the ellipse the midpoint between the two candidate
    // pixels lies. This flatter part steps x every turn and lowers y when p is not negative. For
    // rx = ry = 2, p goes -3, 9, 21 and the pixels are (0,2) and (1,2).
    double p = ry2 - rx2 * ry + 0.25 * rx2;
    while (ry2 * x <= rx2 * y) {
        plot4(x, y);
        ++x;
        if (p < 0) {
            p += 2 * ry2 * x + ry2;
        } else {
            --y;
            p += 2 * ry2 * x - 2 * rx2 * y + ry2;
        }
    }
    // On the steep part y falls every turn and x grows only when p is not positive, so p is
    // computed afresh for a midpoint between two columns. The same circle adds (2,1) and (2,0).
    p = ry2 * (x + 0.5) * (x + 0.5) + rx2 * (y - 1.0) * (y - 1.0) - rx2 * ry2;
    while (y >= 0) {
        plot4(x, y);
        --y;
        if (p > 0) {
            p += rx2 - 2 * rx2 * y;
        } else {
            ++x;
            p += 2 * ry2 * x - 2 * rx2 * y + rx2;
        }
    }
}

void CDrawContext::drawString(std::string_view text, const CRect& r, bool opaque,
                              CHoriTxtAlign align) {
    if (opaque) fillRect(r);
    renderText(*target, clip, r, text, TextStyle{font, fontFace, fontColor, align});
    CRect area = r;
    touched(area.bound(clip));
}

void CDrawContext::drawCapitals(std::string_view text, const CRect& r, CHoriTxtAlign align) {
    TextStyle style{font, fontFace, fontColor, align};
    style.centreCapitals = true;
    renderText(*target, clip, r, text, style);
    CRect area = r;
    touched(area.bound(clip));
}

int CDrawContext::getStringWidth(std::string_view text) const {
    return measureText(text, font, fontFace);
}

void CDrawContext::drawBitmap(const CBitmap& bitmap, const CRect& rect, const CPoint& offset) {
    drawImage(bitmap.image(), rect, offset);
}

void CDrawContext::drawImage(const Image& image, const CRect& rect, const CPoint& offset) {
    target->copyFrom(image, rect, offset, clip);
    CRect area = rect;
    touched(area.bound(clip));
}

long CDrawContext::getMouseButtons() const {
    if (frame != nullptr) return frame->mouseButtons();
    PointerInput* input = installedPointerInput();
    return input != nullptr ? input->buttons() : 0;
}

void CDrawContext::getMouseLocation(CPoint& where) const {
    CPoint screen;
    if (frame != nullptr) {
        screen = frame->cursorScreenPosition();
    } else if (PointerInput* input = installedPointerInput()) {
        screen = input->screenPosition();
    }
    // With the origin at (100,50), screen position (110,60) becomes (10,10).
    const CPoint origin = getWindowOrigin();
    where = CPoint(screen.x - origin.x, screen.y - origin.y);
}

CPoint CDrawContext::getWindowOrigin() const {
    return frame != nullptr ? frame->getScreenOrigin() : CPoint();
}

bool CDrawContext::escapeHeld() const {
    if (frame != nullptr) return frame->escapeHeld();
    PointerInput* input = installedPointerInput();
    return input != nullptr && input->escapeHeld();
}

bool CDrawContext::inputEnded() const {
    if (frame != nullptr) return frame->inputEnded();
    PointerInput* input = installedPointerInput();
    // Having no input source counts as ended, so a modal loop that tests this does not wait for a
    // button release that cannot come.
    return input == nullptr || !input->alive();
}

void CDrawContext::doIdleStuff() {
    if (frame != nullptr) {
        frame->doIdleStuff();
    } else if (PointerInput* input = installedPointerInput()) {
        input->tick();
    }
}
