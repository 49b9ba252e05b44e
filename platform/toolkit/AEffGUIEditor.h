// The editor base of a plug-in built with this toolkit: the rectangle it reports, the frame of
// the open window, the update flag that the idle cycle serves, and the toolkit's knob mode.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/toolkit/CFrame.h"
#include "platform/vst2/AEffEditor.h"

class AudioEffect;

class AEffGUIEditor : public AEffEditor {
public:
    // Registers itself as the effect's editor; the effect deletes it.
    explicit AEffGUIEditor(AudioEffect* effect);
    ~AEffGUIEditor() override;

    bool getRect(ERect** out) override;
    bool open(void* parentWindow) override;
    // Gives up the frame (its views survive it). From another thread while the user-interface
    // thread works in the frame (a modal loop, say), it asks that work to end, wakes it and
    // waits for it; from inside that work (a host answering a callback) the frame goes as soon
    // as the work has unwound.
    void close() override;
    // The host's idle call: the update asked for, then the frame's idle cycle.
    void idle() override;
    bool onWheel(float distance) override;
    bool setKnobMode(VstInt32 mode) override;

    // Parameter index now has value; the plug-in calls it from any thread.
    virtual void setParameter(VstInt32 index, float value);
    // The redraw asked for by postUpdate, run by the next idle. User-interface thread.
    virtual void update() {}
    // Asks the next idle to call update. Any thread.
    void postUpdate() { updateFlag.store(true, std::memory_order_relaxed); }
    bool updatePending() const { return updateFlag.load(std::memory_order_relaxed); }
    // One turn of the idle cycle from inside a modal mouse loop.
    virtual void doIdleStuff();

    CFrame* getFrame() const { return frame.get(); }
    void* getParentWindow() const { return systemWindow; }

    // Held by the user-interface thread while it works in the frame: the host's idle, a wheel
    // turn, a system window's messages. Uses nest on one thread; a null editor is no use.
    class FrameUse {
    public:
        explicit FrameUse(AEffGUIEditor* editor);
        ~FrameUse();
        FrameUse(const FrameUse&) = delete;
        FrameUse& operator=(const FrameUse&) = delete;

    private:
        AEffGUIEditor* editor;
    };

protected:
    ERect rect{};
    std::unique_ptr<CFrame> frame;
    std::atomic<bool> updateFlag{false};

private:
    void releaseFrame();

    std::mutex useMutex;                     // held across the outermost FrameUse
    std::atomic<std::thread::id> frameUser;  // the thread holding useMutex, if any
    int useDepth = 0;                        // its nesting; touched by that thread only
    bool closeWhenUnused = false;            // close() came from inside a use
    std::mutex frameLock;                    // the frame pointer against a close on two threads
};
