#include <cmath>
#include <vector>

#include "GuiFixture.h"

namespace {

using ParameterPath = GuiTest;

// Copies the 256 values, so that a spectrum taken now can be compared after the model has computed
// another. The braces choose the range constructor, since pointers do not convert to float.
std::vector<float> spectrum(const SynthModel& m) {
    const float* s = m.displaySpectrum();
    return {s, s + 256};
}

// Picking an entry in a pop-up list: a click on the menu, then one on the entry.
void pick(CFrame& frame, ScriptedPointer& mouse, Gui::OptionMenu& menu, int entry) {
    const CRect item = menu.popupItemRect(entry);
    // The pointer is reused from pick to pick, so its script is emptied before the new steps are
    // added; all of them must be in place before mouseDown.
    mouse.play({});
    mouse.press(kLButton, centre(menu.getViewSize()))
        .release()
        .press(kLButton, centre(item))
        .release();
    frame.mouseDown(centre(menu.getViewSize()));
}

TEST_F(ParameterPath, PickedEntriesReachTheHostAsTheMiddleOfTheirRange) {
    CFrame& frame = openWindow();
    ScriptedPointer mouse;
    struct Case {
        int param;
        int entry;
        float sent;
        int choice;
    };
    // Each value sent is (entry + 0.5) / number of entries: entry 7 of 13 gives 7.5 / 13 = 0.577,
    // half a step from either border of its range 0.538 to 0.615. Entry and choice are separate
    // numberings, so entry 7 is choice 5.
    const Case cases[] = {
        {0, 7, 7.5f / 13, 5},    // "sine"
        {0, 12, 12.5f / 13, 9},  // "gaussian noise"
        {3, 11, 11.5f / 12, 8},  // "24dB lp"
        {10, 2, 2.5f / 3, 2},    // "127 - 0"
        {14, 3, 3.5f / 4, 3},    // "4"
    };
    for (const Case& c : cases) {
        recordedAutomation().clear();
        pick(frame, mouse, *gui->menu(c.param), c.entry);
        ASSERT_EQ(recordedAutomation().size(), 1u) << c.param;
        EXPECT_EQ(recordedAutomation()[0].index, c.param);
        EXPECT_EQ(recordedAutomation()[0].value, c.sent);
        EXPECT_EQ(model->storedParam(c.param), c.sent);
        EXPECT_EQ(model->readChoice(c.param), c.choice);
        // The host's value selects the same entry again.
        EXPECT_EQ(gui->menu(c.param)->getCurrent(), c.entry);
    }
}

TEST_F(ParameterPath, KnobDragsReachTheHostAndTheDisplayFollows) {
    CFrame& frame = openWindow();
    ScriptedPointer mouse;
    Gui::Knob& pan = *gui->knob(index(Param::Osc1Pan));
    const CPoint at = centre(pan.getViewSize());
    mouse.press(kLButton, at)
        .moveTo(CPoint(at.x, at.y + 25))
        .moveTo(CPoint(at.x, at.y + 50))
        .release();
    frame.mouseDown(at);
    // Two moves make two entries; the press and the release add none.
    ASSERT_EQ(recordedAutomation().size(), 2u);
    EXPECT_EQ(recordedAutomation()[0].index, index(Param::Osc1Pan));
    EXPECT_FLOAT_EQ(recordedAutomation()[1].value, 0.25f);
    EXPECT_FLOAT_EQ(model->storedParam(index(Param::Osc1Pan)), 0.25f);
    Gui::ParamDisplay& display = *gui->display(index(Param::Osc1Pan));
    char text[kMaxDisplayText];
    display.valueText(text);
    EXPECT_STREQ(text, "50L");
}

TEST_F(ParameterPath, ControlsWithHighTagsChangeNoParameter) {
    CFrame& frame = openWindow();
    const std::vector<float> before(model->params(), model->params() + kNumParams);
    for (int i = 0; i < Gui::kNumToolActions; ++i) {
        gui->valueChanged(nullptr, gui->toolButton(i));
    }
    // Tag 52 must stay outside the parameter range; were it a parameter, the 0.9 would be stored
    // and the comparison below would fail.
    CKnob stray(CRect(0, 0, 5, 5), gui, 52, nullptr, nullptr);
    stray.setValue(0.9f);
    gui->valueChanged(nullptr, &stray);
    gui->valueChanged(nullptr, gui->helpPicture());
    EXPECT_TRUE(recordedAutomation().empty());
    EXPECT_EQ(std::vector<float>(model->params(), model->params() + kNumParams), before);
    (void)frame;
}

TEST_F(ParameterPath, WithoutAWindowVisibleWavetableChangesChoiceAndSpectrum) {
    ASSERT_EQ(gui->getFrame(), nullptr);
    host(index(Param::VisibleWavetable), 0.6f);  // the third wavetable
    ASSERT_EQ(choice(Param::VisibleWavetable), 2);
    model->presetSquare();  // only the visible one becomes a square
    const std::vector<float> square = spectrum(*model);
    host(index(Param::VisibleWavetable), 0.1f);
    EXPECT_EQ(choice(Param::VisibleWavetable), 0);
    EXPECT_NE(spectrum(*model), square);
    host(index(Param::VisibleWavetable), 0.6f);
    EXPECT_EQ(spectrum(*model), square);
    EXPECT_EQ(gui->menu(index(Param::VisibleWavetable))->getCurrent(), 2);
}

TEST_F(ParameterPath, SetParameterMovesKnobsAndAlwaysAsksForAnUpdate) {
    gui->idle();
    ASSERT_FALSE(gui->updatePending());
    host(index(Param::MasterVolume), 0.3f);
    EXPECT_EQ(gui->knob(index(Param::MasterVolume))->getValue(), 0.3f);
    EXPECT_EQ(gui->display(index(Param::MasterVolume))->getValue(), 0.3f);
    EXPECT_TRUE(gui->knob(index(Param::MasterVolume))->isDirty());
    EXPECT_TRUE(gui->updatePending());

    gui->idle();
    const std::vector<float> knobs = [&] {
        std::vector<float> v;
        for (int p = 16; p < kNumParams; ++p) v.push_back(gui->knob(p)->getValue());
        return v;
    }();
    gui->setParameter(52, 0.7f);
    gui->setParameter(-1, 0.7f);
    EXPECT_TRUE(gui->updatePending());
    for (int p = 16; p < kNumParams; ++p) {
        EXPECT_EQ(gui->knob(p)->getValue(), knobs[static_cast<std::size_t>(p - 16)]);
    }
}

TEST_F(ParameterPath, InterpolationTypeRebuildsTheLevels) {
    const float* level = model->levelTable(index(Slot::Saw), 0);
    // The copy is needed because the rebuild may write into the same table.
    const std::vector<float> aliased(level, level + 64);
    host(index(Param::InterpolationType), 0.9f);  // "cubic, bandlimited"
    EXPECT_EQ(choice(Param::InterpolationType), 5);
    const float* rebuilt = model->levelTable(index(Slot::Saw), 0);
    EXPECT_NE(std::vector<float>(rebuilt, rebuilt + 64), aliased);
}

}  // namespace
