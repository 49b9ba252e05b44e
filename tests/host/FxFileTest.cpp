/*
 * Pins the byte layout that FxFile::serialize writes and the faults that FxFile::parse refuses. A
 * sample program and a sample bank feed the tests: the layout tests read their bytes through
 * wordAt and textAt, and the round trip parses them back. The malformed cases, apart from the
 * empty file, damage the serialized samples at fixed offsets. A change to the header layout or to
 * a sample therefore reaches the offsets and the numbers in the expected messages too.
 */
#include <gtest/gtest.h>

#include "CaseName.h"

#include <string>

#include "host/io/FxFile.h"

using Host::FxFile;
using Host::FxFileError;
using Host::FxKind;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Reads a big-endian word; the caller must make sure that four bytes exist from at. The bytes are
// widened before shifting because a plain uint8_t would promote to signed int, where a high byte
// shifted by 24 reaches the sign bit.
std::uint32_t wordAt(const Bytes& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

std::string textAt(const Bytes& b, std::size_t at, std::size_t n) {
    return std::string(b.begin() + static_cast<std::ptrdiff_t>(at),
                       b.begin() + static_cast<std::ptrdiff_t>(at + n));
}

// Overwrites four bytes in place, highest first, and never grows the vector; i = 0 shifts by 24, i
// = 3 by 0.
void putWord(Bytes& b, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

FxFile sampleProgram() {
    FxFile f;
    f.kind = FxKind::Program;
    f.pluginId = 0x576D7472;  // 'Wmtr'
    f.pluginVersion = 3;
    f.count = 52;
    f.programName = "Glass Pad";
    // The zero byte and 0xFF would expose a chunk handled as text; the seven bytes give the 7 in
    // the size checks below.
    f.chunk = {'b', '3', '0', '0', 0x00, 0xFF, 0x10};
    return f;
}

FxFile sampleBank() {
    FxFile f;
    f.kind = FxKind::Bank;
    f.pluginId = 0x616D7379;  // 'amsy'
    f.pluginVersion = 1;
    f.count = 32;
    f.chunk = Bytes(300, 0xAB);
    return f;
}

}  // namespace

TEST(FxFile, ProgramFileHeaderIsLaidOutBigEndian) {
    const Bytes b = sampleProgram().serialize();
    ASSERT_EQ(b.size(), 60u + 7u);
    EXPECT_EQ(textAt(b, 0, 4), "CcnK");
    // The size field leaves out the magic and itself: 67 - 8 = 59.
    EXPECT_EQ(wordAt(b, 4), 59u);
    EXPECT_EQ(textAt(b, 8, 4), "FPCh");
    EXPECT_EQ(wordAt(b, 12), 1u);
    EXPECT_EQ(textAt(b, 16, 4), "Wmtr");
    EXPECT_EQ(wordAt(b, 20), 3u);
    EXPECT_EQ(wordAt(b, 24), 52u);
    EXPECT_EQ(textAt(b, 28, 9), "Glass Pad");
    // The name field runs from 28 to 55; nine characters end at 37, which leaves 19 bytes of
    // padding.
    EXPECT_EQ(Bytes(b.begin() + 37, b.begin() + 56), Bytes(19, 0));  // name padded with zeros
    EXPECT_EQ(wordAt(b, 56), 7u);
    EXPECT_EQ(textAt(b, 60, 4), "b300");
}

TEST(FxFile, BankFileHeaderIsLaidOutBigEndian) {
    const Bytes b = sampleBank().serialize();
    ASSERT_EQ(b.size(), 160u + 300u);
    EXPECT_EQ(textAt(b, 0, 4), "CcnK");
    // 460 bytes in all, less the 8 that the field does not count.
    EXPECT_EQ(wordAt(b, 4), 452u);
    EXPECT_EQ(textAt(b, 8, 4), "FBCh");
    EXPECT_EQ(wordAt(b, 12), 1u);
    EXPECT_EQ(textAt(b, 16, 4), "amsy");
    EXPECT_EQ(wordAt(b, 20), 1u);
    EXPECT_EQ(wordAt(b, 24), 32u);
    EXPECT_EQ(Bytes(b.begin() + 28, b.begin() + 156), Bytes(128, 0));
    EXPECT_EQ(wordAt(b, 156), 300u);
    EXPECT_EQ(b[160], 0xAB);
}

// The version 2 bank carries a current program other than the default, so losing that field shows
// up; the empty chunk covers a file that ends with its header.
TEST(FxFile, RoundTripsProgramsAndBanks) {
    FxFile bankV2 = sampleBank();
    bankV2.formatVersion = 2;
    bankV2.currentProgram = 17;
    FxFile emptyChunk = sampleProgram();
    emptyChunk.chunk.clear();
    for (const FxFile& original : {sampleProgram(), sampleBank(), bankV2, emptyChunk}) {
        const FxFile back = FxFile::parse(original.serialize());
        EXPECT_EQ(back.kind, original.kind);
        EXPECT_EQ(back.formatVersion, original.formatVersion);
        EXPECT_EQ(back.pluginId, original.pluginId);
        EXPECT_EQ(back.pluginVersion, original.pluginVersion);
        EXPECT_EQ(back.count, original.count);
        EXPECT_EQ(back.currentProgram, original.currentProgram);
        EXPECT_EQ(back.programName, original.programName);
        EXPECT_EQ(back.chunk, original.chunk);
    }
}

TEST(FxFile, LongProgramNamesAreCutToTheField) {
    FxFile f = sampleProgram();
    f.programName = std::string(40, 'x');
    const Bytes b = f.serialize();
    EXPECT_EQ(b[28 + 26], 'x');
    // Byte 55 is the last of the 28-byte field and stays zero, so 27 of the 40 characters survive.
    EXPECT_EQ(b[28 + 27], 0);  // always terminated
    EXPECT_EQ(FxFile::parse(b).programName, std::string(27, 'x'));
}

struct BadFxCase {
    const char* what;
    // The whole file as parse receives it, owned by the case, so the helpers can return their
    // edited copies by value.
    Bytes bytes;
    const char* message;
};

class FxFileMalformed : public ::testing::TestWithParam<BadFxCase> {};

TEST_P(FxFileMalformed, IsRefusedWithItsMessage) {
    const BadFxCase& c = GetParam();
    try {
        FxFile::parse(c.bytes);
        FAIL() << c.what << ": accepted";
    } catch (const FxFileError& error) {
        // Looks for a fragment, so a case such as "kind 'FxBk'" need not repeat the full message.
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
            << c.what << ": message was \"" << error.what() << "\"";
    }
}

namespace {

// Starts from a valid file and replaces one word, leaving the rest consistent, so that the refusal
// can be traced to that field.
Bytes edited(const FxFile& file, std::size_t at, std::uint32_t value) {
    Bytes b = file.serialize();
    putWord(b, at, value);
    return b;
}

// Copies exactly four characters without a terminator; text must hold at least that many.
Bytes withText(const FxFile& file, std::size_t at, const char* text) {
    Bytes b = file.serialize();
    for (int i = 0; i < 4; ++i) {
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(text[i]);
    }
    return b;
}

// Leaves the size field as it was, which is the fault wanted here: 5 extra zero bytes make 64
// follow the header's first 8, while the field still says 59. The sum is signed so that a negative
// delta would cut the file.
Bytes resized(const FxFile& file, std::ptrdiff_t delta) {
    Bytes b = file.serialize();
    b.resize(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(b.size()) + delta), 0);
    return b;
}

// A program file cut inside its header whose size field agrees with the cut.
Bytes shortHeader() {
    // 40 - 8 = 32 keeps the size field truthful, so the complaint is about the 60-byte header and
    // not about a size mismatch.
    Bytes b = sampleProgram().serialize();
    b.resize(40);
    putWord(b, 4, 32);
    return b;
}

// Offsets follow the layout tests: 4 is the size, 8 the kind, 12 the format version, 24 the count,
// and the chunk size sits at 56 in a program or 156 in a bank. A program relabelled FBCh keeps a
// correct size field but has 67 bytes where a bank header needs 160. The count 0xFFFFFFFF must be
// read as signed to be reported as -1.
const BadFxCase kBad[] = {
    {"empty", {}, "file is 0 bytes, too short"},
    {"wrong magic", withText(sampleProgram(), 0, "RIFF"), "bad magic 'RIFF', expected 'CcnK'"},
    {"size field too large", edited(sampleProgram(), 4, 100),
     "size field says 100 bytes follow the header, the file holds 59"},
    {"trailing bytes", resized(sampleProgram(), 5),
     "size field says 59 bytes follow the header, the file holds 64"},
    {"unknown kind", withText(sampleProgram(), 8, "ABCD"), "unknown kind 'ABCD'"},
    {"plain parameter program", withText(sampleProgram(), 8, "FxCk"),
     "kind 'FxCk' stores plain parameter values"},
    {"plain parameter bank", withText(sampleBank(), 8, "FxBk"), "kind 'FxBk'"},
    {"header cut short", shortHeader(),
     "truncated program file (FPCh): 40 bytes, the header alone needs 60"},
    {"bank read as program header", withText(sampleProgram(), 8, "FBCh"),
     "truncated bank file (FBCh): 67 bytes, the header alone needs 160"},
    {"version 0", edited(sampleProgram(), 12, 0), "unsupported format version 0"},
    {"version 3", edited(sampleBank(), 12, 3), "unsupported format version 3"},
    {"negative count", edited(sampleBank(), 24, 0xFFFFFFFF), "negative program count -1"},
    {"chunk size too large", edited(sampleProgram(), 56, 8),
     "chunk size field says 8 bytes, the file holds 7 after the header"},
    {"chunk size too small", edited(sampleBank(), 156, 299), "chunk size field says 299 bytes"},
};

}  // namespace

// The descriptions become test names, which GoogleTest requires to be unique within the suite; two
// that differ only in punctuation would collide.
INSTANTIATE_TEST_SUITE_P(Cases, FxFileMalformed, ::testing::ValuesIn(kBad),
                         HostTest::NameFromWhat());
