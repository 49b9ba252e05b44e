/*
 * Holds the parameter table and the choice lists, and converts between stored floats, list entries
 * and display text. A list can contain "-" separators, which take up a position but cannot be
 * chosen, so decodeChoice reports two numbers: the position with separators counted and the choice
 * without them. encodeChoice works from the first, choiceText from the second. The two formatting
 * functions are independent of the lists.
 */
#include "model/Parameters.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using L = ChoiceList;
using T = EditorText;

// Rows are found by parameter number, so their order must match Param. The first sixteen rows
// carry a meaningful list; in the rest L::A only fills the field.
constexpr std::array<ParamInfo, kNumParams> kParams{{
    {"Osc1 Type", 0.0f, L::A, T::Menu},
    {"Osc2 Type", 0.0f, L::A, T::Menu},
    {"Osc3 Type", 0.0f, L::A, T::Menu},
    {"Filter1 Type", 0.0f, L::B, T::Menu},
    {"Filter2 Type", 0.0f, L::B, T::Menu},
    {"Vol-EG Velocity-Map-Type", 0.0f, L::C, T::Menu},
    {"EG1 Velocity-Map-Type", 0.0f, L::C, T::Menu},
    {"EG2 Velocity-Map-Type", 0.0f, L::C, T::Menu},
    {"LFO1 Type", 0.0f, L::D, T::Menu},
    {"LFO2 Type", 0.0f, L::D, T::Menu},
    {"LFO1 Velocity-Map-Type", 0.0f, L::C, T::Menu},
    {"LFO2 Velocity-Map-Type", 0.0f, L::C, T::Menu},
    {"Master-LFO1 Type", 0.0f, L::D, T::Menu},
    {"Master-LFO2 Type", 0.0f, L::D, T::Menu},
    {"Visible Wavetable", 0.0f, L::E, T::Menu},
    {"Interpolation Type", 0.0f, L::F, T::Menu},
    {"OSC1 Volume", 0.5f, L::A, T::Level},
    {"OSC2 Volume", 0.5f, L::A, T::Level},
    {"OSC3 Volume", 0.5f, L::A, T::Level},
    {"OSC1 Pan", 0.5f, L::A, T::Pan},
    {"OSC2 Pan", 0.5f, L::A, T::Pan},
    {"OSC3 Pan", 0.5f, L::A, T::Pan},
    {"OSC1 Pitch", 0.5f, L::A, T::Semitones},
    {"OSC2 Pitch", 0.5f, L::A, T::Semitones},
    {"OSC3 Pitch", 0.5f, L::A, T::Semitones},
    {"OSC1 Detune", 0.5f, L::A, T::Detune},
    {"OSC2 Detune", 0.5f, L::A, T::Detune},
    {"OSC3 Detune", 0.5f, L::A, T::Detune},
    {"Filter1 Cutoff", 0.5f, L::A, T::Level},
    {"Filter2 Cutoff", 0.5f, L::A, T::Level},
    {"Filter1 Resonance", 0.5f, L::A, T::Level},
    {"Filter2 Resonance", 0.5f, L::A, T::Level},
    {"Vol-EG Attack", 0.0f, L::A, T::Level},
    {"Vol-EG Hold", 0.0f, L::A, T::Level},
    {"Vol-EG Decay", 0.1f, L::A, T::Level},
    {"Vol-EG Sustain", 0.5f, L::A, T::Level},
    {"Vol-EG Release", 0.1f, L::A, T::Level},
    {"EG1 Attack", 0.0f, L::A, T::Level},
    {"EG2 Attack", 0.0f, L::A, T::Level},
    {"EG1 Hold", 0.0f, L::A, T::Level},
    {"EG2 Hold", 0.0f, L::A, T::Level},
    {"EG1 Decay", 0.1f, L::A, T::Level},
    {"EG2 Decay", 0.1f, L::A, T::Level},
    {"EG1 Sustain", 0.5f, L::A, T::Level},
    {"EG2 Sustain", 0.5f, L::A, T::Level},
    {"EG1 Release", 0.1f, L::A, T::Level},
    {"EG2 Release", 0.1f, L::A, T::Level},
    {"LFO1 Speed", 0.5f, L::A, T::Speed},
    {"LFO2 Speed", 0.5f, L::A, T::Speed},
    {"Master-LFO1 Speed", 0.5f, L::A, T::Level},
    {"Master-LFO2 Speed", 0.5f, L::A, T::Level},
    {"Master Volume", 0.75f, L::A, T::Level},
}};

// Position and length both decide what a stored float selects, so adding, removing or moving an
// entry, a separator included, changes the meaning of values already stored.
constexpr std::array<std::string_view, 13> kListA{
    "off",  "-",   "wavetable 1", "wavetable 2", "wavetable 3", "wavetable 4",   "-",
    "sine", "saw", "square",      "triangle",    "-",           "gaussian noise"};
constexpr std::array<std::string_view, 12> kListB{"off",       "-",          "6dB lp",  "6dB hp",
                                                  "-",         "12dB lp",    "12dB hp", "12dB bp",
                                                  "12dB peak", "12dB notch", "-",       "24dB lp"};
constexpr std::array<std::string_view, 3> kListC{"vel. off", "0 - 127", "127 - 0"};
constexpr std::array<std::string_view, 6> kListD{"off", "-", "sine", "saw", "square", "triangle"};
constexpr std::array<std::string_view, 4> kListE{"1", "2", "3", "4"};
constexpr std::array<std::string_view, 6> kListF{"none with aliasing",  "linear with aliasing",
                                                 "cubic with aliasing", "none, bandlimited",
                                                 "linear, bandlimited", "cubic, bandlimited"};

struct ListView {
    const std::string_view* entries;
    int size;
};

ListView view(ChoiceList list) {
    switch (list) {
    case L::A:
        return {kListA.data(), static_cast<int>(kListA.size())};
    case L::B:
        return {kListB.data(), static_cast<int>(kListB.size())};
    case L::C:
        return {kListC.data(), static_cast<int>(kListC.size())};
    case L::D:
        return {kListD.data(), static_cast<int>(kListD.size())};
    case L::E:
        return {kListE.data(), static_cast<int>(kListE.size())};
    case L::F:
        return {kListF.data(), static_cast<int>(kListF.size())};
    }
    // Reached only by a value that is none of the enumerators; it reads as list A.
    return {kListA.data(), static_cast<int>(kListA.size())};
}

// Past these edges the pan figure would exceed 99, so editorText writes the bare letter instead.
constexpr float kPanLeftEdge = 0.005f;
constexpr float kPanRightEdge = 0.995f;
// About 126/127: the topmost stretch of the speed range reads as "Note" instead of a number.
constexpr float kSpeedNote = 0.992126f;

}  // namespace

// The index is not checked; callers must pass 0..51.
const ParamInfo& paramInfo(int index) { return kParams[static_cast<std::size_t>(index)]; }

int listSize(ChoiceList list) { return view(list).size; }

std::string_view listEntry(ChoiceList list, int position) {
    const ListView v = view(list);
    // An empty text differs from "-", so isSeparator answers false for positions outside the list.
    if (position < 0 || position >= v.size) return {};
    return v.entries[position];
}

bool isSeparator(ChoiceList list, int position) { return listEntry(list, position) == "-"; }

ChoiceList listOf(int enumParam) { return kParams[static_cast<std::size_t>(enumParam)].list; }

// Splits 0..1 into n equal slots, one per position. In list A (13 entries) 0.6 gives 7.8, hence
// position 7, "sine"; two separators lie below it, so the choice is 5.
DecodedChoice decodeChoice(ChoiceList list, float value) {
    const int n = listSize(list);
    // Out-of-range and non-finite values decode as the nearest end of the list.
    if (!(value >= 0.0f)) value = 0.0f;
    if (value > 1.0f) value = 1.0f;
    float e = static_cast<float>(n) * value;
    // Exactly 1.0 scales to n, one past the end, and is moved back into the last slot.
    if (static_cast<int>(e) == n) e -= 1.0f;
    // A separator's slot belongs to the entry before it: in list A 0.1 gives 1.3, lands on "-" and
    // becomes position 0, "off". One step is enough because no list starts with a separator or has
    // two in a row.
    if (isSeparator(list, static_cast<int>(e))) e -= 1.0f;
    const int position = static_cast<int>(e);
    int separatorsBelow = 0;
    for (int p = 0; p < position; ++p) {
        if (isSeparator(list, p)) ++separatorsBelow;
    }
    return {position, position - separatorsBelow};
}

// Counts real entries until the requested one: choice 3 in list B skips two separators and finds
// "12dB lp" at position 5.
std::string_view choiceText(ChoiceList list, int choice) {
    int real = 0;
    for (int p = 0; p < listSize(list); ++p) {
        if (isSeparator(list, p)) continue;
        if (real == choice) return listEntry(list, p);
        ++real;
    }
    return {};
}

float encodeChoice(ChoiceList list, int position) {
    // Aims at the middle of the slot, so float rounding cannot push the value into a neighbour:
    // position 7 of 13 gives about 0.577, which decodes to 7 again. A separator's position would
    // decode to the entry before it.
    return (static_cast<float>(position) + 0.5f) / static_cast<float>(listSize(list));
}

void formatRawValue(float value, char* text, std::size_t capacity) {
    if (text == nullptr || capacity == 0) return;
    const double v = static_cast<double>(value);
    if (!std::isfinite(v)) {
        std::snprintf(text, capacity, "%s", "Error!");
        return;
    }
    const double whole = std::trunc(v);
    // Cutting the digits off here leaves "%.0f" a whole number, so nothing is rounded up: the
    // float nearest 0.7 lies just below it and shows as 0.699999.
    const double fraction = std::trunc(std::fabs(v - whole) * 1000000.0);
    std::snprintf(text, capacity, "%s%.0f.%06.0f", (v < 0.0 && whole == 0.0) ? "-" : "", whole,
                  fraction > 999999.0 ? 999999.0 : fraction);
}

std::string editorText(EditorText kind, float x) {
    char text[32] = {};
    switch (kind) {
    case T::Menu:
    case T::Level:
        // Rounds to the nearest step of 0..127 and pads to three digits: 0.25 gives 31.75, shown
        // as 032.
        std::snprintf(text, sizeof text, "%03.0f", static_cast<double>(x * 127.0f));
        break;
    case T::Pan:
        // Only exactly 0.5 is the centre; values right beside it already show a side, such as 00L.
        if (x == 0.5f) {
            std::snprintf(text, sizeof text, "C");
        } else if (x < kPanLeftEdge) {
            std::snprintf(text, sizeof text, "L");
        } else if (x < 0.5f) {
            std::snprintf(text, sizeof text, "%02.fL", static_cast<double>(100.0f - 200.0f * x));
        } else if (x > kPanRightEdge) {
            std::snprintf(text, sizeof text, "R");
        } else {
            std::snprintf(text, sizeof text, "%02.0fR", static_cast<double>(200.0f * x - 100.0f));
        }
        break;
    case T::Semitones:
        if (x == 0.5f) {
            std::snprintf(text, sizeof text, "0");
        } else {
            // The cast drops the fraction towards zero, over a range of 36 semitones each way:
            // 0.75 gives +18, while 0.51 gives 0.72 and shows +0.
            std::snprintf(text, sizeof text, "%+2d", static_cast<int>((2.0f * x - 1.0f) * 36.0f));
        }
        break;
    case T::Detune:
        if (x == 0.5f) {
            std::snprintf(text, sizeof text, "000");
        } else {
            // The width of four includes the sign, so 0.75 shows as +050.
            std::snprintf(text, sizeof text, "%+04.0f", static_cast<double>(200.0f * x - 100.0f));
        }
        break;
    case T::Speed:
        if (x > kSpeedNote) {
            std::snprintf(text, sizeof text, "Note");
        } else {
            std::snprintf(text, sizeof text, "%03.0f", static_cast<double>(x * 127.0f));
        }
        break;
    }
    return text;
}
