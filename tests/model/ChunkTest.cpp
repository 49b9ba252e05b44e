// Reading and writing program and bank chunks: round trips, the older layout, and refusals that
// leave every record as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "model/SynthModel.h"

namespace {

std::unique_ptr<SynthModel> makeModel() {
    return std::make_unique<SynthModel>(SynthModel::Start::WithInitialPrograms);
}

// Copies the bytes, so a captured chunk stays comparable after the model has changed or been
// destroyed.
std::vector<unsigned char> bytesOf(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    return {p, p + size};
}

// Passing true selects the current program alone; bankChunk passes false for all 32.
std::vector<unsigned char> programChunk(SynthModel& m) {
    std::size_t size = 0;
    const void* data = m.chunkData(true, size);
    return bytesOf(data, size);
}

std::vector<unsigned char> bankChunk(SynthModel& m) {
    std::size_t size = 0;
    const void* data = m.chunkData(false, size);
    return bytesOf(data, size);
}

// Writes in the machine's byte order and does not check the offset, so the four bytes must lie
// inside the chunk. memcpy also keeps an unaligned offset valid.
void putInt(std::vector<unsigned char>& chunk, std::size_t offset, std::int32_t v) {
    std::memcpy(chunk.data() + offset, &v, 4);
}
void putFloat(std::vector<unsigned char>& chunk, std::size_t offset, float v) {
    std::memcpy(chunk.data() + offset, &v, 4);
}

// A model whose current program 2 differs from the initial one in every part of the record.
std::unique_ptr<SynthModel> editedModel() {
    // The switch comes first so that all the edits land in program 2. The square's points are held
    // apart from the record until a chunk is taken or the program is switched.
    auto m = makeModel();
    m->switchProgram(2);
    m->setProgramName("Edited");
    m->storeParam(20, 0.125f);
    m->storeParam(51, 0.5f);
    m->writeModRow(ModRow::Source, 1, 5);
    m->writeModRow(ModRow::Destination, 1, 3);
    m->presetSquare();
    return m;
}

// The offsets add up from the record: a 4-byte tag, 24 bytes of name, 52 parameters from 28, 7
// rows of 4 routes from 236, 4 tables of 100 twelve-byte points from 348, and 4 counts from 5148,
// ending at 5164. A bank is one more tag and 32 such records: 4 + 32 * 5164 = 165252.
TEST(Chunks, ProgramLayoutAndSizes) {
    auto m = editedModel();
    const auto chunk = programChunk(*m);
    ASSERT_EQ(chunk.size(), 5164u);
    EXPECT_EQ(std::memcmp(chunk.data(), "b300", 4), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(chunk.data() + 4), "Edited");
    float p20;
    std::memcpy(&p20, chunk.data() + (28 + 4 * 20), 4);
    EXPECT_EQ(p20, 0.125f);
    std::int32_t source1, count0;
    std::memcpy(&source1, chunk.data() + (236 + 4 * 1), 4);
    std::memcpy(&count0, chunk.data() + 5148, 4);
    EXPECT_EQ(source1, 5);
    EXPECT_EQ(count0, 6);  // edited points are stored before the chunk is handed out
    const auto bank = bankChunk(*m);
    ASSERT_EQ(bank.size(), 165252u);
    EXPECT_EQ(std::memcmp(bank.data(), "b300", 4), 0);
    EXPECT_EQ(std::memcmp(bank.data() + 4, "b300", 4), 0);
    // Program 2 starts after the bank's tag and two records, at 4 + 2 * 5164 = 10332.
    EXPECT_EQ(std::memcmp(bank.data() + (4 + 5164 * 2), chunk.data(), 5164), 0);
}

TEST(Chunks, RoundTripsIntoAFreshModel) {
    auto source = editedModel();
    const auto program = programChunk(*source);
    const auto bank = bankChunk(*source);

    auto fresh = makeModel();
    // A bank does not carry the current index, so program 2 is selected beforehand; otherwise the
    // points and samples compared below would be those of another program.
    fresh->switchProgram(2);
    ASSERT_EQ(fresh->readChunk(bank.data(), bank.size(), false), 1);
    EXPECT_EQ(bankChunk(*fresh), bank);
    EXPECT_EQ(fresh->points(0).size(), 6);
    // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the samples' bits must match
    EXPECT_EQ(std::memcmp(fresh->level0(1), source->level0(1), 32768 * sizeof(float)), 0);

    // A program chunk holds no slot number: what was saved from program 2 goes into whichever
    // program is current, here 7.
    auto other = makeModel();
    other->switchProgram(7);
    ASSERT_EQ(other->readChunk(program.data(), program.size(), true), 1);
    EXPECT_EQ(programChunk(*other), program);
    EXPECT_EQ(other->getCurrentProgram(), 7);
    EXPECT_STREQ(other->program(7).name, "Edited");
    EXPECT_STREQ(other->program(6).name, "Init");  // only the current program is replaced
}

TEST(Chunks, BankKeepsTheCurrentProgramIndex) {
    auto source = editedModel();
    const auto bank = bankChunk(*source);
    auto m = makeModel();
    m->switchProgram(9);
    ASSERT_EQ(m->readChunk(bank.data(), bank.size(), false), 1);
    EXPECT_EQ(m->getCurrentProgram(), 9);
    EXPECT_EQ(m->storedParam(20), 0.5f);  // program 9 of the loaded bank
    m->switchProgram(2);
    EXPECT_EQ(m->storedParam(20), 0.125f);
}

// Builds the older record, which has 51 parameters instead of 52. Everything after them therefore
// sits 4 bytes earlier: routes at 232, points at 344, counts at 5144, and the total is 5160.
std::vector<unsigned char> oldProgram() {
    std::vector<unsigned char> chunk(5160, 0);
    putInt(chunk, 0, kOldTag);
    // Twelve bytes include the terminating zero.
    std::memcpy(chunk.data() + 4, "Old Program", 12);
    for (int i = 0; i < 51; ++i) putFloat(chunk, 28 + 4 * static_cast<std::size_t>(i), 0.25f);
    for (int r = 0; r < 7; ++r) {
        for (int c = 0; c < 4; ++c) {
            // Each cell gets its own value, so swapped rows and columns would show: row 6, column
            // 3 holds 6 + 30 = 36.
            putInt(chunk, 232 + 16 * static_cast<std::size_t>(r) + 4 * static_cast<std::size_t>(c),
                   r + 10 * c);
        }
    }
    for (int t = 0; t < 4; ++t) {
        // Three points per table at x = 0, 4000 and 8192, each stored as x, y and multiplicity in
        // 12 bytes. A table takes 1200 bytes whatever its count.
        const std::size_t base = 344 + 1200 * static_cast<std::size_t>(t);
        putInt(chunk, base, 0), putFloat(chunk, base + 4, 0.0f), putInt(chunk, base + 8, 3);
        putInt(chunk, base + 12, 4000), putFloat(chunk, base + 16, 0.5f),
            putInt(chunk, base + 20, 2);
        putInt(chunk, base + 24, 8192), putFloat(chunk, base + 28, 0.0f),
            putInt(chunk, base + 32, 3);
        putInt(chunk, 5144 + 4 * static_cast<std::size_t>(t), 3);
    }
    return chunk;
}

TEST(Chunks, OldProgramsAreReadIntoTheCurrentProgram) {
    // The old layout holds one program, so it fills the current program even when the caller asks
    // for a bank.
    for (bool asPreset : {true, false}) {
        auto m = makeModel();
        m->switchProgram(4);
        const auto chunk = oldProgram();
        ASSERT_EQ(m->readChunk(chunk.data(), chunk.size(), asPreset), 1);
        const ProgramRecord& r = m->program(4);
        EXPECT_EQ(r.tag, kCurrentTag);
        EXPECT_STREQ(r.name, "Old Program");
        for (int i = 0; i < 51; ++i) EXPECT_EQ(r.params[i], 0.25f);
        // The added parameter is set to full level, not to the 0.75 that a new program starts
        // with.
        EXPECT_EQ(r.params[51], 1.0f);  // "Master Volume" did not exist
        EXPECT_EQ(r.modRows[6][3], 36);
        EXPECT_EQ(r.pointCounts[2], 3);
        EXPECT_EQ(m->points(3).size(), 3);
        EXPECT_STREQ(m->program(5).name, "Init");
        EXPECT_EQ(m->getCurrentProgram(), 4);
    }
}

// The bank flag picks both the chunk that is damaged and the mode in which it is read back.
struct Corruption {
    const char* what;
    bool bank;
    std::function<void(std::vector<unsigned char>&)> apply;
};

TEST(Chunks, RefusedChunksChangeNothing) {
    // Offsets are built from the layout: 348 + 12 + 8 is the multiplicity of the second point in
    // table 0, and 5152 is the count of table 1. The bad bank point sits in program 31, table 3,
    // so a reader that copied programs while checking them would already have replaced 31 when it
    // refused.
    const Corruption cases[] = {
        {"unknown tag", false, [](auto& c) { std::memcpy(c.data(), "b400", 4); }},
        {"short program", false, [](auto& c) { c.resize(5163); }},
        {"short bank", true, [](auto& c) { c.resize(165251); }},
        {"only a tag", false, [](auto& c) { c.resize(4); }},
        {"count above 100", false, [](auto& c) { putInt(c, 5148, 101); }},
        {"negative count", false, [](auto& c) { putInt(c, 5152, -1); }},
        {"multiplicity 0", false, [](auto& c) { putInt(c, 348 + 8, 0); }},
        {"multiplicity 4", false, [](auto& c) { putInt(c, 348 + 12 + 8, 4); }},
        {"x below 0", false, [](auto& c) { putInt(c, 348 + 12, -1); }},
        {"x above 8192", false, [](auto& c) { putInt(c, 348 + 12, 8193); }},
        {"NaN parameter", false,
         [](auto& c) { putFloat(c, 28 + 4 * 51, std::numeric_limits<float>::quiet_NaN()); }},
        {"infinite y", false,
         [](auto& c) { putFloat(c, 348 + 16, std::numeric_limits<float>::infinity()); }},
        {"bad point in the last program of a bank", true,
         [](auto& c) { putInt(c, 4 + 5164 * 31 + 348 + 1200 * 3 + 8, 9); }},
        {"short old program", false,
         [](auto& c) {
             // One byte less than the old size; the tag is written afterwards because assign
             // clears it.
             c.assign(5159, 0);
             putInt(c, 0, kOldTag);
         }},
    };
    for (const auto& c : cases) {
        auto m = editedModel();
        auto chunk = c.bank ? bankChunk(*m) : programChunk(*m);
        c.apply(chunk);
        // Taken after the damaged chunk was made and before the read, so it holds the edits that
        // must survive the refusal.
        const auto bankBefore = bankChunk(*m);
        std::vector<float> levelBefore(m->level0(1), m->level0(1) + 32768);
        EXPECT_EQ(m->readChunk(chunk.data(), chunk.size(), !c.bank), 0) << c.what;
        EXPECT_EQ(bankChunk(*m), bankBefore) << c.what;
        EXPECT_EQ(std::vector<float>(m->level0(1), m->level0(1) + 32768), levelBefore) << c.what;
    }
    auto m = makeModel();
    // The size is a valid one, so the refusal has to come from the null pointer.
    EXPECT_EQ(m->readChunk(nullptr, 5164, true), 0);
}

TEST(Chunks, PointsBeyondTheCountAreCarriedButNeverRead) {
    auto m = editedModel();
    auto chunk = programChunk(*m);
    // Entry 99 of wavetable 0 lies past the count: any bytes there are accepted and kept.
    putInt(chunk, 348 + 12 * 99, -77777);
    putFloat(chunk, 348 + 12 * 99 + 4, std::numeric_limits<float>::quiet_NaN());
    ASSERT_EQ(m->readChunk(chunk.data(), chunk.size(), true), 1);
    EXPECT_EQ(m->program(2).points[0][99].x, -77777);
}

}  // namespace
