// The wavetable drawing area: the visible wavetable's grid, spectrum bars, waveform and control
// points, in which the mouse adds, moves, sharpens and deletes points. Every change goes straight
// into the model's point set and re-renders that wavetable at once.
#pragma once

#include <cstdint>

#include "gui/Layout.h"
#include "model/SynthModel.h"
#include "platform/toolkit/CColor.h"
#include "platform/toolkit/CControl.h"

struct Point;

namespace Gui {

class EditHistory;

class Wavetable : public CControl {
public:
    static constexpr int kWidth = 616;
    static constexpr int kHeight = 187;
    static constexpr long kTag = Layout::kWavetableTag;

    // Mappings between points and local pixels, with their constants as stored.
    static constexpr double kPositionToColumn = 0.0751953125;  // 616 / 8192
    static constexpr float kColumnToPosition = 13.298701f;     // 8192 / 616
    static constexpr float kRowToValue = 0.010752688f;         // 1 / 93
    static constexpr int kCentreRow = 93;                      // value 0
    static constexpr int kMarkerCentreRow = 94;                // value 0 of a point marker
    static constexpr float kValueRows = 93.0f;                 // rows per unit of value
    static constexpr int kHitRadius = 4;                       // a hit lies strictly closer

    static constexpr CColor kFineGrid{246, 246, 246};
    static constexpr CColor kCoarseGrid{236, 236, 236};
    static constexpr CColor kCentreLine{190, 190, 190};
    static constexpr CColor kBar{230, 230, 240};
    static constexpr CColor kBarTop{190, 190, 190};
    static constexpr CColor kWave{100, 122, 155};
    static constexpr CColor kSoftPoint{220, 112, 112};
    static constexpr CColor kMediumPoint{200, 50, 50};
    static constexpr CColor kSharpPoint{128, 0, 0};
    static constexpr CColor kCrosshair{230, 200, 200};

    // left and top: the area's corner in editor pixels. background: bitmap 101 (may be null:
    // white then).
    Wavetable(SynthModel& model, CBitmap* background, CControlListener* listener, int left,
              int top);

    void draw(CDrawContext* context) override;
    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

    // The whole area; with showReadout the crosshair at (x, value) and their numbers.
    // User-interface thread.
    void drawWithReadout(CDrawContext* context, bool showReadout, int x, float value);
    // The first point of the visible wavetable within 3 pixels of the local pixel (lx, ly) on
    // both axes, or null. The caller holds the model's edit lock while it uses the point.
    Point* hitPoint(const SynthModel::Edit& edit, int lx, int ly) const;
    // Moves p with the mouse, within its neighbours, until no button or modifier is held; the
    // end points never move. The caller holds the edit lock at the call.
    void dragPoint(CDrawContext* context, Point* p, CPoint where);

    // The history the area's edits are recorded in (may be null).
    void setHistory(EditHistory* h) { history = h; }

    int getOffsetX() const { return offsetX; }
    int getOffsetY() const { return offsetY; }

private:
    // One step of a drag of the point at x of wavetable t to the editor pixel where; false when
    // that point is gone. Updates x to the point's new position.
    bool dragStep(CDrawContext* context, int table, std::int32_t& x, const CPoint& where);
    void dragFrom(CDrawContext* context, int table, std::int32_t x, CPoint where);

    SynthModel& model;
    int offsetX;
    int offsetY;
    EditHistory* history = nullptr;
};

}  // namespace Gui
