/*
 * Turns pointer movement into a value and the value into a handle position, measuring angles
 * clockwise from 12 o'clock both ways. While the left button is down, mouse keeps control: it sets
 * the value, tells the listener and gives the idle cycle a turn on each round, without drawing
 * anything itself. All knobs share one mode.
 */
#include "platform/toolkit/CKnob.h"

#include <cmath>
#include <numbers>

#include "platform/toolkit/CBitmap.h"
#include "platform/toolkit/CDrawContext.h"
#include "platform/toolkit/PointerInput.h"

namespace {

int knobMode = kCircularMode;

// The handle sweeps 270 degrees, from lower left (value min) to lower right (value max).
constexpr double kSweep = 1.5 * std::numbers::pi;
constexpr double kStartAngle = 1.25 * std::numbers::pi;  // from 12 o'clock, clockwise: -135 deg

}  // namespace

void setGlobalKnobMode(int mode) { knobMode = mode; }
int globalKnobMode() { return knobMode; }

CKnob::CKnob(const CRect& size, CControlListener* listener, long tag, CBitmap* background,
             CBitmap* handle, const CPoint& offset)
    : CControl(size, listener, tag, background), handle(handle), offset(offset) {}

void CKnob::draw(CDrawContext* context) {
    if (background != nullptr) background->draw(context, size, offset);
    drawHandle(context);
    setDirty(false);
}

void CKnob::drawHandle(CDrawContext* context) {
    const float range = vmax - vmin;
    // An empty range would divide by zero, so the handle then rests at the lower left. Otherwise a
    // v of 0.5 gives 1.25 pi + 0.75 pi = 2 pi, straight up.
    const double v = range != 0.0f ? (getValue() - vmin) / range : 0.0;
    const double angle = kStartAngle + v * kSweep;  // clockwise from 12 o'clock
    const double cx = (size.left + size.right - 1) / 2.0;
    const double cy = (size.top + size.bottom - 1) / 2.0;
    const double radius = std::min(size.width(), size.height()) / 2.0 - insetValue;
    const CPoint tip(static_cast<int>(std::lround(cx + radius * std::sin(angle))),
                     static_cast<int>(std::lround(cy - radius * std::cos(angle))));
    if (handle != nullptr) {
        const CRect r(tip.x - handle->getWidth() / 2, tip.y - handle->getHeight() / 2,
                      tip.x - handle->getWidth() / 2 + handle->getWidth(),
                      tip.y - handle->getHeight() / 2 + handle->getHeight());
        handle->draw(context, r);
    } else {
        context->setFrameColor(colorHandle);
        context->drawLine(CPoint(static_cast<int>(cx), static_cast<int>(cy)), tip);
    }
}

float CKnob::valueFromAngle(const CPoint& where) const {
    const double cx = (size.left + size.right) / 2.0;
    const double cy = (size.top + size.bottom) / 2.0;
    // Passing x before y puts zero at the top and makes the angle grow clockwise on a screen whose
    // y grows downwards.
    double angle = std::atan2(where.x - cx, cy - where.y);  // clockwise from 12 o'clock
    if (angle < 0) angle += 2 * std::numbers::pi;
    double v = (angle - kStartAngle) / kSweep;
    // A full turn is 4/3 in units of v: at 3 o'clock the angle 0.5 pi gives -0.5, which becomes
    // 0.83. Results from 1 to 4/3 lie in the gap, whose middle is 7/6, so 1.1 (right of the
    // bottom) ends as 1 and 1.23 (left of it) as 0.
    if (v < 0) v += 2 * std::numbers::pi / kSweep;
    // The gap at the bottom belongs to the nearer end.
    if (v > 1.0) v = v < (1.0 + 2 * std::numbers::pi / kSweep) / 2 ? 1.0 : 0.0;
    return static_cast<float>(vmin + v * (vmax - vmin));
}

void CKnob::mouse(CDrawContext* context, CPoint& where, long buttons) {
    if (!getMouseEnabled()) return;
    if (buttons == -1) buttons = context->getMouseButtons();
    if ((buttons & kLButton) == 0) return;
    // Read once, so a change of the global mode does not affect a drag already under way.
    const int mode = globalKnobMode();
    // Linear mode measures from a base point, moved whenever shift changes the scale.
    float baseValue = getValue();
    CPoint basePoint = where;
    long baseShift = buttons & kShift;
    CPoint last = where;
    // In the circular modes the press alone moves the value to the pointer's angle; in linear mode
    // it changes nothing until the pointer moves.
    if (mode != kLinearMode) {
        setValue(valueFromAngle(where));
        bounceValue();
        if (isDirty()) notifyListener(context);
    }
    for (;;) {
        const long held = context->getMouseButtons();
        if ((held & kLButton) == 0) break;
        CPoint p;
        context->getMouseLocation(p);
        if ((held & kShift) != baseShift) {
            // Measuring afresh from the current value and point keeps the value from jumping when
            // the scale changes tenfold.
            baseValue = getValue();
            basePoint = p;
            baseShift = held & kShift;
        }
        if (p != last) {
            float v = 0.0f;
            if (mode == kLinearMode) {
                const float range =
                    static_cast<float>(kLinearRange * (baseShift ? kFineFactor : 1));
                // On a range of 0 to 1, moving up 50 pixels adds 0.25, or 0.025 with shift.
                v = baseValue + static_cast<float>(basePoint.y - p.y) * (vmax - vmin) / range;
            } else {
                v = valueFromAngle(p);
            }
            setValue(v);
            bounceValue();
            if (isDirty()) notifyListener(context);
            last = p;
        }
        context->doIdleStuff();
    }
}

bool CKnob::onWheel(CDrawContext* context, const CPoint&, float distance) {
    if (!getMouseEnabled()) return false;
    // The step grows with the range: at wheelInc 0.1 and distance 1, a range of 0 to 50 moves by
    // 5.
    setValue(getValue() + distance * wheelInc * (vmax - vmin));
    bounceValue();
    if (isDirty()) notifyListener(context);
    return true;
}
