// The built VST 2 module as a host loads it, and one instance driven through the ABI only.
#pragma once

#include <cstdint>
#include <vector>

#include "Lv2Host.h"
#include "platform/vst2/Vst2Abi.h"

class Vst2Module {
public:
    Vst2Module(double rate, int blockSize);
    ~Vst2Module();
    Vst2Module(const Vst2Module&) = delete;
    Vst2Module& operator=(const Vst2Module&) = delete;

    bool valid() const { return effect_ != nullptr; }
    VstIntPtr dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                       void* ptr = nullptr, float opt = 0.0f) const {
        return effect_->dispatcher(effect_, opcode, index, value, ptr, opt);
    }
    void setParam(int index, float value) const { effect_->setParameter(effect_, index, value); }
    float param(int index) const { return effect_->getParameter(effect_, index); }
    std::vector<unsigned char> programChunk() const;
    bool setProgramChunk(const std::vector<unsigned char>& chunk) const;
    // One host block: the events, then the audio, appended to left and right.
    void run(int frames, const std::vector<MidiEvent>& events, std::vector<float>& left,
             std::vector<float>& right) const;

private:
    AEffect* effect_ = nullptr;
};
