/*
 * Keeps the frame alive while a thread works in it. FrameUse takes useMutex for the outermost use
 * and counts nested ones; close either waits for that mutex or, called from inside a use, leaves a
 * flag that the last FrameUse destructor serves. Both ways end in releaseFrame.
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
    if (frameUser.load() == std::this_thread::get_id()) {
        // Inside the frame's own work on this thread: its loops end and the last use lets go.
        closeWhenUnused = true;
        if (frame) frame->requestClose();
        return;
    }
    {
        // This block ends before useMutex is taken: the thread inside the frame may need frameLock
        // in releaseFrame before it gives useMutex up, so holding both here could deadlock.
        std::lock_guard pointer(frameLock);
        if (frame) frame->requestClose();
    }
    std::lock_guard unused(useMutex);
    releaseFrame();
}

void AEffGUIEditor::releaseFrame() {
    {
        std::lock_guard pointer(frameLock);
        frame.reset();
    }
    systemWindow = nullptr;
}

AEffGUIEditor::FrameUse::FrameUse(AEffGUIEditor* editor) : editor(editor) {
    if (editor == nullptr) return;
    // Only this thread stores its own id, so the test holds without the mutex. A nested use skips
    // the lock, which std::mutex cannot take twice.
    if (editor->frameUser.load() != std::this_thread::get_id()) {
        editor->useMutex.lock();
        editor->frameUser.store(std::this_thread::get_id());
    }
    ++editor->useDepth;
}

AEffGUIEditor::FrameUse::~FrameUse() {
    if (editor == nullptr || --editor->useDepth > 0) return;
    if (editor->closeWhenUnused) {
        editor->closeWhenUnused = false;
        editor->releaseFrame();
    }
    // Cleared before the unlock; afterwards it could wipe the id of the next holder.
    editor->frameUser.store(std::thread::id());
    editor->useMutex.unlock();
}

void AEffGUIEditor::idle() {
    FrameUse use(this);
    if (updateFlag.exchange(false, std::memory_order_relaxed)) update();
    // update may have closed the editor from inside this use, so the frame is tested after it.
    if (frame && !frame->closeRequested()) frame->idle();
}

void AEffGUIEditor::doIdleStuff() { idle(); }

bool AEffGUIEditor::onWheel(float distance) {
    FrameUse use(this);
    if (!frame || frame->closeRequested()) return false;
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
