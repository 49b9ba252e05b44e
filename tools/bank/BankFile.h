// The files that carry programs: the bank file with an opaque chunk (the layout of the factory
// bank resource), the program file with an opaque chunk, and the bare chunks inside them.
// File headers are big-endian; the chunks are little-endian records.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "model/ProgramRecord.h"

constexpr std::size_t kBankFileHeaderSize = 160;    // header up to the bank chunk
constexpr std::size_t kProgramFileHeaderSize = 60;  // header up to the program chunk
constexpr std::size_t kBankFileSize = kBankFileHeaderSize + kBankChunkSize;
constexpr std::size_t kProgramFileSize = kProgramFileHeaderSize + kProgramChunkSize;

// The plug-in's unique ID 'Wmtr' and version, written into the file headers.
constexpr std::uint32_t kPluginUniqueId = 0x576d7472;
constexpr std::uint32_t kPluginVersion = 1;

// Writes a "b300" program record (5164 bytes).
void encodeProgramChunk(const ProgramRecord& program,
                        std::span<unsigned char, kProgramChunkSize> out);
// Reads a "b300" program record (5164 bytes), tag included.
ProgramRecord decodeProgramChunk(std::span<const unsigned char, kProgramChunkSize> in);
// Reads an old "b200" record (5160 bytes) over the initial program; "Master Volume" becomes 1.
ProgramRecord decodeOldProgramChunk(std::span<const unsigned char, kOldProgramChunkSize> in);

// A bank file of exactly 165412 bytes: "CcnK", "FBCh", the bank chunk of the 32 programs.
std::vector<unsigned char> encodeBankFile(std::span<const ProgramRecord, kNumPrograms> programs);
// A program file: "CcnK", "FPCh", one program chunk.
std::vector<unsigned char> encodeProgramFile(const ProgramRecord& program);

// What a file held: one program or a bank of 32.
struct ProgramFileContents {
    bool isBank = false;
    std::vector<ProgramRecord> programs;
};

// Reads a bank file, a program file or a bare chunk, told apart by their contents. On failure
// returns false and sets `error` to one line.
bool decodeProgramFile(std::span<const unsigned char> data, ProgramFileContents& contents,
                       std::string& error);
