// A minimal host for tests: creates instances through the entry function and talks to them only
// through the binary interface, recording what the plug-in asks of the host.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "platform/vst2/Vst2Abi.h"

struct HostCall {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
};

class PluginHost {
public:
    explicit PluginHost(VstIntPtr versionAnswer = 2400);
    ~PluginHost();
    PluginHost(const PluginHost&) = delete;
    PluginHost& operator=(const PluginHost&) = delete;

    AEffect* effect() const { return effect_; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) const;
    std::string text(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0) const;
    std::string paramName(int index) const { return text(effGetParamName, index); }
    std::string paramLabel(int index) const { return text(effGetParamLabel, index); }
    std::string paramDisplay(int index) const { return text(effGetParamDisplay, index); }
    void setParam(int index, float value) const { effect_->setParameter(effect_, index, value); }
    float param(int index) const { return effect_->getParameter(effect_, index); }

    // Renders frames with the given MIDI events (status, data1, data2, offset) into left/right.
    struct Midi {
        unsigned char status, data1, data2;
        VstInt32 offset;
    };
    void render(const std::vector<Midi>& events, int frames, std::vector<float>& left,
                std::vector<float>& right, bool replacing = true) const;

    std::vector<HostCall> calls;  // every callback the instance made, oldest first
    VstIntPtr versionAnswer;
    // The answer to audioMasterGetCurrentProcessLevel, a question asked from any thread and not
    // recorded in calls.
    std::atomic<VstInt32> processLevel{kVstProcessLevelUnknown};

private:
    static VstIntPtr VST_CALL callback(AEffect* effect, VstInt32 opcode, VstInt32 index,
                                       VstIntPtr value, void* ptr, float opt);
    AEffect* effect_ = nullptr;
};

// Creates an instance with a callback that answers this version; null when refused.
AEffect* createWithVersion(VstIntPtr versionAnswer);
