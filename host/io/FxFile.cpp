/*
 * Converts between a whole file image in memory and an FxFile. Both directions share one layout of
 * big-endian words: magic, size of the rest, kind, four integers, then a part that depends on the
 * kind, the chunk size and the chunk. Parsing checks lengths before it reads at fixed offsets, and
 * it demands that both size fields match the image exactly. Serializing computes those size fields
 * from the chunk, so callers never set them.
 */
#include "host/io/FxFile.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Host {

namespace {

constexpr std::size_t kFileHeaderSize = 8;  // magic + byte size of the rest
// Lies between the seven leading words (28 bytes) and the chunk size: 28 + 128 + 4 makes the 160
// bytes of kBankHeaderSize.
constexpr std::size_t kBankReservedSize = 128;
constexpr std::int32_t kMaxVersion = 2;

// Big-endian, and without a bounds check: the caller must know that at + 4 bytes exist.
std::uint32_t readWord(std::span<const std::uint8_t> bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

std::int32_t readInt(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int32_t>(readWord(bytes, at));
}

void writeWord(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

// The array type admits only literals of four characters; their closing zero is not written.
void writeText(std::vector<std::uint8_t>& out, const char (&text)[5]) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(text[i]));
    }
}

// Bytes from the file may be anything, so unprintable ones become '?' to keep the message
// readable.
std::string quoted(std::span<const std::uint8_t> bytes) {
    std::string text = "'";
    for (std::uint8_t b : bytes) {
        text += (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : '?';
    }
    return text + "'";
}

bool matches(std::span<const std::uint8_t> bytes, std::size_t at, const char* text) {
    return std::memcmp(bytes.data() + at, text, 4) == 0;
}

}  // namespace

std::string describe(FxKind kind) {
    return kind == FxKind::Program ? "program file (FPCh)" : "bank file (FBCh)";
}

FxFile FxFile::parse(std::span<const std::uint8_t> bytes) {
    // Twelve bytes cover the magic, the size field and the kind, which are read before the header
    // size is known.
    if (bytes.size() < kFileHeaderSize + 4) {
        throw FxFileError("file is " + std::to_string(bytes.size()) +
                          " bytes, too short for a VST program or bank file");
    }
    if (!matches(bytes, 0, "CcnK")) {
        throw FxFileError("bad magic " + quoted(bytes.first(4)) + ", expected 'CcnK'");
    }
    const std::uint32_t byteSize = readWord(bytes, 4);
    // The subtraction cannot wrap after the length check above. A program file with a 100-byte
    // chunk is 160 bytes long and must say 152 here.
    if (byteSize != bytes.size() - kFileHeaderSize) {
        throw FxFileError("size field says " + std::to_string(byteSize) +
                          " bytes follow the header, the file holds " +
                          std::to_string(bytes.size() - kFileHeaderSize));
    }

    FxFile file;
    std::size_t headerSize = 0;
    if (matches(bytes, 8, "FPCh")) {
        file.kind = FxKind::Program;
        headerSize = kProgramHeaderSize;
    } else if (matches(bytes, 8, "FBCh")) {
        file.kind = FxKind::Bank;
        headerSize = kBankHeaderSize;
    } else if (matches(bytes, 8, "FxCk") || matches(bytes, 8, "FxBk")) {
        throw FxFileError("kind " + quoted(bytes.subspan(8, 4)) +
                          " stores plain parameter values; only opaque-chunk files (FPCh, FBCh) "
                          "are supported");
    } else {
        throw FxFileError("unknown kind " + quoted(bytes.subspan(8, 4)) +
                          ", expected 'FPCh' or 'FBCh'");
    }
    // From here on, every fixed offset below headerSize is within the image.
    if (bytes.size() < headerSize) {
        throw FxFileError("truncated " + describe(file.kind) + ": " + std::to_string(bytes.size()) +
                          " bytes, the header alone needs " + std::to_string(headerSize));
    }

    file.formatVersion = readInt(bytes, 12);
    if (file.formatVersion < 1 || file.formatVersion > kMaxVersion) {
        throw FxFileError("unsupported format version " + std::to_string(file.formatVersion) +
                          " (1 or 2 expected)");
    }
    file.pluginId = readInt(bytes, 16);
    file.pluginVersion = readInt(bytes, 20);
    file.count = readInt(bytes, 24);
    if (file.count < 0) {
        throw FxFileError("negative " +
                          std::string(file.kind == FxKind::Program ? "parameter" : "program") +
                          " count " + std::to_string(file.count));
    }

    if (file.kind == FxKind::Program) {
        const auto* name = reinterpret_cast<const char*>(bytes.data() + 28);
        // The field may lack a closing zero, so the search stops at 28 bytes. A name that fills
        // all 28 is kept whole here but loses its last character in serialize().
        file.programName.assign(name, strnlen(name, kProgramNameSize));
    } else if (file.formatVersion >= 2) {
        file.currentProgram = readInt(bytes, 28);
    }

    // The chunk size is the last word of either header, at offset 56 for a program and 156 for a
    // bank.
    const std::uint32_t chunkSize = readWord(bytes, headerSize - 4);
    const std::size_t available = bytes.size() - headerSize;
    // Extra bytes are refused as well as missing ones. A chunk of zero bytes passes when the file
    // ends with its header.
    if (chunkSize != available) {
        throw FxFileError("chunk size field says " + std::to_string(chunkSize) +
                          " bytes, the file holds " + std::to_string(available) +
                          " after the header");
    }
    file.chunk.assign(bytes.begin() + static_cast<std::ptrdiff_t>(headerSize), bytes.end());
    return file;
}

// Only the chunk's size is checked here. The version and count are written as they stand, so they
// must be in the ranges parse() accepts if the image is to be read back.
std::vector<std::uint8_t> FxFile::serialize() const {
    const std::size_t headerSize = kind == FxKind::Program ? kProgramHeaderSize : kBankHeaderSize;
    // Keeps header and chunk together within 32 bits, so that neither size field is cut by its
    // cast.
    if (chunk.size() > std::numeric_limits<std::uint32_t>::max() - headerSize) {
        throw FxFileError("chunk of " + std::to_string(chunk.size()) + " bytes is too large");
    }
    std::vector<std::uint8_t> out;
    out.reserve(headerSize + chunk.size());
    writeText(out, "CcnK");
    writeWord(out, static_cast<std::uint32_t>(headerSize + chunk.size() - kFileHeaderSize));
    writeText(out, kind == FxKind::Program ? "FPCh" : "FBCh");
    writeWord(out, static_cast<std::uint32_t>(formatVersion));
    writeWord(out, static_cast<std::uint32_t>(pluginId));
    writeWord(out, static_cast<std::uint32_t>(pluginVersion));
    writeWord(out, static_cast<std::uint32_t>(count));
    if (kind == FxKind::Program) {
        // At least one zero always ends the field: "Lead" is followed by 24 zeros, a name of 27 or
        // more characters by one.
        const std::size_t length = std::min(programName.size(), kProgramNameSize - 1);
        out.insert(out.end(), programName.begin(),
                   programName.begin() + static_cast<std::ptrdiff_t>(length));
        out.insert(out.end(), kProgramNameSize - length, 0);
    } else {
        // In version 2 the current program takes the first four reserved bytes, leaving 124 zeros,
        // so the header is 160 bytes in both versions.
        std::size_t reserved = kBankReservedSize;
        if (formatVersion >= 2) {
            writeWord(out, static_cast<std::uint32_t>(currentProgram));
            reserved -= 4;
        }
        out.insert(out.end(), reserved, 0);
    }
    writeWord(out, static_cast<std::uint32_t>(chunk.size()));
    out.insert(out.end(), chunk.begin(), chunk.end());
    return out;
}

}  // namespace Host
