#include "platform/vst2/AudioEffect.h"

#include <cmath>
#include <cstdio>

// One input and two outputs are only defaults, to be changed through the setters before the host
// reads the record. Fields not assigned here stay zero, so there are no flags and no
// double-precision entry at first.
AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams) {
    cEffect.magic = kEffectMagic;
    cEffect.dispatcher = &AudioEffect::dispatchEffect;
    cEffect.process = &AudioEffect::processEffect;
    cEffect.setParameter = &AudioEffect::setParameterEffect;
    cEffect.getParameter = &AudioEffect::getParameterEffect;
    cEffect.numPrograms = numPrograms;
    cEffect.numParams = numParams;
    cEffect.numInputs = 1;
    cEffect.numOutputs = 2;
    cEffect.ioRatio = 1.0f;
    // The static entry points find their object through this pointer alone.
    cEffect.object = this;
    cEffect.version = 1;
    cEffect.processReplacing = &AudioEffect::processReplacingEffect;
}

AudioEffect::~AudioEffect() { delete editor; }

// The flag follows the pointer: a null editor withdraws the announcement.
void AudioEffect::setEditor(AEffEditor* newEditor) {
    editor = newEditor;
    setFlag(effFlagsHasEditor, editor != nullptr);
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value) {
    setParameter(index, value);
    if (audioMaster != nullptr) {
        audioMaster(&cEffect, audioMasterAutomate, index, 0, nullptr, value);
    }
}

VstInt32 AudioEffect::getMasterVersion() {
    if (audioMaster == nullptr) return 0;
    const VstIntPtr version = audioMaster(&cEffect, audioMasterVersion, 0, 0, nullptr, 0.0f);
    return static_cast<VstInt32>(version);
}

// Writes at most maxLength characters, terminator included: a capacity of 8 leaves room for
// "0.66666". Infinity and NaN give "Error!".
void AudioEffect::float2string(float value, char* text, VstInt32 maxLength) {
    if (text == nullptr || maxLength <= 0) return;
    const double v = static_cast<double>(value);
    if (!std::isfinite(v)) {
        std::snprintf(text, static_cast<std::size_t>(maxLength), "%s", "Error!");
        return;
    }
    // Digits are cut, not rounded. The float nearest 2/3 gives whole 0 and fraction 666666 and
    // prints as "0.666666", where "%.6f" would print "0.666667".
    const double whole = std::trunc(v);
    double fraction = std::trunc(std::fabs(v - whole) * 1000000.0);
    if (fraction > 999999.0) fraction = 999999.0;
    std::snprintf(text, static_cast<std::size_t>(maxLength), "%s%.0f.%06.0f",
                  (v < 0.0 && whole == 0.0) ? "-" : "", whole, fraction);
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                  float opt) {
    auto* text = static_cast<char*>(ptr);
    switch (opcode) {
    case effOpen:
        open();
        return 0;
    case effClose:
        close();
        delete this;
        return 1;
    case effSetProgram:
        if (value < numPrograms) setProgram(static_cast<VstInt32>(value));
        return 0;
    case effGetProgram:
        return getProgram();
    case effSetProgramName:
        if (text != nullptr) setProgramName(text);
        return 0;
    case effGetProgramName:
        if (text != nullptr) getProgramName(text);
        return 0;
    case effGetParamLabel:
        if (text != nullptr) getParameterLabel(index, text);
        return 0;
    case effGetParamDisplay:
        if (text != nullptr) getParameterDisplay(index, text);
        return 0;
    case effGetParamName:
        if (text != nullptr) getParameterName(index, text);
        return 0;
    case effSetSampleRate:
        setSampleRate(opt);
        return 0;
    case effSetBlockSize:
        setBlockSize(static_cast<VstInt32>(value));
        return 0;
    case effMainsChanged:
        if (value != 0) {
            resume();
        } else {
            suspend();
        }
        return 0;
    case effEditGetRect:
        if (editor == nullptr || ptr == nullptr) return 0;
        return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
    case effEditOpen:
        return editor != nullptr && editor->open(ptr) ? 1 : 0;
    case effEditClose:
        if (editor != nullptr) editor->close();
        return 0;
    case effEditIdle:
        if (editor != nullptr) editor->idle();
        return 0;
    case effGetChunk:
        if (ptr == nullptr) return 0;
        return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk:
        if (ptr == nullptr || value < 0 || value > 0x7fffffff) return 0;
        return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default:
        return 0;
    }
}

// Because dispatcher() is virtual, a derived class sees each opcode first and passes on what it
// doesn't know. Nothing here reads the record after the call, which matters for effClose.
VstIntPtr VST_CALL AudioEffect::dispatchEffect(AEffect* e, VstInt32 opcode, VstInt32 index,
                                               VstIntPtr value, void* ptr, float opt) {
    if (e == nullptr || e->object == nullptr) return 0;
    // No exception may cross into the host: a request that fails this way answers 0.
    try {
        return static_cast<AudioEffect*>(e->object)->dispatcher(opcode, index, value, ptr, opt);
    } catch (...) {
        return 0;
    }
}

// Runs on the audio thread and passes the buffers through untouched; a missing object leaves the
// outputs as they were.
void VST_CALL AudioEffect::processEffect(AEffect* e, float** inputs, float** outputs,
                                         VstInt32 sampleFrames) {
    if (e == nullptr || e->object == nullptr) return;
    static_cast<AudioEffect*>(e->object)->process(inputs, outputs, sampleFrames);
}

void VST_CALL AudioEffect::processReplacingEffect(AEffect* e, float** inputs, float** outputs,
                                                  VstInt32 sampleFrames) {
    if (e == nullptr || e->object == nullptr) return;
    static_cast<AudioEffect*>(e->object)->processReplacing(inputs, outputs, sampleFrames);
}

// This entry has no return value, so an exception from setParameter ends here and the host isn't
// told of it.
void VST_CALL AudioEffect::setParameterEffect(AEffect* e, VstInt32 index, float value) {
    if (e == nullptr || e->object == nullptr) return;
    try {
        static_cast<AudioEffect*>(e->object)->setParameter(index, value);
    } catch (...) {
    }
}

float VST_CALL AudioEffect::getParameterEffect(AEffect* e, VstInt32 index) {
    if (e == nullptr || e->object == nullptr) return 0.0f;
    return static_cast<AudioEffect*>(e->object)->getParameter(index);
}
