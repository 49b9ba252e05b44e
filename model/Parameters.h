// The 52 parameters: numbering, names, defaults, the lists of the enumerated ones, the rule that
// turns a stored float into a list entry, and the texts shown for a value.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/ProgramRecord.h"

enum class Param : int {
    Osc1Type = 0,
    Osc2Type,
    Osc3Type,
    Filter1Type,
    Filter2Type,
    VolEgVelocityMap,
    Eg1VelocityMap,
    Eg2VelocityMap,
    Lfo1Type,
    Lfo2Type,
    Lfo1VelocityMap,
    Lfo2VelocityMap,
    MasterLfo1Type,
    MasterLfo2Type,
    VisibleWavetable,
    InterpolationType,
    Osc1Volume = 16,
    Osc2Volume,
    Osc3Volume,
    Osc1Pan,
    Osc2Pan,
    Osc3Pan,
    Osc1Pitch,
    Osc2Pitch,
    Osc3Pitch,
    Osc1Detune,
    Osc2Detune,
    Osc3Detune,
    Filter1Cutoff,
    Filter2Cutoff,
    Filter1Resonance,
    Filter2Resonance,
    VolEgAttack,
    VolEgHold,
    VolEgDecay,
    VolEgSustain,
    VolEgRelease,
    Eg1Attack,
    Eg2Attack,
    Eg1Hold,
    Eg2Hold,
    Eg1Decay,
    Eg2Decay,
    Eg1Sustain,
    Eg2Sustain,
    Eg1Release,
    Eg2Release,
    Lfo1Speed,
    Lfo2Speed,
    MasterLfo1Speed,
    MasterLfo2Speed,
    MasterVolume = 51,
};

constexpr int index(Param p) { return static_cast<int>(p); }
constexpr Param paramAt(int i) { return static_cast<Param>(i); }
constexpr bool isValidParam(int i) { return i >= 0 && i < kNumParams; }
constexpr bool isEnumParam(int i) { return i >= 0 && i < kNumEnumParams; }

// The lists of the enumerated parameters.
enum class ChoiceList : int { A, B, C, D, E, F };

// How the editor writes a continuous value.
enum class EditorText : int { Menu, Level, Pan, Semitones, Detune, Speed };

struct ParamInfo {
    const char* name;
    float defaultValue;
    ChoiceList list;  // meaningful for 0..15 only
    EditorText editorText;
};

const ParamInfo& paramInfo(int index);

// The entries of a list; a separator is the text "-".
int listSize(ChoiceList list);
std::string_view listEntry(ChoiceList list, int position);
bool isSeparator(ChoiceList list, int position);
ChoiceList listOf(int enumParam);

struct DecodedChoice {
    int position;  // selected entry, separators counted
    int choice;    // the same entry among the real entries only
};

// Float to entry; values outside 0..1 (and NaN) decode as the nearest end of the list.
DecodedChoice decodeChoice(ChoiceList list, float value);
// The text of the entry that a decoded choice stands for ("-" never; empty when out of range).
std::string_view choiceText(ChoiceList list, int choice);
// Entry to float: (position + 0.5) / n.
float encodeChoice(ChoiceList list, int position);

// The host's display text of a parameter 16..51: the raw value with six fractional digits,
// truncated (0.25 gives 0.250000). Writes at most capacity bytes with the terminator.
void formatRawValue(float value, char* text, std::size_t capacity);

// The editor's text for a continuous value (level, pan, semitones, detune, speed).
std::string editorText(EditorText kind, float x);
