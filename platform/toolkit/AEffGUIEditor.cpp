/*
 * Joins a host window to the frame that draws in it. open only stores the parent handle and
 * creates no frame here, so idle and onWheel test frame before using it, and close destroys it.
 */
#include "platform/toolkit/AEffGUIEditor.h"

#include "platform/toolkit/CDrawContext.h"
#include "platform/toolkit/CKnob.h"
#include "platform/vst2/AudioEffect.h"

AEffGUIEditor::AEffGUIEditor(AudioEffect* effect) : AEffEditor(effect) {
    if (effect != nullptr) effect->setEditor(this);
}

AEffGUIEditor::~AEffGUIEditor() = default;

bool AEffGUIEditor::getRect(ERect** out) {
    if (out == nullptr) return false;
    *out = &rect;
    return true;
}

bool AEffGUIEditor::open(void* parentWindow) {
    systemWindow = parentWindow;
    return true;
}

void AEffGUIEditor::close() {
    frame.reset();
    systemWindow = nullptr;
}

void AEffGUIEditor::idle() {
    // The flag is cleared before update runs, so a postUpdate arriving during update survives for
    // the next idle.
    if (updateFlag.exchange(false, std::memory_order_relaxed)) update();
    if (frame) frame->idle();
}

void AEffGUIEditor::doIdleStuff() { idle(); }

bool AEffGUIEditor::onWheel(float distance) {
    if (!frame) return false;
    // This context draws nothing; it only converts the cursor's screen position to editor pixels.
    CDrawContext context(frame.get(), &frame->backBuffer());
    CPoint where;
    context.getMouseLocation(where);
    return frame->wheel(where, distance);
}

bool AEffGUIEditor::setKnobMode(VstInt32 mode) {
    setGlobalKnobMode(static_cast<int>(mode));
    return true;
}

void AEffGUIEditor::setParameter(VstInt32, float) {}
