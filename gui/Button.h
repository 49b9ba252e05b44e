// A toolbar button: when a press on it is over, wherever it was released, it runs its edit of the
// visible wavetable's control points and redraws the wavetable area.
#pragma once

#include "platform/toolkit/CKickButton.h"

class SynthModel;

namespace Gui {

// The toolbar's edits, in button order.
enum class ToolAction : int {
    Invert,
    Mirror,
    Shrink,
    Grow,
    Clear,
    Sine,
    Saw,
    Square,
    Pulse,
    Triangle,
    Copy,
    Paste,
};
inline constexpr int kNumToolActions = 12;
inline constexpr long kFirstToolTag = 56;

// Runs one edit on the model's visible wavetable. User-interface thread.
void runToolAction(SynthModel& model, ToolAction action);

class Button : public CKickButton {
public:
    static constexpr int kFrameHeight = 19;

    Button(SynthModel& model, const CRect& size, CControlListener* listener, int actionIndex,
           CBitmap* background, CView* wavetableView);

    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

    int getActionIndex() const { return actionIndex; }
    void setWavetableView(CView* view) { wavetableView = view; }

private:
    SynthModel& model;
    int actionIndex;
    CView* wavetableView;  // not owned; may be null
};

}  // namespace Gui
