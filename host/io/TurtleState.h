// The Vornalux programs a Turtle file holds: an LV2 preset file, a bundle's presets, or a state
// that lilv or a host (Ardour, jalv) saved. Read with serd; pure: the caller reads the file.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

// Raised for text that is not Turtle; the message names the line and column.
class TurtleError : public std::runtime_error {
public:
    explicit TurtleError(const std::string& message) : std::runtime_error(message) {}
};

// One value of the program property (VornaluxProgram::kProgramUri), with the preset or state
// that holds it: the subject whose state:state it is in (or, without one, the subject it is
// given to).
struct StateProgram {
    std::string preset;    // an absolute URI, or "_:name" for a blank node
    std::string label;     // the preset's rdfs:label, or empty
    std::string plugin;    // the preset's lv2:appliesTo, or empty
    bool literal = false;  // whether the value is a literal (else a URI or a blank node)
    std::string datatype;  // the literal's datatype as an absolute URI, or empty
    std::string value;     // the literal's text
};

struct TurtleStates {
    std::vector<StateProgram> programs;  // in the order of the file
    std::vector<std::string> plugins;    // each lv2:appliesTo object in the file, once
};

// Reads a whole file's text; relative URIs are resolved against the file's own URI, made from
// `path`. Throws TurtleError "line 3, column 7: ..." for text that is not Turtle.
TurtleStates readTurtleStates(std::string_view turtle, const std::string& path);

}  // namespace Host
