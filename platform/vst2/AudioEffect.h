// Plug-in side of the VST 2 interface, version 1 operations: the AEffect record the host sees,
// the dispatcher that turns opcodes into virtual operations, parameters and programs.
#pragma once

#include "platform/vst2/AEffEditor.h"
#include "platform/vst2/Vst2Abi.h"

class AudioEffect {
public:
    AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
    virtual ~AudioEffect();
    AudioEffect(const AudioEffect&) = delete;
    AudioEffect& operator=(const AudioEffect&) = delete;

    AEffect* getAeffect() { return &cEffect; }
    // Every host request enters here; unknown opcodes answer 0. Any thread, per opcode.
    virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                 float opt);

    // ---- state ----
    virtual void open() {}
    virtual void close() {}
    virtual void suspend() {}
    virtual void resume() {}
    virtual void setSampleRate(float rate) { sampleRate = rate; }
    virtual void setBlockSize(VstInt32 size) { blockSize = size; }
    float getSampleRate() const { return sampleRate; }
    VstInt32 getBlockSize() const { return blockSize; }

    // ---- audio (audio thread) ----
    virtual void process(float** inputs, float** outputs, VstInt32 sampleFrames) {
        (void)inputs, (void)outputs, (void)sampleFrames;
    }
    virtual void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
        (void)inputs, (void)outputs, (void)sampleFrames;
    }

    // ---- parameters (any thread) ----
    virtual void setParameter(VstInt32 index, float value) { (void)index, (void)value; }
    virtual float getParameter(VstInt32 index) {
        (void)index;
        return 0.0f;
    }
    // Stores the value through setParameter and tells the host, which records automation.
    virtual void setParameterAutomated(VstInt32 index, float value);
    virtual void getParameterLabel(VstInt32 index, char* label) { (void)index, terminate(label); }
    virtual void getParameterDisplay(VstInt32 index, char* text) { (void)index, terminate(text); }
    virtual void getParameterName(VstInt32 index, char* text) { (void)index, terminate(text); }

    // ---- programs ----
    virtual VstInt32 getProgram() { return curProgram; }
    virtual void setProgram(VstInt32 program) { curProgram = program; }
    virtual void setProgramName(char* name) { (void)name; }
    virtual void getProgramName(char* name) { terminate(name); }
    virtual VstInt32 getChunk(void** data, bool isPreset) {
        (void)data, (void)isPreset;
        return 0;
    }
    virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) {
        (void)data, (void)byteSize, (void)isPreset;
        return 0;
    }

    // ---- set-up of the record ----
    void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
    void setNumInputs(VstInt32 inputs) { cEffect.numInputs = inputs; }
    void setNumOutputs(VstInt32 outputs) { cEffect.numOutputs = outputs; }
    void canProcessReplacing(bool state) { setFlag(effFlagsCanReplacing, state); }
    void programsAreChunks(bool state) { setFlag(effFlagsProgramChunks, state); }
    void hasVu(bool state) { setFlag(effFlagsHasVu, state); }
    void hasClip(bool state) { setFlag(effFlagsHasClip, state); }
    void setInitialDelay(VstInt32 delay) { cEffect.initialDelay = delay; }
    // Registers the editor (owned from now on) and announces it to the host.
    void setEditor(AEffEditor* newEditor);
    AEffEditor* getEditor() const { return editor; }

    // The host's interface version, or 0 when there is no host or it does not speak VST 2.
    VstInt32 getMasterVersion();
    // A value 0..1 as the integer digit, a point and six fractional digits, truncated.
    static void float2string(float value, char* text, VstInt32 maxLength);

protected:
    void setFlag(VstInt32 flag, bool state) {
        cEffect.flags = state ? (cEffect.flags | flag) : (cEffect.flags & ~flag);
    }
    static void terminate(char* text) {
        if (text != nullptr) text[0] = '\0';
    }

    float sampleRate = 44100.0f;
    VstInt32 blockSize = 1024;
    AEffEditor* editor = nullptr;
    audioMasterCallback audioMaster;
    VstInt32 numPrograms;
    VstInt32 numParams;
    VstInt32 curProgram = 0;
    AEffect cEffect{};

private:
    static VstIntPtr VST_CALL dispatchEffect(AEffect* e, VstInt32 opcode, VstInt32 index,
                                             VstIntPtr value, void* ptr, float opt);
    static void VST_CALL processEffect(AEffect* e, float** inputs, float** outputs,
                                       VstInt32 sampleFrames);
    static void VST_CALL processReplacingEffect(AEffect* e, float** inputs, float** outputs,
                                                VstInt32 sampleFrames);
    static void VST_CALL setParameterEffect(AEffect* e, VstInt32 index, float value);
    static float VST_CALL getParameterEffect(AEffect* e, VstInt32 index);
};
