// Plug-in side of the VST 2 interface, version 2 operations: events, identity, pins, capabilities.
#pragma once

#include "platform/vst2/AudioEffect.h"

class AudioEffectX : public AudioEffect {
public:
    AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);

    VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                         float opt) override;

    // Events of the next block; answer 1 when taken. Audio thread.
    virtual VstInt32 processEvents(VstEvents* events) {
        (void)events;
        return 0;
    }
    virtual bool canParameterBeAutomated(VstInt32 index) {
        (void)index;
        // Every index is reported as automatable, even one out of range, unless a plug-in
        // overrides this.
        return true;
    }
    virtual bool string2parameter(VstInt32 index, char* text) {
        (void)index, (void)text;
        return false;
    }
    // No capacity comes with the buffer; overrides have to keep to the conventional
    // kVstMaxProgNameLen, terminator included.
    virtual bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) {
        (void)category, (void)index, (void)text;
        return false;
    }
    virtual bool getInputProperties(VstInt32 index, VstPinProperties* properties) {
        (void)index, (void)properties;
        return false;
    }
    virtual bool getOutputProperties(VstInt32 index, VstPinProperties* properties) {
        (void)index, (void)properties;
        return false;
    }
    // Follows the flag set by isSynth(): with the bit set the answer is kPlugCategSynth, otherwise
    // kPlugCategUnknown. An effect that wants kPlugCategEffect has to override this.
    virtual VstPlugCategory getPlugCategory() {
        return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
    }
    // The text buffer has no stated size here either: kVstMaxEffectNameLen gives 32 bytes, so 31
    // characters and the terminator.
    virtual bool getEffectName(char* name) {
        (void)name;
        return false;
    }
    virtual bool getVendorString(char* text) {
        (void)text;
        return false;
    }
    virtual bool getProductString(char* text) {
        (void)text;
        return false;
    }
    virtual VstInt32 getVendorVersion() { return 0; }
    // The pointer may be null, since the dispatcher doesn't check it for this opcode.
    virtual VstIntPtr vendorSpecific(VstInt32 arg1, VstIntPtr arg2, void* ptr, float floatArg) {
        (void)arg1, (void)arg2, (void)ptr, (void)floatArg;
        return 0;
    }
    // 1 yes, -1 no, 0 don't know.
    virtual VstInt32 canDo(char* text) {
        (void)text;
        return 0;
    }
    virtual VstInt32 getTailSize() { return 0; }
    virtual VstInt32 getVstVersion() { return kVstVersion; }
    virtual bool setBypass(bool onOff) {
        (void)onOff;
        return false;
    }
    virtual VstInt32 startProcess() { return 0; }
    virtual VstInt32 stopProcess() { return 0; }

    void isSynth(bool state) { setFlag(effFlagsIsSynth, state); }
    void noTail(bool state) { setFlag(effFlagsNoSoundInStop, state); }
    // Asks the host for MIDI.
    void wantEvents();
    // The host's answer to audioMasterGetCurrentProcessLevel for the calling thread;
    // kVstProcessLevelUnknown without a host or when it does not say. Any thread.
    VstInt32 getCurrentProcessLevel();

    static constexpr VstInt32 kVstVersion = 2300;
};
