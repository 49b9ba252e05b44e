#include "model/ProgramBank.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "model/InitialProgram.h"
#include "model/Parameters.h"

namespace {

template <typename T>
T relaxedLoad(const T& value) noexcept {
    return std::atomic_ref<T>(const_cast<T&>(value)).load(std::memory_order_relaxed);
}

template <typename T>
void relaxedStore(T& target, T value) noexcept {
    std::atomic_ref<T>(target).store(value, std::memory_order_relaxed);
}

// Copies a record word by word, each word written whole, because the audio thread may be
// reading the parameters and routes of the record being overwritten (and a host its chunk).
void copyWords(void* destination, const void* source, std::size_t bytes) noexcept {
    auto* out = static_cast<std::uint32_t*>(destination);
    const auto* in = static_cast<const unsigned char*>(source);
    for (std::size_t i = 0; i < bytes / 4; ++i) {
        std::uint32_t word;
        std::memcpy(&word, in + 4 * i, 4);
        relaxedStore(out[i], word);
    }
}

// A chunk handed back from the bank's own memory (what getChunk gave the host) is copied first,
// each word of the bank read whole, since other threads may be writing parameters into it.
std::vector<unsigned char> copyOfOwnMemory(const unsigned char* data, std::size_t size,
                                           const Bank& bank) {
    const auto from = reinterpret_cast<std::uintptr_t>(&bank);
    const auto to = from + sizeof bank;
    const auto* words = reinterpret_cast<std::uint32_t*>(const_cast<Bank*>(&bank));
    std::vector<unsigned char> copy(size);
    for (std::size_t i = 0; i < size; ++i) {
        const auto at = reinterpret_cast<std::uintptr_t>(data + i);
        if (at < from || at >= to) {
            copy[i] = data[i];
            continue;
        }
        const std::uint32_t word = relaxedLoad(words[(at - from) / 4]);
        copy[i] = reinterpret_cast<const unsigned char*>(&word)[(at - from) % 4];
    }
    return copy;
}

bool overlaps(const void* data, std::size_t size, const Bank& bank) noexcept {
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const auto from = reinterpret_cast<std::uintptr_t>(&bank);
    return begin < from + sizeof bank && from < begin + size;
}

std::int32_t readInt(const unsigned char* at) noexcept {
    std::int32_t v;
    std::memcpy(&v, at, 4);
    return v;
}

float readFloat(const unsigned char* at) noexcept {
    float v;
    std::memcpy(&v, at, 4);
    return v;
}

// Byte offsets inside a program chunk of either layout.
struct ChunkLayout {
    std::size_t size;
    int paramCount;
    std::size_t params, modRows, points, counts;
};
constexpr ChunkLayout kCurrentLayout{
    sizeof(ProgramRecord),           kNumParams,
    offsetof(ProgramRecord, params), offsetof(ProgramRecord, modRows),
    offsetof(ProgramRecord, points), offsetof(ProgramRecord, pointCounts)};
// The older layout: one parameter fewer, everything after the parameters 4 bytes earlier.
constexpr ChunkLayout kOldLayout{kOldProgramChunkSize, kNumParams - 1, 28, 232, 344, 5144};
constexpr std::size_t kPointsPerWavetable = sizeof(ProgramRecord::points[0]);  // one row of points
constexpr std::size_t kBankRecords = offsetof(Bank, programs);

// A program is refused when a value in it could not be played safely.
bool programIsValid(const unsigned char* p, const ChunkLayout& layout) noexcept {
    for (int i = 0; i < layout.paramCount; ++i) {
        if (!std::isfinite(
                readFloat(p + layout.params + sizeof(float) * static_cast<std::size_t>(i)))) {
            return false;
        }
    }
    for (int t = 0; t < kNumWavetables; ++t) {
        const std::int32_t count =
            readInt(p + layout.counts + sizeof(std::int32_t) * static_cast<std::size_t>(t));
        if (count < 0 || count > kMaxPoints) return false;
        for (int j = 0; j < count; ++j) {
            const unsigned char* point = p + layout.points +
                                         kPointsPerWavetable * static_cast<std::size_t>(t) +
                                         sizeof(StoredPoint) * static_cast<std::size_t>(j);
            const std::int32_t x = readInt(point + offsetof(StoredPoint, x));
            const float y = readFloat(point + offsetof(StoredPoint, y));
            const std::int32_t m = readInt(point + offsetof(StoredPoint, multiplicity));
            if (x < 0 || x > kPointXMax || !std::isfinite(y) || m < kMinMultiplicity ||
                m > kMaxMultiplicity) {
                return false;
            }
        }
    }
    return true;
}

bool chunkIsValid(const unsigned char* data, std::size_t size, bool isPreset, std::int32_t tag) {
    if (tag == kOldTag) return size >= kOldLayout.size && programIsValid(data, kOldLayout);
    if (isPreset) return size >= kCurrentLayout.size && programIsValid(data, kCurrentLayout);
    if (size < sizeof(Bank)) return false;
    for (int p = 0; p < kNumPrograms; ++p) {
        if (!programIsValid(data + kBankRecords +
                                sizeof(ProgramRecord) * static_cast<std::size_t>(p),
                            kCurrentLayout)) {
            return false;
        }
    }
    return true;
}

}  // namespace

static_assert(std::atomic_ref<float>::is_always_lock_free);
static_assert(std::atomic_ref<std::int32_t>::is_always_lock_free);
static_assert(std::atomic<ProgramRecord*>::is_always_lock_free);
static_assert(kCurrentLayout.params == 28 && kCurrentLayout.modRows == 236 &&
                  kCurrentLayout.points == 348 && kCurrentLayout.counts == 5148 &&
                  kPointsPerWavetable == 1200 && kBankRecords == 4,
              "the records are the chunk layout");
static_assert(offsetof(ProgramRecord, name) % 4 == 0 && kProgramNameSize % 4 == 0,
              "the name is rewritten in whole words");

ProgramBank::ProgramBank() noexcept {
    for (int i = 0; i < kNumPrograms; ++i) init(i);
}

// NOLINTNEXTLINE(readability-make-member-function-const): writes the bound program
void ProgramBank::storeParam(int i, float value) noexcept {
    if (!isValidParam(i)) return;
    relaxedStore(bound().params[i], value);
}

// NOLINTNEXTLINE(readability-make-member-function-const): writes the bound program
void ProgramBank::writeModRow(int r, int route, std::int32_t value) noexcept {
    if (r < 0 || r >= kNumModRows || route < 0 || route >= kNumRoutes) return;
    relaxedStore(bound().modRows[r][route], value);
}

void ProgramBank::init(int i) noexcept {
    if (i < 0 || i >= kNumPrograms) return;
    const ProgramRecord fresh = initialProgram();
    relaxedStore(bank.bankTag, kCurrentTag);
    copyWords(&bank.programs[i], &fresh, sizeof fresh);
}

void ProgramBank::bind(int i) noexcept {
    if (i < 0 || i >= kNumPrograms) return;
    currentProgram.store(i, std::memory_order_relaxed);
    boundRecord.store(&bank.programs[i], std::memory_order_release);
}

void ProgramBank::setName(const char* name) noexcept {
    if (name == nullptr) return;
    // The name's words are rewritten whole; the bytes after the terminator keep what they held.
    char* target = bank.programs[current()].name;
    auto* words = reinterpret_cast<std::uint32_t*>(target);
    constexpr std::size_t kWords = kProgramNameSize / 4;
    char edited[kProgramNameSize];
    for (std::size_t w = 0; w < kWords; ++w) {
        const std::uint32_t word = relaxedLoad(words[w]);
        std::memcpy(edited + 4 * w, &word, 4);
    }
    std::size_t length = 0;
    while (length < kProgramNameSize - 1 && name[length] != '\0') ++length;
    std::memcpy(edited, name, length);
    edited[length] = '\0';
    copyWords(target, edited, kProgramNameSize);
}

void ProgramBank::copyName(int i, char* out, std::size_t capacity) const noexcept {
    if (out == nullptr || capacity == 0) return;
    if (i < 0 || i >= kNumPrograms) {
        out[0] = '\0';
        return;
    }
    // Read word by word, each word whole: a non-audio thread may be renaming the program.
    char name[kProgramNameSize];
    const auto* words = reinterpret_cast<const std::uint32_t*>(bank.programs[i].name);
    for (std::size_t w = 0; w < kProgramNameSize / 4; ++w) {
        const std::uint32_t word = relaxedLoad(words[w]);
        std::memcpy(name + 4 * w, &word, 4);
    }
    std::size_t length = 0;
    while (length < kProgramNameSize - 1 && name[length] != '\0') ++length;
    length = std::min(length, capacity - 1);
    std::memcpy(out, name, length);
    out[length] = '\0';
}

ProgramBank::Read ProgramBank::readChunk(const void* data, std::size_t size, bool isPreset) {
    if (data == nullptr || size < 4) return Read::Refused;
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::vector<unsigned char> own;
    if (overlaps(data, size, bank)) {
        own = copyOfOwnMemory(bytes, size, bank);
        bytes = own.data();
    }
    const std::int32_t tag = readInt(bytes);
    if (tag != kCurrentTag && tag != kOldTag) return Read::Refused;
    if (!chunkIsValid(bytes, size, isPreset, tag)) return Read::Refused;

    ProgramRecord& record = bank.programs[current()];
    if (tag == kOldTag) {
        // Built from the initial program, not read back from the record, which other threads
        // may be writing parameters into.
        ProgramRecord updated = initialProgram();
        std::memcpy(updated.name, bytes + 4, kProgramNameSize);
        updated.name[kProgramNameSize - 1] = '\0';
        std::memcpy(updated.params, bytes + kOldLayout.params, sizeof(float) * (kNumParams - 1));
        updated.params[index(Param::MasterVolume)] = 1.0f;  // the old layout has none
        std::memcpy(updated.modRows, bytes + kOldLayout.modRows, sizeof updated.modRows);
        std::memcpy(updated.points, bytes + kOldLayout.points, sizeof updated.points);
        std::memcpy(updated.pointCounts, bytes + kOldLayout.counts, sizeof updated.pointCounts);
        relaxedStore(bank.bankTag, kCurrentTag);
        copyWords(&record, &updated, sizeof updated);
        return Read::Old;
    }
    if (isPreset) {
        copyWords(&record, bytes, sizeof record);
    } else {
        // A record's place in the bank fixes its layout, so its own tag tells nothing; a damaged
        // one is written right, so that the program's own chunk can be loaded back later.
        copyWords(&bank, bytes, sizeof bank);
        for (ProgramRecord& program : bank.programs) relaxedStore(program.tag, kCurrentTag);
    }
    return Read::Current;
}

const void* ProgramBank::chunk(bool isPreset, std::size_t& size) const noexcept {
    if (isPreset) {
        size = sizeof(ProgramRecord);
        return &bank.programs[current()];
    }
    size = sizeof(Bank);
    return &bank;
}
