// VST program (.fxp) and bank (.fxb) files holding an opaque chunk: reading and writing in
// memory. Pure: no I/O, so that it can be fuzzed and tested on byte strings.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace Host {

// Raised for a file that cannot be read; the message names what is wrong.
class FxFileError : public std::runtime_error {
public:
    explicit FxFileError(const std::string& message) : std::runtime_error(message) {}
};

enum class FxKind {
    Program,  // "FPCh": one program as an opaque chunk
    Bank,     // "FBCh": all programs as one opaque chunk
};

struct FxFile {
    static constexpr std::size_t kProgramNameSize = 28;    // name field of a program file
    static constexpr std::size_t kProgramHeaderSize = 60;  // bytes before a program's chunk
    static constexpr std::size_t kBankHeaderSize = 160;    // bytes before a bank's chunk
    static constexpr std::int32_t kVersion = 1;            // format version written

    FxKind kind = FxKind::Program;
    std::int32_t formatVersion = kVersion;  // 1, or 2 for banks that store the current program
    std::int32_t pluginId = 0;              // unique ID of the plug-in the file belongs to
    std::int32_t pluginVersion = 0;         // version of that plug-in
    std::int32_t count = 0;                 // parameters (program file) or programs (bank file)
    std::int32_t currentProgram = 0;        // bank files of version 2 only
    std::string programName;                // program files only; written with at most 27 chars
    std::vector<std::uint8_t> chunk;        // the plug-in's opaque data

    // Reads a whole file image; throws FxFileError naming the fault.
    static FxFile parse(std::span<const std::uint8_t> bytes);
    // The file image; the program name is cut to fit its 28-byte field.
    std::vector<std::uint8_t> serialize() const;
};

// Human name of a kind, as used in messages ("program file (FPCh)").
std::string describe(FxKind kind);

}  // namespace Host
