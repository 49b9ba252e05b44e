/*
 * Converts programs between ProgramRecord values and the bytes of bank files, program files and
 * bare chunks, moving numbers by explicit shifts so that the host's byte order has no effect. Both
 * file writers start from a zero-filled buffer, set the big-endian header fields and leave the
 * little-endian records to encodeProgramChunk. Reading runs the other way: decodeProgramFile
 * checks and strips the header, decodeChunk picks a layout by tag and size, and the two record
 * decoders share readTail. No state is kept between calls, and a failure comes back as false with
 * a message in `error`.
 */
#include "tools/bank/BankFile.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>

#include "tools/bank/ProgramText.h"

namespace {

// Offsets of the old "b200" record, which lacks "Master Volume".
constexpr std::size_t kOldParamsOffset = 28;
// The 204 bytes from 28 up to here hold 51 four-byte parameters. The missing 52nd puts each later
// field four bytes earlier than in the current record.
constexpr std::size_t kOldRowsOffset = 232;
constexpr std::size_t kOldPointsOffset = 344;
constexpr std::size_t kOldCountsOffset = 5144;
constexpr int kOldNumParams = kNumParams - 1;
constexpr float kOldMasterVolume = 1.0f;

// Offsets of the current record.
constexpr std::size_t kNameOffset = offsetof(ProgramRecord, name);
// These offsets come from the struct itself, so moving or resizing a ProgramRecord field also
// changes the file format.
constexpr std::size_t kParamsOffset = offsetof(ProgramRecord, params);
constexpr std::size_t kRowsOffset = offsetof(ProgramRecord, modRows);
constexpr std::size_t kPointsOffset = offsetof(ProgramRecord, points);
constexpr std::size_t kCountsOffset = offsetof(ProgramRecord, pointCounts);
constexpr std::size_t kWordBytes = 4;  // one parameter, route value or point count
constexpr std::size_t kPointBytes = 12;
constexpr std::size_t kRowBytes = kWordBytes * kNumRoutes;         // one row: a value per route
constexpr std::size_t kWavetableBytes = kPointBytes * kMaxPoints;  // one wavetable's points

// Bank and program file headers.
constexpr std::size_t kChunkSizeOffset = 156;        // bank file: the chunk's byte count
// In both headers the size is the last four bytes: 156 + 4 = 160 and 56 + 4 = 60, where the chunk
// begins.
constexpr std::size_t kProgramChunkSizeOffset = 56;  // program file: the chunk's byte count
constexpr std::size_t kProgramFileNameOffset = 28;
constexpr std::size_t kProgramFileNameSize = 28;
constexpr std::uint32_t kFormatVersion = 1;
// The first eight bytes, the magic and the size field itself, are left out of the count: a bank
// file of 165412 bytes states 165404.
constexpr std::uint32_t kHeaderCountOffset = 8;  // "byte size" counts from here on

// Packs the first character into the highest byte, so "CcnK" gives 0x43636e4b and putBig writes
// the letters in reading order. The array type admits only four-character literals, and the
// unsigned char casts stop a negative char from spreading its sign bits.
std::uint32_t fourCc(const char (&text)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(text[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(text[3]));
}

void putBig(unsigned char* at, std::uint32_t v) {
    at[0] = static_cast<unsigned char>(v >> 24);
    at[1] = static_cast<unsigned char>(v >> 16);
    at[2] = static_cast<unsigned char>(v >> 8);
    at[3] = static_cast<unsigned char>(v);
}

std::uint32_t getBig(const unsigned char* at) {
    // Each byte is widened before its shift; as a promoted int, a first byte of 128 or more would
    // be shifted into the sign bit.
    return static_cast<std::uint32_t>(at[0]) << 24 | static_cast<std::uint32_t>(at[1]) << 16 |
           static_cast<std::uint32_t>(at[2]) << 8 | static_cast<std::uint32_t>(at[3]);
}

void putLittle(unsigned char* at, std::uint32_t v) {
    at[0] = static_cast<unsigned char>(v);
    at[1] = static_cast<unsigned char>(v >> 8);
    at[2] = static_cast<unsigned char>(v >> 16);
    at[3] = static_cast<unsigned char>(v >> 24);
}

std::uint32_t getLittle(const unsigned char* at) {
    return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
           static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

void putInt(unsigned char* at, std::int32_t v) { putLittle(at, static_cast<std::uint32_t>(v)); }
// The bit pattern is stored, not a converted number, so a float returns from getFloat exactly as
// it went in.
void putFloat(unsigned char* at, float v) { putLittle(at, std::bit_cast<std::uint32_t>(v)); }
std::int32_t getInt(const unsigned char* at) { return static_cast<std::int32_t>(getLittle(at)); }
float getFloat(const unsigned char* at) { return std::bit_cast<float>(getLittle(at)); }

// The fields after the parameters, which the two layouts share at different offsets.
void readTail(const unsigned char* in, std::size_t rows, std::size_t points, std::size_t counts,
              ProgramRecord& program) {
    for (int r = 0; r < kNumModRows; ++r) {
        for (int c = 0; c < kNumRoutes; ++c) {
            program.modRows[r][c] = getInt(in + rows + kRowBytes * r + kWordBytes * c);
        }
    }
    for (int t = 0; t < kNumWavetables; ++t) {
        // Reads the full kMaxPoints slots whatever the stored count says, so points beyond the
        // count survive a read followed by a write.
        for (int j = 0; j < kMaxPoints; ++j) {
            const unsigned char* p = in + points + kWavetableBytes * t + kPointBytes * j;
            program.points[t][j] = StoredPoint{getInt(p), getFloat(p + 4), getInt(p + 8)};
        }
        program.pointCounts[t] = getInt(in + counts + kWordBytes * t);
    }
}

// The size test comes first, so empty or very short input gives false instead of a read past its
// end. The tag is little-endian, unlike the magic of a file header.
bool hasTag(std::span<const unsigned char> data, std::int32_t tag) {
    return data.size() >= 4 && getInt(data.data()) == tag;
}

// A bare chunk: a "b300" bank or program, or a "b200" program.
bool decodeChunk(std::span<const unsigned char> chunk, bool bank, ProgramFileContents& contents,
                 std::string& error) {
    // Clearing first means that a chunk rejected below leaves an empty list, not the programs of
    // an earlier call.
    contents.programs.clear();
    contents.isBank = bank;
    if (hasTag(chunk, kCurrentTag)) {
        if (bank) {
            // Only a minimum is required; bytes after the last record are ignored.
            if (chunk.size() < kBankChunkSize) {
                error = "the bank chunk holds " + std::to_string(chunk.size()) +
                        " bytes, fewer than 165252";
                return false;
            }
            // The bank has one tag of its own before the records, hence the 4: program 0 starts at
            // 4, program 1 at 5168, and program 31 at 160088, ending at 165252. The tag inside
            // each record is copied but not compared.
            for (int p = 0; p < kNumPrograms; ++p) {
                const auto record =
                    chunk.subspan(4 + static_cast<std::size_t>(p) * kProgramChunkSize)
                        .first<kProgramChunkSize>();
                contents.programs.push_back(decodeProgramChunk(record));
            }
            return true;
        }
        if (chunk.size() < kProgramChunkSize) {
            error = "the program chunk holds " + std::to_string(chunk.size()) +
                    " bytes, fewer than 5164";
            return false;
        }
        contents.programs.push_back(decodeProgramChunk(chunk.first<kProgramChunkSize>()));
        return true;
    }
    if (hasTag(chunk, kOldTag)) {
        if (chunk.size() < kOldProgramChunkSize) {
            error = "the old program chunk holds " + std::to_string(chunk.size()) +
                    " bytes, fewer than 5160";
            return false;
        }
        // The old tag marks a single program in this reader, so it overrides a `bank` flag taken
        // from an "FBCh" header.
        contents.isBank = false;
        contents.programs.push_back(decodeOldProgramChunk(chunk.first<kOldProgramChunkSize>()));
        return true;
    }
    error = "the chunk has neither the tag \"b300\" nor \"b200\"";
    return false;
}

}  // namespace

void encodeProgramChunk(const ProgramRecord& program,
                        std::span<unsigned char, kProgramChunkSize> out) {
    unsigned char* o = out.data();
    // Clears any byte that no field below covers, so equal records give equal output whatever the
    // buffer held before.
    std::memset(o, 0, out.size());
    // Writes the record's own tag unchanged. decodeChunk recognises a lone program by these four
    // bytes, so the caller must have set it to kCurrentTag for the result to be readable.
    putInt(o, program.tag);
    std::memcpy(o + kNameOffset, program.name, kProgramNameSize);
    for (int i = 0; i < kNumParams; ++i) {
        putFloat(o + kParamsOffset + kWordBytes * i, program.params[i]);
    }
    for (int r = 0; r < kNumModRows; ++r) {
        for (int c = 0; c < kNumRoutes; ++c) {
            putInt(o + kRowsOffset + kRowBytes * r + kWordBytes * c, program.modRows[r][c]);
        }
    }
    for (int t = 0; t < kNumWavetables; ++t) {
        for (int j = 0; j < kMaxPoints; ++j) {
            unsigned char* p = o + kPointsOffset + kWavetableBytes * t + kPointBytes * j;
            putInt(p, program.points[t][j].x);
            putFloat(p + 4, program.points[t][j].y);
            putInt(p + 8, program.points[t][j].multiplicity);
        }
        putInt(o + kCountsOffset + kWordBytes * t, program.pointCounts[t]);
    }
}

ProgramRecord decodeProgramChunk(std::span<const unsigned char, kProgramChunkSize> in) {
    const unsigned char* d = in.data();
    ProgramRecord program{};
    program.tag = getInt(d);
    std::memcpy(program.name, d + kNameOffset, kProgramNameSize);
    for (int i = 0; i < kNumParams; ++i) {
        program.params[i] = getFloat(d + kParamsOffset + kWordBytes * i);
    }
    readTail(d, kRowsOffset, kPointsOffset, kCountsOffset, program);
    return program;
}

ProgramRecord decodeOldProgramChunk(std::span<const unsigned char, kOldProgramChunkSize> in) {
    const unsigned char* d = in.data();
    // Starting from the initial program supplies what is not read here, including the tag: "b200"
    // is not copied, because the result has the current layout.
    ProgramRecord program = initialProgram();
    std::memset(program.name, 0, sizeof program.name);
    // One byte less than the field is copied over zeros, so the name ends in a zero even if the
    // old record filled its field.
    std::memcpy(program.name, d + kNameOffset, kProgramNameSize - 1);
    for (int i = 0; i < kOldNumParams; ++i) {
        program.params[i] = getFloat(d + kOldParamsOffset + kWordBytes * i);
    }
    // The parameter the old layout lacks is the last one, so the others keep their indices and
    // only this slot needs a value.
    program.params[kNumParams - 1] = kOldMasterVolume;
    readTail(d, kOldRowsOffset, kOldPointsOffset, kOldCountsOffset, program);
    return program;
}

std::vector<unsigned char> encodeBankFile(std::span<const ProgramRecord, kNumPrograms> programs) {
    std::vector<unsigned char> file(kBankFileSize, 0);
    unsigned char* f = file.data();
    putBig(f, fourCc("CcnK"));
    putBig(f + 4, static_cast<std::uint32_t>(kBankFileSize - kHeaderCountOffset));
    putBig(f + 8, fourCc("FBCh"));
    putBig(f + 12, kFormatVersion);
    putBig(f + 16, kPluginUniqueId);
    putBig(f + 20, kPluginVersion);
    // The header bytes from 28 up to the chunk size at 156 are not written and stay zero.
    putBig(f + 24, kNumPrograms);
    putBig(f + kChunkSizeOffset, kBankChunkSize);
    // The bank chunk's own tag, separate from those in the records; without it decodeChunk would
    // reject the bank. It belongs to the chunk and is therefore little-endian.
    putInt(f + kBankFileHeaderSize, kCurrentTag);
    for (int p = 0; p < kNumPrograms; ++p) {
        const std::size_t at =
            kBankFileHeaderSize + 4 + static_cast<std::size_t>(p) * kProgramChunkSize;
        encodeProgramChunk(programs[static_cast<std::size_t>(p)],
                           std::span<unsigned char, kProgramChunkSize>(f + at, kProgramChunkSize));
    }
    return file;
}

std::vector<unsigned char> encodeProgramFile(const ProgramRecord& program) {
    std::vector<unsigned char> file(kProgramFileSize, 0);
    unsigned char* f = file.data();
    putBig(f, fourCc("CcnK"));
    putBig(f + 4, static_cast<std::uint32_t>(kProgramFileSize - kHeaderCountOffset));
    putBig(f + 8, fourCc("FPCh"));
    putBig(f + 12, kFormatVersion);
    putBig(f + 16, kPluginUniqueId);
    putBig(f + 20, kPluginVersion);
    // This field counts parameters here, while in a bank file the same offset counts programs.
    putBig(f + 24, kNumParams);
    // Copies at most 27 bytes into the 28-byte field, so a zero from the cleared buffer still ends
    // the name. strnlen bounds the search when the record's name has no terminator.
    std::memcpy(f + kProgramFileNameOffset, program.name,
                std::min<std::size_t>(strnlen(program.name, kProgramNameSize - 1),
                                      kProgramFileNameSize - 1));
    putBig(f + kProgramChunkSizeOffset, kProgramChunkSize);
    encodeProgramChunk(program, std::span<unsigned char, kProgramChunkSize>(
                                    f + kProgramFileHeaderSize, kProgramChunkSize));
    return file;
}

bool decodeProgramFile(std::span<const unsigned char> data, ProgramFileContents& contents,
                       std::string& error) {
    // A bare chunk starts with its tag and has no header to tell a bank from a program. Both kinds
    // of "b300" chunk begin alike, so length decides: 165252 bytes or more is read as a bank, less
    // as one program.
    if (hasTag(data, kCurrentTag) || hasTag(data, kOldTag)) {
        return decodeChunk(data, data.size() >= kBankChunkSize, contents, error);
    }
    // Twelve bytes cover the magic, the size and the kind at offset 8, which is read next.
    if (data.size() < 12 || getBig(data.data()) != fourCc("CcnK")) {
        error = "neither a bank file, a program file nor a chunk (no \"CcnK\" at the start)";
        return false;
    }
    const std::uint32_t kind = getBig(data.data() + 8);
    std::size_t header = 0;
    std::size_t sizeField = 0;
    bool bank = false;
    if (kind == fourCc("FBCh")) {
        header = kBankFileHeaderSize;
        sizeField = kChunkSizeOffset;
        bank = true;
    } else if (kind == fourCc("FPCh")) {
        header = kProgramFileHeaderSize;
        sizeField = kProgramChunkSizeOffset;
    } else {
        error = "the file holds no opaque chunk (neither \"FBCh\" nor \"FPCh\")";
        return false;
    }
    // Must precede the lines below: the size field lies inside the header, and data.size() -
    // header would wrap to a huge value for a shorter file.
    if (data.size() < header) {
        error = "the file ends inside its header";
        return false;
    }
    const std::size_t declared = getBig(data.data() + sizeField);
    // Comparing with the remainder avoids a sum that could overflow. A program file of 5224 bytes
    // leaves 5224 - 60 = 5164, so a declared 5165 fails here, while 5000 passes and is then
    // refused by decodeChunk as too short.
    if (declared > data.size() - header) {
        error = "the chunk size " + std::to_string(declared) + " runs past the end of the file";
        return false;
    }
    // Only the declared bytes are handed on, so anything after the chunk is ignored.
    return decodeChunk(data.subspan(header, declared), bank, contents, error);
}
