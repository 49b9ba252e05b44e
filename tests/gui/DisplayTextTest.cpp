/*
 * Pins the texts that parameter values from 0 to 1 are shown as, and which conversion belongs to
 * which kind of editor text. The table calls the conversions directly through text(), and the
 * second test ties the kinds to those same functions.
 */
#include <gtest/gtest.h>

#include <string>

#include "gui/DisplayTexts.h"

namespace {

std::string text(StringConvert convert, float value) {
    // The zeros end the string after whatever the conversion writes, and returning it copies the
    // characters out before the buffer is gone.
    char out[kMaxDisplayText] = {};
    convert(value, out);
    return out;
}

struct Case {
    StringConvert convert;
    float value;
    const char* expected;
};

TEST(DisplayText, ConversionsWriteTheEditorTexts) {
    // Values sit on the edges of each rule. Level 0.5 is 63.5 of 127 and shows 064. Pan counts 200
    // * |v - 0.5|: 0.005 gives 99L, 0.004 gives 99.2 and a bare L, and only the exact centre is C.
    // Pitch 0.51 is 0.72 semitones, cut to +0.
    const Case cases[] = {
        {Gui::levelText, 0.0f, "000"},        {Gui::levelText, 0.5f, "064"},
        {Gui::levelText, 1.0f, "127"},        {Gui::panText, 0.5f, "C"},
        {Gui::panText, 0.25f, "50L"},         {Gui::panText, 0.49f, "02L"},
        {Gui::panText, 0.75f, "50R"},         {Gui::panText, 0.5001f, "00R"},
        {Gui::panText, 0.004f, "L"},          {Gui::panText, 0.005f, "99L"},
        {Gui::panText, 0.996f, "R"},          {Gui::panText, 0.0f, "L"},
        {Gui::pitchText, 0.5f, "0"},          {Gui::pitchText, 0.75f, "+18"},
        {Gui::pitchText, 0.25f, "-18"},       {Gui::pitchText, 0.51f, "+0"},
        {Gui::pitchText, 1.0f, "+36"},        {Gui::pitchText, 0.0f, "-36"},
        {Gui::detuneText, 0.5f, "000"},       {Gui::detuneText, 0.0f, "-100"},
        {Gui::detuneText, 1.0f, "+100"},      {Gui::detuneText, 0.6f, "+020"},
        {Gui::speedText, 1.0f, "Note"},       {Gui::speedText, 0.5f, "064"},
        {Gui::speedText, 0.99212598f, "126"},
    };
    for (const Case& c : cases) EXPECT_EQ(text(c.convert, c.value), c.expected) << c.value;
}

TEST(DisplayText, EachEditorTextKindHasItsConversion) {
    EXPECT_EQ(Gui::conversionFor(EditorText::Level), Gui::levelText);
    EXPECT_EQ(Gui::conversionFor(EditorText::Pan), Gui::panText);
    EXPECT_EQ(Gui::conversionFor(EditorText::Semitones), Gui::pitchText);
    EXPECT_EQ(Gui::conversionFor(EditorText::Detune), Gui::detuneText);
    EXPECT_EQ(Gui::conversionFor(EditorText::Speed), Gui::speedText);
}

}  // namespace
