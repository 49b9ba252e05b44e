// Whole-file reading and writing with errors that name the file and the reason.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

// A path given as a program argument: bytes as they are on Linux; on Windows text in the process's
// ANSI code page (UTF-8 under vornalux-host's manifest), the encoding of the narrow file calls.
std::filesystem::path pathFromArgument(const std::string& text);

// Before a file is created: throws HostError "cannot write <path>: folder <folder> does not
// exist" (or "is not a folder") when the folder the path names is missing. The folder is named
// as the path spells it.
void requireFolderOf(const std::string& path);

// What a whole-file read expects: every such file begins with `magic` (text files have none)
// and holds at most `maxBytes` bytes.
struct InputKind {
    std::string_view name;  // "MIDI file": the word used in messages
    std::string_view magic;
    std::uint64_t maxBytes;
};
inline constexpr InputKind kMidiInput{"MIDI file", "MThd", std::uint64_t{64} << 20};
inline constexpr InputKind kPatchInput{"patch file", "CcnK", std::uint64_t{256} << 20};
// An LV2 preset or state: a bundle's 32 factory presets take half a megabyte.
inline constexpr InputKind kTurtleInput{"Turtle file", "", std::uint64_t{16} << 20};

// Throws HostError "cannot read <kind> <path>: <reason>", also for a file larger than the kind's
// limit (the message names it). A file that does not begin with the kind's magic is read no
// further than its first block, so that its reader refuses it at once (a device that never ends,
// /dev/zero, too).
std::vector<std::uint8_t> readWholeFile(const std::string& path, const InputKind& kind);
// Throws HostError "cannot write <path>: <reason>"; a plain file that was there then stays as it
// was (it is replaced only once the new one is whole).
void writeWholeFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace Host
