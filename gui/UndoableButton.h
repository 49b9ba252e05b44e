// A toolbar button whose edit is recorded in the editor's undo history.
#pragma once

#include "gui/Button.h"

namespace Gui {

class EditHistory;

class UndoableButton : public Button {
public:
    UndoableButton(SynthModel& model, const CRect& size, CControlListener* listener,
                   int actionIndex, CBitmap* background, CView* wavetableView,
                   EditHistory* history);

    void mouse(CDrawContext* context, CPoint& where, long buttons = -1) override;

private:
    EditHistory* history;  // not owned; may be null
};

}  // namespace Gui
