// Base of a plug-in's editor window as the host drives it through the dispatcher.
#pragma once

#include "platform/vst2/Vst2Abi.h"

class AudioEffect;

class AEffEditor {
public:
    explicit AEffEditor(AudioEffect* effect) : effect(effect) {}
    virtual ~AEffEditor() = default;

    // The window's rectangle; false when there is none. User-interface thread.
    virtual bool getRect(ERect** rect) {
        if (rect != nullptr) *rect = nullptr;
        return false;
    }
    // Opens the editor inside the host's window (HWND on Windows, X11 Window id on Linux).
    virtual bool open(void* parentWindow) {
        systemWindow = parentWindow;
        return false;
    }
    virtual void close() { systemWindow = nullptr; }
    virtual void idle() {}
    virtual bool onKeyDown(VstInt32 character, VstIntPtr virtualKey, float modifiers) {
        (void)character, (void)virtualKey, (void)modifiers;
        return false;
    }
    virtual bool onKeyUp(VstInt32 character, VstIntPtr virtualKey, float modifiers) {
        (void)character, (void)virtualKey, (void)modifiers;
        return false;
    }
    // Mouse wheel forwarded by the plug-in; true when used.
    virtual bool onWheel(float distance) {
        (void)distance;
        return false;
    }
    virtual bool setKnobMode(VstInt32 mode) {
        (void)mode;
        return false;
    }

    AudioEffect* getEffect() const { return effect; }

protected:
    AudioEffect* effect;
    void* systemWindow = nullptr;
};
