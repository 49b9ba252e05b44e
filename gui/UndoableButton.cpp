/*
 * Runs the base button's press inside an EditScope, which has to exist before the press is handled
 * and last until it returns, so that the edit falls within it.
 */
#include "gui/UndoableButton.h"

#include "gui/EditHistory.h"

namespace Gui {

UndoableButton::UndoableButton(SynthModel& model, const CRect& size, CControlListener* listener,
                               int actionIndex, CBitmap* background, CView* wavetableView,
                               EditHistory* history)
    : Button(model, size, listener, actionIndex, background, wavetableView), history(history) {}

void UndoableButton::mouse(CDrawContext* context, CPoint& where, long buttons) {
    EditScope scope(history);
    Button::mouse(context, where, buttons);
}

}  // namespace Gui
