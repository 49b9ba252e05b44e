// The readable text of one program: its name, its parameters by name, its modulation routes and
// its four drawn wavetables as point lists. Anything the text leaves out keeps the value of the
// initial program.
#pragma once

#include <string>
#include <string_view>

#include "model/InitialProgram.h"
#include "model/ProgramRecord.h"

// Reads a program text over the initial program. On failure returns false and sets `error` to
// one line, "line N: what is wrong"; `program` is then left in an unspecified state.
bool parseProgramText(std::string_view text, ProgramRecord& program, std::string& error);

// The canonical text of a program: the name, all 52 parameters in groups, every route that
// differs from an unused route, and all four wavetables. Parsing it gives the same record back
// (with the name's unused bytes and the unused points cleared).
std::string formatProgramText(const ProgramRecord& program);
