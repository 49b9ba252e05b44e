// One program as it lies in memory and in a program chunk, and the bank of 32 of them.
#pragma once

#include <bit>
#include <cstdint>

constexpr int kNumPrograms = 32;
constexpr int kNumParams = 52;
constexpr int kNumEnumParams = 16;
constexpr int kNumWavetables = 4;
constexpr int kMaxPoints = 100;
constexpr int kNumRoutes = 4;
constexpr int kNumModRows = 7;
constexpr int kProgramNameSize = 24;

// "b300" read as a little-endian integer: the tag of programs and banks in the current layout.
constexpr std::int32_t kCurrentTag = 808465250;
// "b200": the older program layout, read only.
constexpr std::int32_t kOldTag = 808464994;

// x and y of a control point in one cycle; multiplicity counts how often it enters the spline.
constexpr std::int32_t kPointXMax = 8192;
constexpr std::int32_t kMinMultiplicity = 1;  // a soft point
constexpr std::int32_t kMaxMultiplicity = 3;  // a sharp point, passed through with a corner

struct StoredPoint {
    std::int32_t x;             // 0..8192 across one cycle
    float y;                    // level -1..1
    std::int32_t multiplicity;  // 1 soft .. 3 sharp
};

// Rows of a route in the record's modulation block; row r of route c is modRows[r][c].
enum class ModRow : int {
    Source = 0,
    Destination = 1,
    StartAmount = 2,
    EndAmount = 3,
    MidX = 4,
    MidY = 5,
    MidMultiplicity = 6,
};

struct ProgramRecord {
    std::int32_t tag;
    char name[kProgramNameSize];
    float params[kNumParams];
    std::int32_t modRows[kNumModRows][kNumRoutes];
    StoredPoint points[kNumWavetables][kMaxPoints];
    std::int32_t pointCounts[kNumWavetables];
};

struct Bank {
    std::int32_t bankTag;
    ProgramRecord programs[kNumPrograms];
};

constexpr int kProgramChunkSize = 5164;
constexpr int kBankChunkSize = 165252;
constexpr int kOldProgramChunkSize = 5160;

static_assert(std::endian::native == std::endian::little, "chunks are the records as they lie");
static_assert(sizeof(StoredPoint) == 12);
static_assert(sizeof(ProgramRecord) == kProgramChunkSize);
static_assert(sizeof(Bank) == kBankChunkSize);
