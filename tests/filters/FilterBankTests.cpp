/*
 * Checks how a filter bank maps the type choice stored in the model to one of its filter objects.
 * The tests write a choice for a slot and then ask a bank bound to that slot for its current type
 * and selected filter. A bank follows later writes to the model, and each type keeps its own
 * object and memories while another is selected.
 */
#include <climits>
#include <typeindex>
#include <typeinfo>

#include "FilterTestSupport.h"
#include "audio/filters/Chamberlin12dB.h"
#include "audio/filters/Moog4Pole.h"
#include "audio/filters/OnePole.h"
#include "model/Parameters.h"

namespace FilterTest {
namespace {

class FilterBankTest : public FilterFixture {
protected:
    // The type choices of the slots lie next to each other in the model, so slot 1 is one index
    // after Filter1Type.
    static void writeType(int slot, int value) {
        model().writeChoice(index(Param::Filter1Type) + slot, value);
    }
};

TEST_F(FilterBankTest, EachTypeHoldsItsClass) {
    // Indexed by the numeric value of FilterType, so the entries must follow the enum's order.
    const std::type_index expected[] = {
        typeid(Audio::Filter),
        typeid(Audio::OnePoleLP),
        typeid(Audio::OnePoleHP),
        typeid(Audio::Chamberlin12dBLP),
        typeid(Audio::Chamberlin12dBHP),
        typeid(Audio::Chamberlin12dBBP),
        typeid(Audio::Chamberlin12dBPeak),
        typeid(Audio::Chamberlin12dBNotch),
        typeid(Audio::Moog4PoleLP),
    };
    for (FilterType type : allTypes()) {
        Filter& f = bank->byType(type);
        // typeid on a reference to a polymorphic object gives its dynamic class, not Filter.
        EXPECT_EQ(std::type_index(typeid(f)), expected[static_cast<int>(type)]) << typeName(type);
        EXPECT_NE(&f, &twinBank->byType(type)) << "banks share an object";
    }
}

TEST_F(FilterBankTest, CurrentTypeReadsTheSlotsOwnChoice) {
    Audio::FilterBank first(model(), 0);
    Audio::FilterBank second(model(), 1);
    for (FilterType type : allTypes()) {
        writeType(0, static_cast<int>(type));
        // The slots get mirrored values, 1 and 7 for example, so a bank reading the wrong slot is
        // noticed; only the middle value 4 coincides.
        writeType(1, Audio::kNumFilterTypes - 1 - static_cast<int>(type));
        EXPECT_EQ(first.currentType(), type);
        EXPECT_EQ(static_cast<int>(second.currentType()),
                  Audio::kNumFilterTypes - 1 - static_cast<int>(type));
        EXPECT_EQ(&first.selected(), &first.byType(type));
    }
}

TEST_F(FilterBankTest, UnknownTypesSelectOff) {
    Audio::FilterBank first(model(), 0);
    Audio::FilterBank second(model(), 1);
    // Slot 1 holds a valid choice throughout, which shows that a bad value in slot 0 does not
    // affect it.
    writeType(1, static_cast<int>(FilterType::Moog24dBLP));
    for (int value : {Audio::kNumFilterTypes, -1, 12, INT_MAX, INT_MIN}) {
        writeType(0, value);
        EXPECT_EQ(first.currentType(), FilterType::Off) << value;
        EXPECT_EQ(&first.selected(), &first.byType(FilterType::Off)) << value;
        EXPECT_EQ(second.currentType(), FilterType::Moog24dBLP) << value;
    }
}

TEST_F(FilterBankTest, SwitchingTypesKeepsEachObjectsState) {
    // 12dB lp for block A, 24dB lp for block B, 12dB lp again for block C: the state-variable
    // filter resumes as if block B had never happened.
    const Stereo a = stereoNoise(300, 1);
    const Stereo b = stereoNoise(300, 2);
    const Stereo c = stereoNoise(300, 3);
    // The block is taken by value, so a, b and c stay unfiltered for the reference run.
    const auto run = [](Filter& f, Stereo block) {
        f.process(block.left.data(), block.right.data(), block.size(), 0.6, 0.5);
        return block;
    };
    writeType(0, static_cast<int>(FilterType::Chamberlin12dBLP));
    run(bank->selected(), a);
    writeType(0, static_cast<int>(FilterType::Moog24dBLP));
    run(bank->selected(), b);
    writeType(0, static_cast<int>(FilterType::Chamberlin12dBLP));
    const Stereo resumed = run(bank->selected(), c);

    Filter& reference = twinBank->byType(FilterType::Chamberlin12dBLP);
    run(reference, a);
    const Stereo expected = run(reference, c);
    EXPECT_EQ(resumed.left, expected.left);
    EXPECT_EQ(resumed.right, expected.right);
}

}  // namespace
}  // namespace FilterTest
