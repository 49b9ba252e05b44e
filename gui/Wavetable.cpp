#include "gui/Wavetable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>

#include "gui/EditHistory.h"
#include "model/SynthModel.h"
#include "platform/toolkit/CBitmap.h"
#include "platform/toolkit/COffscreenContext.h"
#include "platform/toolkit/PointerInput.h"

namespace Gui {

namespace {

constexpr int kFineStep = 8;  // fine grid spacing, pixels
constexpr int kFineFirstRow = 5;
constexpr int kFineLastRow = 181;
constexpr int kCoarseStep = 40;  // coarse grid spacing, pixels
constexpr int kCoarseLastColumn = 600;
constexpr int kCoarseFirstRow = 13;
constexpr int kBottomRow = 186;     // value -1
constexpr int kSpectrumBins = 128;  // bars; imaginary parts follow the real ones
constexpr int kBarPitch = 10;       // columns per bar: nine drawn, one gap
constexpr int kBarWidth = 9;
constexpr double kDecadeRows = 93.0;  // rows per factor of 10 in magnitude
constexpr int kWaveLevelOctave = 3;   // octave 3 is level 4, 1024 samples
constexpr double kWaveColumnStep = 1.0 / (8.0 * Wavetable::kPositionToColumn);  // 1024 / 616
constexpr int kWaveStartRow = 94;
constexpr int kMarkerRadius = 2;
constexpr int kCrossBottom = 185;
constexpr int kCrossRight = 615;
constexpr float kMaxWaveDraw = 3.0f;  // samples beyond this are drawn at it (off the area)
constexpr CRect kReadoutX{530, 173, 564, 182};
constexpr CRect kReadoutValue{565, 173, 590, 182};
constexpr long kHeldState = kAnyButton | kAnyModifier;
constexpr std::int32_t kSoft = 1;                  // multiplicity of a point added by a left press
constexpr std::int32_t kSharp = kMaxMultiplicity;  // of one added by a right press

CColor markerColour(std::int32_t multiplicity) {
    if (multiplicity <= 1) return Wavetable::kSoftPoint;
    if (multiplicity == 2) return Wavetable::kMediumPoint;
    return Wavetable::kSharpPoint;
}

bool isEndPoint(const PointSet& set, const Point* p) { return p == set.first() || p == set.last(); }

// Row of a spectrum bar's top for a magnitude: 10 reaches the centre line, 100 the top; zero,
// undefined for the logarithm, and anything up to 1 stay on the bottom row.
int barTop(double m) {
    if (!(m > 0.0)) return kBottomRow;
    if (std::isinf(m)) return 0;
    const double top = std::trunc(kBottomRow - kDecadeRows * std::log10(m));
    return static_cast<int>(std::clamp(top, 0.0, static_cast<double>(kBottomRow)));
}

}  // namespace

Wavetable::Wavetable(SynthModel& model, CBitmap* background, CControlListener* listener, int left,
                     int top)
    : CControl(CRect(left, top, left + kWidth, top + kHeight), listener, kTag, background),
      model(model), offsetX(left), offsetY(top) {}

void Wavetable::draw(CDrawContext* context) { drawWithReadout(context, false, 0, 0.0f); }

void Wavetable::drawWithReadout(CDrawContext* context, bool showReadout, int x, float value) {
    if (context == nullptr) return;
    const bool hasPicture = background != nullptr && background->isLoaded();
    COffscreenContext image =
        hasPicture ? COffscreenContext(context->getFrame(), *background)
                   : COffscreenContext(context->getFrame(), kWidth, kHeight, kWhiteCColor);
    CDrawContext& dc = image;

    // Fine and coarse grid, then the centre line.
    dc.setFrameColor(kFineGrid);
    for (int c = kFineStep; c <= kWidth; c += kFineStep) {
        dc.drawLine(CPoint(c, 0), CPoint(c, kHeight));
    }
    for (int r = kFineFirstRow; r <= kFineLastRow; r += kFineStep) {
        dc.drawLine(CPoint(0, r), CPoint(kWidth, r));
    }
    dc.setFrameColor(kCoarseGrid);
    for (int c = kCoarseStep; c <= kCoarseLastColumn; c += kCoarseStep) {
        dc.drawLine(CPoint(c, 0), CPoint(c, kHeight));
    }
    for (int r = kCoarseFirstRow; r <= kBottomRow; r += kCoarseStep) {
        dc.drawLine(CPoint(0, r), CPoint(kWidth, r));
    }
    dc.setFrameColor(kCentreLine);
    dc.drawLine(CPoint(0, kCentreRow), CPoint(kWidth, kCentreRow));

    {
        const SynthModel::Edit edit = model.edit();
        const int visible = model.editedWavetable();

        // Spectrum bars; those past the right edge would be clipped, so they are left out.
        const float* spectrum = edit.displaySpectrum();
        dc.setFrameColor(kBar);
        for (int k = 0; k < kSpectrumBins && k * kBarPitch < kWidth; ++k) {
            const double re = spectrum[k];
            const double im = spectrum[kSpectrumBins + k];
            const int top = barTop(std::sqrt(re * re + im * im));
            for (int c = k * kBarPitch; c < k * kBarPitch + kBarWidth; ++c) {
                dc.drawLine(CPoint(c, kBottomRow), CPoint(c, top));
                dc.drawPoint(CPoint(c, top), kBarTop);
            }
        }

        // The waveform from the 1024-sample level.
        const float* table = model.levelTable(index(Slot::Wavetable1) + visible, kWaveLevelOctave);
        dc.setFrameColor(kWave);
        dc.moveTo(CPoint(0, kWaveStartRow));
        for (int i = 0; i < kWidth; ++i) {
            float s = table[static_cast<int>(i * kWaveColumnStep)];
            s = std::isfinite(s) ? std::clamp(s, -kMaxWaveDraw, kMaxWaveDraw) : 0.0f;
            dc.lineTo(CPoint(i, static_cast<int>(kCentreRow - kValueRows * s)));
        }

        // The control points, by multiplicity.
        for (const Point* p : edit.points(visible)) {
            const int cx = static_cast<int>(p->x * kPositionToColumn);
            const int cy = static_cast<int>(kMarkerCentreRow - kValueRows * p->y);
            dc.setFrameColor(markerColour(p->multiplicity));
            dc.drawEllipse(CRect(cx - kMarkerRadius, cy - kMarkerRadius, cx + kMarkerRadius,
                                 cy + kMarkerRadius));
        }
    }

    if (showReadout) {
        dc.setFrameColor(kCrosshair);
        const int column = x * kWidth / kPointXMax;
        dc.drawLine(CPoint(column, 0), CPoint(column, kCrossBottom));
        const int row = static_cast<int>((1.0f - value) * kValueRows);
        dc.drawLine(CPoint(0, row), CPoint(kCrossRight, row));
        char text[32];
        dc.setFont(kNormalFontVerySmall);
        dc.setFontColor(kBlackCColor);
        std::snprintf(text, sizeof text, "%d,", x);
        dc.drawString(text, kReadoutX, false, kRightText);
        std::snprintf(text, sizeof text, "%03.2f", static_cast<double>(value));
        dc.drawString(text, kReadoutValue, false, kRightText);
    }

    image.copyFrom(context, size);
    setDirty(false);
}

Point* Wavetable::hitPoint(const SynthModel::Edit& edit, int lx, int ly) const {
    for (Point* p : edit.points(model.editedWavetable())) {
        const double dx = p->x * kPositionToColumn - lx;
        const float dy = (1.0f - p->y) * kValueRows - static_cast<float>(ly);
        if (std::abs(dx) < kHitRadius && std::abs(dy) < static_cast<float>(kHitRadius)) return p;
    }
    return nullptr;
}

void Wavetable::mouse(CDrawContext* context, CPoint& where, long buttons) {
    if (!getMouseEnabled() || context == nullptr) return;
    if (buttons == -1) buttons = context->getMouseButtons();
    const long held = buttons & kHeldState;
    const int lx = where.x - offsetX;
    const int ly = where.y - offsetY;
    if (held == kLButton || held == kRButton) {
        EditScope scope(history);
        const bool left = held == kLButton;
        SynthModel::Edit edit = model.edit();
        const int table = model.editedWavetable();
        Point* p = hitPoint(edit, lx, ly);
        if (p == nullptr || left) {
            if (p == nullptr) {
                const float column = static_cast<float>(lx);
                const auto x = static_cast<std::int32_t>(column * kColumnToPosition);
                const float y = 1.0f - static_cast<float>(ly) * kRowToValue;
                p = edit.insertPoint(x, y, left ? kSoft : kSharp);
            }
            // A press on a free spot that lands on an existing point's position moves that point.
            if (p != nullptr && !isEndPoint(edit.points(table), p)) {
                const std::int32_t x = p->x;
                edit.unlock();
                dragFrom(context, table, x, where);
            }
        } else if (p->multiplicity < kSharp) {
            p->multiplicity = std::max(p->multiplicity, 0) + 1;
            edit.renderWavetable(table);
        } else if (!isEndPoint(edit.points(table), p)) {
            edit.erasePoint(p);
        }
    }
    draw(context);
}

void Wavetable::dragPoint(CDrawContext* context, Point* p, CPoint where) {
    int table = 0;
    std::int32_t x = 0;
    {
        const SynthModel::Edit edit = model.edit();
        table = model.editedWavetable();
        if (p == nullptr || isEndPoint(edit.points(table), p)) return;
        x = p->x;
    }
    dragFrom(context, table, x, where);
}

void Wavetable::dragFrom(CDrawContext* context, int table, std::int32_t x, CPoint where) {
    for (;;) {
        if (!dragStep(context, table, x, where)) return;
        // Waits for the next move while a button or a modifier key is held.
        long b = context->getMouseButtons();
        CPoint now = where;
        while ((b & kHeldState) != 0) {
            context->getMouseLocation(now);
            if (!(now == where)) break;
            context->doIdleStuff();
            b = context->getMouseButtons();
        }
        if ((b & kHeldState) == 0) return;
        where = now;
    }
}

bool Wavetable::dragStep(CDrawContext* context, int table, std::int32_t& x, const CPoint& where) {
    // The lock is held for one step only; between moves the point is found again by position,
    // since another thread may have replaced the set meanwhile.
    SynthModel::Edit edit = model.edit();
    if (model.editedWavetable() != table) return false;
    PointSet& set = edit.editablePoints(table);
    Point* p = set.find(x);
    if (p == nullptr || isEndPoint(set, p)) return false;
    const std::int32_t lower = set.previous(p)->x + 1;
    const std::int32_t upper = set.next(p)->x - 1;
    const auto column = static_cast<float>(where.x - offsetX);
    const auto wanted = static_cast<std::int32_t>(column * kColumnToPosition);
    const std::int32_t position = wanted < lower ? lower : std::min(wanted, upper);
    float value = 1.0f - static_cast<float>(where.y - offsetY) * kRowToValue;
    value = std::clamp(value, -1.0f, 1.0f);
    // Within its neighbours the point keeps its place in the set's order.
    p->x = position;
    p->y = value;
    edit.renderWavetable(table);
    x = position;
    edit.unlock();  // drawing takes the lock itself
    drawWithReadout(context, true, position, value);
    return true;
}

}  // namespace Gui
