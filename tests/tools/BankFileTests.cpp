// The bank and program files: exact layout of the factory bank, round trips, the old layout,
// and the files that are refused.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "FactoryTexts.h"
#include "tools/bank/BankFile.h"
#include "tools/bank/ProgramText.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Reads the fields of the outer file header, which are big-endian, unlike the numbers inside the
// chunks. Each byte is widened before the shift, so a high top byte cannot overflow a signed int.
// The caller must make sure that four bytes follow at.
std::uint32_t big(const Bytes& b, std::size_t at) {
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | std::uint32_t{b[at + 3]};
}

// Reads numbers inside a program chunk byte by byte, so the result does not depend on the byte
// order of the machine.
std::uint32_t little(const unsigned char* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// Takes exactly n bytes and does not stop at a zero, so terminators can be compared too.
std::string text(const Bytes& b, std::size_t at, std::size_t n) {
    return {reinterpret_cast<const char*>(b.data() + at), n};
}

// Stricter than comparing fields: the bytes after the end of the name and the unused points count
// as well, and floats must agree in every bit.
bool sameBytes(const ProgramRecord& a, const ProgramRecord& b) {
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the records' bits must match
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Uses EXPECT because ASSERT cannot be used in a function that returns a value. A text that fails
// to parse still adds its record, so the callers' check of the count tells only how many texts
// there are.
std::vector<ProgramRecord> factoryPrograms() {
    std::vector<ProgramRecord> programs;
    for (const auto& [path, source] : readFactoryTexts()) {
        ProgramRecord program{};
        std::string error;
        EXPECT_TRUE(parseProgramText(source, program, error)) << path << ": " << error;
        programs.push_back(program);
    }
    return programs;
}

// A record whose every field is distinct, to find fields at their offsets.
ProgramRecord distinctRecord() {
    // Starting from the initial program gives the record a valid tag, which the code below does
    // not set.
    ProgramRecord program = initialProgram();
    std::strcpy(program.name, "Offsets");
    // Sixty-fourths are exact in a float, so the values can be compared with ==. Parameter 51
    // becomes 0.796875, which the old-layout test needs to be other than 1.
    for (int i = 0; i < kNumParams; ++i) program.params[i] = static_cast<float>(i) / 64.0f;
    for (int r = 0; r < kNumModRows; ++r) {
        for (int c = 0; c < kNumRoutes; ++c) program.modRows[r][c] = 10 * r + c;
    }
    for (int t = 0; t < kNumWavetables; ++t) {
        program.pointCounts[t] = 5 + t;
        for (int j = 0; j < kMaxPoints; ++j) {
            // For wavetable 2 and point 57 this gives {2057, -0.5, 3}, so a read from a wrong
            // wavetable or point shows in the first number.
            program.points[t][j] = {1000 * t + j, -0.25f * static_cast<float>(t), 1 + (j + t) % 3};
        }
    }
    return program;
}

// The encoder takes a span of fixed size, so the buffer must have its full length before the call.
Bytes programChunk(const ProgramRecord& program) {
    Bytes chunk(kProgramChunkSize);
    encodeProgramChunk(program,
                       std::span<unsigned char, kProgramChunkSize>(chunk.data(), chunk.size()));
    return chunk;
}

}  // namespace

TEST(BankFile, FactoryBankHasTheExactLayout) {
    const auto programs = factoryPrograms();
    ASSERT_EQ(programs.size(), static_cast<std::size_t>(kNumPrograms));
    // The span has a fixed extent and needs exactly kNumPrograms records, which is why the count
    // is asserted first.
    const Bytes file = encodeBankFile(std::span<const ProgramRecord, kNumPrograms>(programs));

    // 160 bytes of header, 4 of bank tag and 32 programs of 5164 bytes make 165412. The size field
    // at 4 leaves out the first 8 bytes, which gives 165404.
    ASSERT_EQ(file.size(), 165412u);
    EXPECT_EQ(text(file, 0, 4), "CcnK");
    EXPECT_EQ(big(file, 4), 165404u);
    EXPECT_EQ(text(file, 8, 4), "FBCh");
    EXPECT_EQ(big(file, 12), 1u);
    EXPECT_EQ(text(file, 16, 4), "Wmtr");
    EXPECT_EQ(big(file, 20), 1u);
    EXPECT_EQ(big(file, 24), 32u);
    for (std::size_t i = 28; i < 156; ++i) EXPECT_EQ(file[i], 0) << "reserved byte " << i;
    // The chunk is the bank tag and the programs: 4 + 32 * 5164 = 165252.
    EXPECT_EQ(big(file, 156), 165252u);
    EXPECT_EQ(text(file, 160, 4), "b300") << "bank tag";
    for (int p = 0; p < kNumPrograms; ++p) {
        SCOPED_TRACE(p);
        // Programs follow each other without gaps: program 1 starts at 5328, and program 31 at
        // 160248 and ends with the file.
        const std::size_t at = 164 + 5164 * static_cast<std::size_t>(p);
        EXPECT_EQ(text(file, at, 4), "b300") << "program tag";
        EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + at + 4), programs[p].name);
        // Parameter 51 lies at 28 + 204 = 232, the last one before the modulation rows at 236.
        EXPECT_EQ(std::bit_cast<float>(little(file.data() + at + (28 + 4 * 51))),
                  programs[p].params[51]);
        for (int t = 0; t < kNumWavetables; ++t) {
            EXPECT_EQ(little(file.data() + at + 5148 + 4 * static_cast<std::size_t>(t)),
                      static_cast<std::uint32_t>(programs[p].pointCounts[t]));
        }
    }
}

TEST(BankFile, ProgramChunkPutsEachFieldAtItsOffset) {
    const ProgramRecord program = distinctRecord();
    const Bytes chunk = programChunk(program);
    EXPECT_EQ(text(chunk, 0, 4), "b300");
    // The explicit length of 8 keeps the terminating zero in the expected string.
    EXPECT_EQ(text(chunk, 4, 8), std::string("Offsets\0", 8));
    for (int i = 0; i < kNumParams; ++i) {
        EXPECT_EQ(std::bit_cast<float>(little(&chunk[28 + 4 * i])), program.params[i]) << i;
    }
    for (int r = 0; r < kNumModRows; ++r) {
        for (int c = 0; c < kNumRoutes; ++c) {
            // A row takes 16 bytes, four per route. Row 6, route 3 lies at 236 + 96 + 12 = 344,
            // right before the points at 348.
            EXPECT_EQ(little(&chunk[236 + 16 * r + 4 * c]), static_cast<std::uint32_t>(10 * r + c));
        }
    }
    for (int t = 0; t < kNumWavetables; ++t) {
        // The first, a middle and the last point of each wavetable. Point 99 starts 1188 bytes in
        // and fills the 1200 bytes of its wavetable.
        for (int j : {0, 57, 99}) {
            const unsigned char* p = &chunk[348 + 1200 * t + 12 * j];
            EXPECT_EQ(little(p), static_cast<std::uint32_t>(1000 * t + j));
            EXPECT_EQ(std::bit_cast<float>(little(p + 4)), -0.25f * static_cast<float>(t));
            EXPECT_EQ(little(p + 8), static_cast<std::uint32_t>(1 + (j + t) % 3));
        }
        EXPECT_EQ(little(&chunk[5148 + 4 * t]), static_cast<std::uint32_t>(5 + t));
    }
    // Byte for byte the record as it lies in memory.
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the records' bits must match
    EXPECT_EQ(std::memcmp(chunk.data(), &program, sizeof program), 0);
}

TEST(BankFile, FilesAndBareChunksReadBack) {
    const auto programs = factoryPrograms();
    ASSERT_EQ(programs.size(), static_cast<std::size_t>(kNumPrograms));
    const Bytes bank = encodeBankFile(std::span<const ProgramRecord, kNumPrograms>(programs));
    const Bytes program = encodeProgramFile(programs[5]);

    // The header of a program file is 60 bytes: 60 + 5164 = 5224, and the size field again leaves
    // out the first 8.
    ASSERT_EQ(program.size(), 5224u);
    EXPECT_EQ(text(program, 0, 4), "CcnK");
    EXPECT_EQ(big(program, 4), 5216u);
    EXPECT_EQ(text(program, 8, 4), "FPCh");
    EXPECT_EQ(text(program, 16, 4), "Wmtr");
    // At this offset a program file holds its number of parameters, where the bank file holds its
    // number of programs.
    EXPECT_EQ(big(program, 24), 52u);
    EXPECT_STREQ(reinterpret_cast<const char*>(&program[28]), programs[5].name);
    EXPECT_EQ(big(program, 56), 5164u);
    EXPECT_EQ(text(program, 60, 4), "b300");

    struct Case {
        const char* what;
        Bytes data;
        bool isBank;
    };
    // The bare chunks are the same bytes from the tag onwards, at 160 in a bank and 60 in a
    // program. The decoder has to tell bank from program without the header, although both begin
    // with "b300".
    const Case cases[] = {
        {"bank file", bank, true},
        {"bank chunk", Bytes(bank.begin() + 160, bank.end()), true},
        {"program file", program, false},
        {"program chunk", Bytes(program.begin() + 60, program.end()), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFileContents contents;
        std::string error;
        ASSERT_TRUE(decodeProgramFile(c.data, contents, error)) << error;
        EXPECT_EQ(contents.isBank, c.isBank);
        ASSERT_EQ(contents.programs.size(), c.isBank ? 32u : 1u);
        for (std::size_t p = 0; p < contents.programs.size(); ++p) {
            // The single program was encoded from record 5, so it is compared with that one.
            EXPECT_TRUE(sameBytes(contents.programs[p], programs[c.isBank ? p : 5])) << p;
        }
    }
}

TEST(BankFile, OldProgramGetsFullMasterVolumeAndKeepsTheRest) {
    const ProgramRecord source = distinctRecord();
    const Bytes current = programChunk(source);
    // The old layout: the same fields without "Master Volume", everything after it 4 bytes earlier.
    Bytes old(kOldProgramChunkSize);
    // "Master Volume" is parameter 51 at bytes 232 to 235. What lies before it stays in place, and
    // the 4928 bytes from 236 on move to 232, so the old chunk ends at 5160.
    std::memcpy(old.data(), current.data(), 232);
    std::memcpy(old.data() + 232, current.data() + 236, kProgramChunkSize - 236);
    std::memcpy(old.data(), "b200", 4);

    Bytes file(60, 0);
    std::memcpy(file.data(), "CcnK", 4);
    std::memcpy(file.data() + 8, "FPCh", 4);
    // The chunk size is big-endian in bytes 56 to 59: 5160 is 0x1428, so 0x14 goes to 58 and 0x28
    // to 59. The other header fields stay zero, and the decoder must still accept the file.
    file[58] = static_cast<unsigned char>(kOldProgramChunkSize >> 8);
    file[59] = static_cast<unsigned char>(kOldProgramChunkSize & 0xff);
    file.insert(file.end(), old.begin(), old.end());

    for (const Bytes* data : {&old, &file}) {
        ProgramFileContents contents;
        std::string error;
        ASSERT_TRUE(decodeProgramFile(*data, contents, error)) << error;
        ASSERT_EQ(contents.programs.size(), 1u);
        EXPECT_FALSE(contents.isBank);
        ProgramRecord expected = source;
        // The source held 0.796875 here, so the expected 1.0 can only come from the decoder
        // filling in the field.
        expected.params[51] = 1.0f;
        EXPECT_TRUE(sameBytes(contents.programs[0], expected));
        // The decoded record must carry the current tag, not the "b200" it was read with.
        EXPECT_EQ(contents.programs[0].tag, kCurrentTag);
    }
}

TEST(BankFile, RefusesWhatIsNoProgramOrBank) {
    const auto programs = factoryPrograms();
    ASSERT_EQ(programs.size(), static_cast<std::size_t>(kNumPrograms));
    const Bytes bank = encodeBankFile(std::span<const ProgramRecord, kNumPrograms>(programs));
    Bytes longChunkSize = bank;
    // Byte 159 is the lowest byte of the big-endian chunk size. It goes from 0x84 to 0x85, so no
    // carry is needed.
    longChunkSize[159] += 1;  // declares one byte more than the file holds
    Bytes paramBank = bank;
    std::memcpy(paramBank.data() + 8, "FxBk", 4);
    Bytes wrongTag = bank;
    std::memcpy(wrongTag.data() + 160, "b400", 4);
    Bytes shortProgram = programChunk(programs[0]);
    shortProgram.resize(5000);
    // One byte short of an old chunk, to test the limit itself.
    Bytes shortOld(5159, 0);
    std::memcpy(shortOld.data(), "b200", 4);

    struct Case {
        const char* what;
        Bytes data;
        const char* reason;
    };
    const Case cases[] = {
        {"empty", {}, "CcnK"},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "CcnK"},
        {"header cut short", Bytes(bank.begin(), bank.begin() + 100), "ends inside its header"},
        {"chunk runs past the end", longChunkSize, "runs past the end"},
        {"bank of parameters", paramBank, "no opaque chunk"},
        {"unknown chunk tag", wrongTag, "\"b300\" nor \"b200\""},
        {"short program chunk", shortProgram, "fewer than 5164"},
        {"short old chunk", shortOld, "fewer than 5160"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFileContents contents;
        std::string error;
        EXPECT_FALSE(decodeProgramFile(c.data, contents, error));
        // Checking for a part of the message makes sure that each input is refused for its own
        // reason and not by an earlier check.
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}
