// One instance of the plug-in, created in this process and driven through its VST 2 interface
// exactly as a VST 2 host drives it: the LV2 shells sit on this, so that both formats take one
// path through the plug-in.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/vst2/Vst2Abi.h"

class Vornalux;

class Vst2Instance {
public:
    // What the instance asks of its host; called on the thread that made the change.
    class Listener {
    public:
        virtual ~Listener() = default;
        // The editor changed parameter index (the host records automation from it).
        virtual void automate(int index, float value) = 0;
    };

    // Null when the instance cannot be made. The listener, if any, must outlive it.
    static std::unique_ptr<Vst2Instance> create(Listener* listener);
    ~Vst2Instance();
    Vst2Instance(const Vst2Instance&) = delete;
    Vst2Instance& operator=(const Vst2Instance&) = delete;

    // Who hears of the editor's parameter changes from now on (null: nobody).
    void setListener(Listener* listener) const noexcept { effect->user = listener; }

    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) const;

    // Audio thread, no allocation.
    void processEvents(VstEvents* events) const noexcept;
    void processReplacing(float** outputs, VstInt32 frames) const noexcept;

    // Any thread: one value each.
    void setParameter(int index, float value) const noexcept;
    float getParameter(int index) const noexcept;

    // The current program's chunk as the plug-in hands it out; valid until the next call that
    // changes the program. Non-audio thread.
    const unsigned char* programChunk(std::size_t& size) const;
    // Reads a program chunk; false when the plug-in refuses it (nothing changed then).
    bool setProgramChunk(const void* data, std::size_t size) const;
    // From now on the table work that automation on the audio thread leaves waits for
    // settleTableWork instead of going to the plug-in's own table worker. Before the audio starts.
    void leaveTableWorkToCaller() const noexcept;
    // Table work waiting for settleTableWork. Any thread, the audio thread included.
    bool hasPendingTableWork() const noexcept;
    // Does the waiting table work at once on this thread; the new tables play from the next
    // block begun after it returns. Non-audio thread, or a host's worker run synchronously
    // between blocks.
    void settleTableWork() const;
    // Makes the current program the initial one ("Init", every parameter at its default), as
    // LV2 hosts expect of a fresh instance. Non-audio thread.
    void startFromInitialProgram() const;

private:
    explicit Vst2Instance(AEffect* effect) : effect(effect) {}
    Vornalux& plugin() const noexcept;
    static VstIntPtr VST_CALL callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                       VstIntPtr value, void* ptr, float opt);

    AEffect* effect;
};
