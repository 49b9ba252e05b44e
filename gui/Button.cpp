/*
 * Connects the toolbar to the model: a button turns its index into a ToolAction, runs that edit
 * and redraws the wavetable area. The model reference and view pointer are borrowed, so both must
 * outlive the button or, for the view, be replaced through setWavetableView.
 */
#include "gui/Button.h"

#include "model/SynthModel.h"

namespace Gui {

// There is no default case, so a value outside the enumeration changes nothing.
void runToolAction(SynthModel& model, ToolAction action) {
    switch (action) {
    case ToolAction::Invert:
        model.invertPoints();
        break;
    case ToolAction::Mirror:
        model.mirrorPoints();
        break;
    case ToolAction::Shrink:
        model.shrinkPoints();
        break;
    case ToolAction::Grow:
        model.growPoints();
        break;
    case ToolAction::Clear:
        model.clearPoints();
        break;
    case ToolAction::Sine:
        model.presetSine();
        break;
    case ToolAction::Saw:
        model.presetSaw();
        break;
    case ToolAction::Square:
        model.presetSquare();
        break;
    case ToolAction::Pulse:
        model.presetPulse();
        break;
    case ToolAction::Triangle:
        model.presetTriangle();
        break;
    case ToolAction::Copy:
        model.copyPoints();
        break;
    case ToolAction::Paste:
        model.pastePoints();
        break;
    }
}

// The control tag is 56 plus the index, so button 11 gets tag 67.
Button::Button(SynthModel& model, const CRect& size, CControlListener* listener, int actionIndex,
               CBitmap* background, CView* wavetableView)
    : CKickButton(size, listener, kFirstToolTag + actionIndex, kFrameHeight, background,
                  CPoint(0, 0)),
      model(model), actionIndex(actionIndex), wavetableView(wavetableView) {}

// The base class handles the press first. The range check must precede the cast, and the redraw
// comes last so that it shows the edited points.
void Button::mouse(CDrawContext* context, CPoint& where, long buttons) {
    CKickButton::mouse(context, where, buttons);
    if (actionIndex >= 0 && actionIndex < kNumToolActions) {
        runToolAction(model, static_cast<ToolAction>(actionIndex));
    }
    if (wavetableView != nullptr) wavetableView->redraw();
}

}  // namespace Gui
