// The readable text of one program: its name, its parameters by name, its modulation routes and
// its four drawn wavetables as point lists. Anything the text leaves out keeps the value of the
// initial program.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "model/InitialProgram.h"
#include "model/ProgramRecord.h"

// What a program text tells a musician beyond the record: its category, a one-line description
// and the range of notes it is voiced for. Text only: the bank and program files never carry it.
struct ProgramNotes {
    std::string category;     // one of kProgramCategories, empty when not given
    std::string description;  // one line of printable ASCII, empty when not given
    int lowNote = -1;         // playing range, MIDI notes (60 is C4); -1 when not given
    int highNote = -1;

    bool empty() const { return category.empty() && description.empty() && lowNote < 0; }
};

inline constexpr std::array<std::string_view, 10> kProgramCategories{
    "Bass", "Lead", "Pad", "Keys", "Plucked", "Bells", "Strings", "Brass", "Drums", "Effects"};

// Highest note an oscillator follows: transposed notes above it play as this note.
inline constexpr int kTopNote = 127;

// "C4" for note 60, "Gb2" for note 42, "C-1" for note 0 (flats: '#' opens a comment).
std::string noteName(int note);

// Reads a program text over the initial program. On failure returns false and sets `error` to
// one line, "line N: what is wrong"; `program` is then left in an unspecified state.
bool parseProgramText(std::string_view text, ProgramRecord& program, std::string& error);
// The same, also reading the notes. A range is refused when one of the program's oscillators,
// transposed by its pitch, would pass the top note inside it.
bool parseProgramText(std::string_view text, ProgramRecord& program, ProgramNotes& notes,
                      std::string& error);

// The canonical text of a program: the name, all 52 parameters in groups, every route that
// differs from an unused route, and all four wavetables. Parsing it gives the same record back
// (with the name's unused bytes and the unused points cleared).
std::string formatProgramText(const ProgramRecord& program);
// The same with the notes (those given) after the name.
std::string formatProgramText(const ProgramRecord& program, const ProgramNotes& notes);
