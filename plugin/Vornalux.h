// The plug-in as the host sees it: answers the host's requests from its own constants or hands
// them to the model (programs, parameters, chunks) and the engine (notes, audio).
#pragma once

#include <array>
#include <memory>

#include "audio/ToneEngine.h"
#include "model/SynthModel.h"
#include "platform/vst2/AudioEffectX.h"
#include "plugin/NoteQueue.h"

class Vornalux : public AudioEffectX {
public:
    static constexpr VstInt32 kUniqueId = fourCharCode('W', 'm', 't', 'r');
    static constexpr VstInt32 kVendorVersion = 808465250;
    static constexpr int kMixFrames = Audio::kMaxBlock;

    explicit Vornalux(audioMasterCallback audioMaster);
    ~Vornalux() override;

    // True when construction could not complete (the entry function then discards the instance).
    bool failed() const { return constructionFailed; }

    // Audio thread, no allocation; never waits for a lock.
    void processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    void process(float** inputs, float** outputs, VstInt32 sampleFrames) override;
    VstInt32 processEvents(VstEvents* events) override;

    // Any thread: one value each.
    void setParameter(VstInt32 index, float value) override;
    float getParameter(VstInt32 index) override;
    void getParameterName(VstInt32 index, char* text) override;
    void getParameterLabel(VstInt32 index, char* label) override;
    void getParameterDisplay(VstInt32 index, char* text) override;
    bool canParameterBeAutomated(VstInt32 index) override;

    // User-interface thread as a rule.
    VstInt32 getProgram() override;
    void setProgram(VstInt32 program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
    VstInt32 getChunk(void** data, bool isPreset) override;
    VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
    void setSampleRate(float rate) override;
    // Sizes the note queue for blocks of this length: allocates, so the host calls it while
    // not processing (as the interface asks).
    void setBlockSize(VstInt32 size) override;
    void resume() override;
    VstIntPtr vendorSpecific(VstInt32 arg1, VstIntPtr arg2, void* ptr, float floatArg) override;

    bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    VstInt32 getVendorVersion() override;
    VstPlugCategory getPlugCategory() override;
    VstInt32 canDo(char* text) override;

    SynthModel& getModel() { return *model; }

private:
    // Sends every parameter of the current program to the editor side (the enumerated values are
    // decoded into the model's choices there).
    void syncEditor();
    void editorSetParameter(VstInt32 index);
    void render(float** outputs, VstInt32 frames) noexcept;

    std::unique_ptr<SynthModel> model;
    std::unique_ptr<ToneEngine> engine;
    std::array<double, kMixFrames> mixLeft{};   // one slice of the left output
    std::array<double, kMixFrames> mixRight{};  // one slice of the right output
    NoteQueue notes;
    bool constructionFailed = false;
};

// Creates one instance for a host; null when the host does not speak VST 2 or creation fails.
AEffect* createVornalux(audioMasterCallback audioMaster);
