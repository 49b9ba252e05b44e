// The host's own knowledge of Vornalux's program (it links none of the synth's code) against the
// model and the LV2 shell: the names, and which chunks the plug-in takes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "host/io/VornaluxProgram.h"
#include "model/InitialProgram.h"
#include "model/ProgramBank.h"
#include "model/ProgramRecord.h"
#include "plugin/lv2/Ports.h"

using Host::VornaluxProgram;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Takes the record's memory as it is, padding and byte order included, because a chunk is the same
// bytes as the record.
Bytes recordBytes(const ProgramRecord& record) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(&record);
    return Bytes(bytes, bytes + sizeof record);
}

// A program with all four wavetables drawn, so that point checks have points to look at.
ProgramRecord drawnProgram() {
    ProgramRecord record = initialProgram();
    // strncpy fills the rest of the field with zeros, so nothing of the initial name remains after
    // "Drawn".
    std::strncpy(record.name, "Drawn", sizeof record.name);
    for (int t = 0; t < kNumWavetables; ++t) {
        // The tables get 3, 4, 5 and 6 points. Positions run 0, 1000, 2000 and so on up to 5000,
        // levels fall by 0.25 from 0.5, and multiplicities cycle through 1, 2, 3. The tests below
        // edit single points of this, so the untouched record has to be one that both sides
        // accept.
        record.pointCounts[t] = 3 + t;
        for (int j = 0; j < record.pointCounts[t]; ++j) {
            record.points[t][j] = {j * 1000, 0.5f - 0.25f * static_cast<float>(j), 1 + j % 3};
        }
    }
    return record;
}

// The older layout of a record: 51 parameters, everything after them 4 bytes earlier.
Bytes oldLayout(const ProgramRecord& record) {
    // Cuts the 4 bytes of the last parameter out of the current layout, which moves everything
    // behind it forward and turns 5164 bytes into 5160. The tag has to change as well, because it
    // tells a reader which layout to expect.
    Bytes bytes = recordBytes(record);
    const std::size_t lastParam =
        offsetof(ProgramRecord, params) + std::size_t{4} * (kNumParams - 1);
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(lastParam),
                bytes.begin() + static_cast<std::ptrdiff_t>(lastParam + 4));
    std::memcpy(bytes.data(), "b200", 4);
    return bytes;
}

// What the LV2 plug-in takes as its state: a chunk of a layout's size that the model reads.
bool pluginTakes(const Bytes& chunk) {
    // The size is tested first, so a chunk as large as a whole bank is turned down before the
    // model sees it. Each call uses a new bank, so one chunk can't influence the verdict on the
    // next.
    if (chunk.size() != kProgramChunkSize && chunk.size() != kOldProgramChunkSize) return false;
    ProgramBank bank;
    return bank.readChunk(chunk.data(), chunk.size(), true) != ProgramBank::Read::Refused;
}

// Overwrites sizeof(T) bytes at an offset, whatever its alignment. The type of the value decides
// how many bytes change, which is why callers spell out std::int32_t and float. The offset plus
// that size must lie within the vector.
template <class T>
void put(Bytes& b, std::size_t at, T value) {
    std::memcpy(b.data() + at, &value, sizeof value);
}

// One way to alter a good chunk. The edit works on the current layout's bytes; the text identifies
// the case in a failure.
struct Variant {
    std::string what;
    std::function<void(Bytes&)> edit;
};

}  // namespace

TEST(VornaluxProgram, NamesTheProgramAsThePlugInDoes) {
    // The host keeps its own copies of these values, so a change in the synth that isn't carried
    // over to the host shows up here.
    EXPECT_EQ(VornaluxProgram::kPluginUri, Lv2::kPluginUri);
    EXPECT_EQ(VornaluxProgram::kProgramUri, Lv2::kProgramUri);
    EXPECT_EQ(VornaluxProgram::kNumParams, kNumParams);
    EXPECT_EQ(VornaluxProgram::kChunkSize, static_cast<std::size_t>(kProgramChunkSize));
    EXPECT_EQ(VornaluxProgram::kOldChunkSize, static_cast<std::size_t>(kOldProgramChunkSize));
    ProgramRecord record = drawnProgram();
    EXPECT_EQ(VornaluxProgram::name(recordBytes(record)), "Drawn");
    std::memset(record.name, 'x', sizeof record.name);  // no terminator: 23 characters are read
    EXPECT_EQ(VornaluxProgram::name(recordBytes(record)), std::string(23, 'x'));
}

TEST(VornaluxProgram, TakesTheChunksThePlugInTakesAndNoOthers) {
    const std::size_t params = offsetof(ProgramRecord, params);
    const std::size_t counts = offsetof(ProgramRecord, pointCounts);
    const std::size_t points = offsetof(ProgramRecord, points);
    // Stride from one table's points to the next. Within a table a point takes 12 bytes: position
    // at 0, level at 4, multiplicity at 8. So points + 12 is the position of the second point of
    // the first table, and points + 2 * wavetable + 8 is the multiplicity of the third table's
    // first point.
    const std::size_t wavetable = sizeof(ProgramRecord::points[0]);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Variant> variants = {
        {"as it is", [](Bytes&) {}},
        {"cut by a byte", [](Bytes& b) { b.pop_back(); }},
        {"a byte longer", [](Bytes& b) { b.push_back(0); }},
        {"100 bytes", [](Bytes& b) { b.resize(100); }},
        {"empty", [](Bytes& b) { b.clear(); }},
        {"a bank's size", [](Bytes& b) { b.resize(kBankChunkSize); }},
        {"a newer tag", [](Bytes& b) { std::memcpy(b.data(), "b301", 4); }},
        {"an unknown tag", [](Bytes& b) { std::memcpy(b.data(), "x300", 4); }},
        {"the older tag on the current layout", [](Bytes& b) { std::memcpy(b.data(), "b200", 4); }},
        {"the current tag on the older size", [](Bytes& b) { b.resize(kOldProgramChunkSize); }},
        {"a NaN first parameter", [&](Bytes& b) { put(b, params, nan); }},
        {"an infinite last parameter",
         [&](Bytes& b) { put(b, params + std::size_t{4} * (kNumParams - 1), inf); }},
        {"a parameter above 1", [&](Bytes& b) { put(b, params + 8, 7.5f); }},
        {"a negative point count", [&](Bytes& b) { put(b, counts, std::int32_t{-1}); }},
        {"101 points", [&](Bytes& b) { put(b, counts + 4, std::int32_t{101}); }},
        {"100 points", [&](Bytes& b) { put(b, counts + 8, std::int32_t{100}); }},
        {"a point past the cycle", [&](Bytes& b) { put(b, points + 12, std::int32_t{8193}); }},
        {"a point at the cycle's end", [&](Bytes& b) { put(b, points + 12, std::int32_t{8192}); }},
        {"a negative x", [&](Bytes& b) { put(b, points + wavetable, std::int32_t{-1}); }},
        {"an infinite level", [&](Bytes& b) { put(b, points + 3 * wavetable + 4, -inf); }},
        {"multiplicity 0", [&](Bytes& b) { put(b, points + 8, std::int32_t{0}); }},
        {"multiplicity 4", [&](Bytes& b) { put(b, points + 2 * wavetable + 8, std::int32_t{4}); }},
        {"a bad point past the count",
         [&](Bytes& b) { put(b, points + std::size_t{12} * 90, std::int32_t{-5}); }},
    };
    // The table holds no expected verdicts: for each chunk the host's answer must match the
    // plug-in's, whichever way that goes. A variant the plug-in starts to accept or refuse
    // therefore needs no change here, but the host's check does.
    for (const bool old : {false, true}) {
        for (const Variant& v : variants) {
            Bytes chunk = recordBytes(drawnProgram());
            v.edit(chunk);
            if (old && chunk.size() >= kProgramChunkSize) {
                // The same edit, then the record in the older layout (edits past the last
                // parameter land 4 bytes earlier, as in that layout's own offsets).
                ProgramRecord edited{};
                std::memcpy(&edited, chunk.data(), sizeof edited);
                Bytes older = oldLayout(edited);
                // Bytes beyond the record are carried over, so "a byte longer" is also one byte
                // too long in the older layout: 5161 instead of 5160.
                older.insert(older.end(), chunk.begin() + kProgramChunkSize, chunk.end());
                chunk = older;
            } else if (old) {
                // An edit that left less than a full record can't be copied into one, so these
                // variants run in the current layout only.
                continue;
            }
            const std::string fault = VornaluxProgram::chunkFault(chunk);
            // An empty fault means the host accepts the chunk. The message shows the fault text,
            // so a mismatch tells which side refused.
            EXPECT_EQ(fault.empty(), pluginTakes(chunk))
                << (old ? "older layout, " : "") << v.what << ": \"" << fault << "\"";
        }
    }
}

TEST(VornaluxProgram, SaysWhyAChunkIsRefused) {
    Bytes chunk = recordBytes(drawnProgram());
    EXPECT_EQ(VornaluxProgram::chunkFault(chunk), "");
    // The bytes hold no tag either, yet the message is about the size: that is judged first.
    EXPECT_EQ(VornaluxProgram::chunkFault(Bytes(100)),
              "it is 100 bytes, and a Vornalux program is 5164 (or 5160 in the older layout)");
    Bytes newer = chunk;
    std::memcpy(newer.data(), "b400", 4);
    EXPECT_EQ(VornaluxProgram::chunkFault(newer),
              "it is from a newer version of Vornalux (tag 'b400')");
    Bytes other = chunk;
    // The first byte isn't printable and must appear as '?' in the message.
    std::memcpy(other.data(), "\x01xyz", 4);
    EXPECT_EQ(VornaluxProgram::chunkFault(other),
              "its tag '?xyz' is not that of a Vornalux program ('b300' or 'b200')");
    Bytes cut = chunk;
    // 5160 is a valid size in itself, for the older layout. The chunk is refused because its tag
    // asks for the other one.
    cut.resize(kOldProgramChunkSize);
    EXPECT_EQ(VornaluxProgram::chunkFault(cut),
              "it is 5160 bytes, and a program tagged 'b300' is 5164");
    Bytes damaged = chunk;
    // Parameters are numbered from 0 in the message: the float at offset 4 × 17 is "parameter 17".
    put(damaged, offsetof(ProgramRecord, params) + std::size_t{4} * 17,
        std::numeric_limits<float>::infinity());
    EXPECT_EQ(VornaluxProgram::chunkFault(damaged),
              "it is damaged: parameter 17 is not a finite number");
    Bytes crowded = chunk;
    // Wavetables are numbered from 1 instead: the second count, at offset 4, belongs to "wavetable
    // 2".
    put(crowded, offsetof(ProgramRecord, pointCounts) + 4, std::int32_t{250});
    EXPECT_EQ(VornaluxProgram::chunkFault(crowded),
              "it is damaged: wavetable 2 has 250 points (at most 100)");
    Bytes outside = chunk;
    // Three tables and two points on, at the multiplicity: point 3 of wavetable 4, counted from 1.
    // That table has six points, so the bad one lies within its count.
    put(outside,
        offsetof(ProgramRecord, points) + sizeof(ProgramRecord::points[0]) * 3 +
            std::size_t{12} * 2 + 8,
        std::int32_t{9});
    EXPECT_EQ(VornaluxProgram::chunkFault(outside),
              "it is damaged: point 3 of wavetable 4 is out of range");
}
