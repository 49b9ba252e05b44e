// An editor on a model, inside a small effect that stores parameters as the plug-in does and
// records what it tells the host.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "gui/VornaluxGui.h"
#include "model/SynthModel.h"
#include "platform/toolkit/ScriptedPointer.h"
#include "platform/vst2/AudioEffectX.h"

struct Automation {
    VstInt32 index;
    float value;
};

// The host's side: answers the version and records audioMasterAutomate.
inline std::vector<Automation>& recordedAutomation() {
    static std::vector<Automation> calls;
    return calls;
}

inline VstIntPtr VST_CALL recordingHost(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr, void*,
                                        float opt) {
    if (opcode == audioMasterVersion) return 2400;
    if (opcode == audioMasterAutomate) recordedAutomation().push_back({index, opt});
    return 0;
}

// Stores a parameter in the current program (the model decodes the enumerated ones) and hands it
// to the editor, like the plug-in.
class EditorHostEffect : public AudioEffectX {
public:
    explicit EditorHostEffect(SynthModel& model)
        : AudioEffectX(recordingHost, kNumPrograms, kNumParams), model(model) {}
    void setParameter(VstInt32 index, float value) override {
        model.setParameter(index, value);
        if (auto* gui = static_cast<AEffGUIEditor*>(getEditor())) gui->setParameter(index, value);
    }
    float getParameter(VstInt32 index) override { return model.storedParam(index); }

private:
    SynthModel& model;
};

class GuiTest : public ::testing::Test {
protected:
    std::unique_ptr<SynthModel> model =
        std::make_unique<SynthModel>(SynthModel::Start::WithInitialPrograms);
    std::unique_ptr<EditorHostEffect> effect = std::make_unique<EditorHostEffect>(*model);
    VornaluxGui* gui = new VornaluxGui(effect.get(), *model);  // the effect deletes it

    GuiTest() {
        recordedAutomation().clear();
        model->decodeChoices();
        for (int i = 0; i < kNumParams; ++i) gui->setParameter(i, model->storedParam(i));
    }
    ~GuiTest() override { effect.reset(); }

    // Opens the window off-screen and draws it once.
    CFrame& openWindow() {
        EXPECT_TRUE(gui->open(nullptr));
        gui->idle();
        return *gui->getFrame();
    }
    void host(int index, float value) { effect->setParameter(index, value); }
    int choice(Param p) const { return model->readChoice(index(p)); }
};

inline CPoint centre(const CRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
