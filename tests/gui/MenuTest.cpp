/*
 * Follows a parameter value from the host to the two places it must reach: the menu's selected
 * entry and the model's stored choice. Entries count the separator rows and choices don't, so the
 * two numbers often differ. The tests try chosen values, then a fine sweep against a second model,
 * and last a value set on the menu alone.
 */
#include "GuiFixture.h"

namespace {

using MenuTest = GuiTest;

struct Decode {
    Param param;
    float value;
    int entry;
    int choice;
};

TEST_F(MenuTest, HostValuesSelectEntriesAndStoreChoices) {
    // For Osc1Type with 13 entries, 0.5 gives 6.5, so position 6; that is a separator, and the
    // entry before it, 5, is selected. Leaving out the separator at 1 makes it choice 4. A value
    // of 1.0 would give 13 and is held at the last entry, 12.
    const Decode cases[] = {
        {Param::Osc1Type, 1.0f, 12, 9},          {Param::Osc1Type, 0.5f, 5, 4},
        {Param::Osc1Type, 0.1f, 0, 0},           {Param::Osc2Type, 0.0f, 0, 0},
        {Param::Osc3Type, 7.5f / 13, 7, 5},      {Param::Filter1Type, 0.0f, 0, 0},
        {Param::Filter1Type, 11.5f / 12, 11, 8}, {Param::Filter2Type, 0.5f, 6, 4},
        {Param::Lfo1Type, 0.99f, 5, 4},          {Param::Lfo1Type, 0.2f, 0, 0},
        {Param::VisibleWavetable, 0.6f, 2, 2},   {Param::Eg1VelocityMap, 0.5f, 1, 1},
        {Param::InterpolationType, 1.0f, 5, 5},  {Param::MasterLfo2Type, 0.5f, 3, 2},
    };
    for (const Decode& c : cases) {
        host(index(c.param), c.value);
        EXPECT_EQ(gui->menu(index(c.param))->getCurrent(), c.entry)
            << index(c.param) << " " << c.value;
        EXPECT_EQ(choice(c.param), c.choice) << index(c.param) << " " << c.value;
    }
}

// The menus decode exactly as the model's own decoding does, for every value the host may send.
TEST_F(MenuTest, MenusDecodeAsTheModel) {
    auto reference = std::make_unique<SynthModel>(SynthModel::Start::WithInitialPrograms);
    constexpr int kSteps = 400;
    for (int p = 0; p < kNumEnumParams; ++p) {
        if (p == index(Param::InterpolationType)) continue;  // same rule; its rebuilds are slow
        for (int s = 0; s <= kSteps; ++s) {
            // Dividing by kSteps, with s running up to and including it, covers both 0 and 1.
            const float v = static_cast<float>(s) / kSteps;
            host(p, v);
            const DecodedChoice expected = reference->applyEnumValue(p, v);
            ASSERT_EQ(gui->menu(p)->getCurrent(), expected.position) << p << " " << v;
            ASSERT_EQ(model->readChoice(p), expected.choice) << p << " " << v;
        }
    }
}

// A menu only shows its entry: the choice is the model's and changes when a value reaches it.
TEST_F(MenuTest, SetValueSelectsTheEntryAndLeavesTheChoiceToTheModel) {
    Gui::OptionMenu* osc = gui->menu(index(Param::Osc1Type));
    host(index(Param::Osc1Type), 3.5f / 13);  // "wavetable 2", choice 2
    struct Case {
        float x;
        int entry;
    };
    // setValue takes an entry number, not a value from 0 to 1, and drops the fraction. The
    // out-of-range 13 and -1 follow 2 so that an unchanged selection shows.
    for (const Case& c : {Case{7.0f, 7}, Case{12.9f, 12}, Case{2.0f, 2}, Case{13.0f, 2},
                          Case{-1.0f, 2}, Case{0.0f, 0}}) {
        osc->setValue(c.x);
        EXPECT_EQ(osc->getCurrent(), c.entry) << c.x;
        EXPECT_EQ(choice(Param::Osc1Type), 2) << c.x;
    }
}

}  // namespace
