#include "model/SynthModel.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

#include "model/InitialProgram.h"
#include "model/Routes.h"
#include "platform/resources/Resources.h"

namespace {

constexpr double kTwoPiOver32768 = 0.00019174759848570515;  // sine slot step, 2 pi / 32768
constexpr double kUniformScale = 3.0518509447574615e-05;    // float nearest 1/32767
constexpr double kNoiseDeviation = 0.5;
constexpr double kNote0Base = 6.875;                         // three semitones below note 0
constexpr double kSemitoneExponent = 0.08333333333333333;   // 1/12
constexpr int kBankFileHeaderSize = 160;
constexpr int kFactoryFftSizes[Wavetable::kNumLevels] = {32768, 8192, 4096, 2048, 1024, 512, 256,
                                                        128,   64,   32,   16,   8,    4};
constexpr int kSpectrumLevel = 6;    // 256 samples: the level whose spectrum the editor shows
constexpr int kSpectrumHarmonics = 64;
constexpr int kBandLimitedFirst = 3;  // interpolation choices 3..5 build levels spectrally

// The classic linear congruential generator, one state per thread starting at 1, so that the
// noise table is the same on every platform.
int nextRandom() noexcept {
    thread_local std::uint32_t state = 1;
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7fffu);
}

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

// A chunk handed back from the model's own bank (what getChunk gave the host) is copied first,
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
constexpr ChunkLayout kCurrentLayout{kProgramChunkSize, kNumParams, 28, 236, 348, 5148};
constexpr ChunkLayout kOldLayout{kOldProgramChunkSize, kNumParams - 1, 28, 232, 344, 5144};

// A program is refused when a value in it could not be played safely.
bool programIsValid(const unsigned char* p, const ChunkLayout& layout) noexcept {
    for (int i = 0; i < layout.paramCount; ++i) {
        if (!std::isfinite(readFloat(p + layout.params + 4 * static_cast<std::size_t>(i)))) {
            return false;
        }
    }
    for (int t = 0; t < kNumWavetables; ++t) {
        const std::int32_t count = readInt(p + layout.counts + 4 * static_cast<std::size_t>(t));
        if (count < 0 || count > kMaxPoints) return false;
        for (int j = 0; j < count; ++j) {
            const unsigned char* point =
                p + layout.points + static_cast<std::size_t>(1200 * t + 12 * j);
            const std::int32_t x = readInt(point);
            const float y = readFloat(point + 4);
            const std::int32_t m = readInt(point + 8);
            if (x < 0 || x > kPointXMax || !std::isfinite(y) || m < kMinMultiplicity || m > kMaxMultiplicity) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

// The audio thread's accessors are lock-free by construction: every value they share is one of
// these, read and written whole.
static_assert(std::atomic_ref<float>::is_always_lock_free);
static_assert(std::atomic_ref<double>::is_always_lock_free);
static_assert(std::atomic_ref<std::int32_t>::is_always_lock_free);
static_assert(std::atomic<std::uint8_t>::is_always_lock_free);
static_assert(std::atomic<std::uint32_t>::is_always_lock_free);
static_assert(std::atomic<ProgramRecord*>::is_always_lock_free);
static_assert(std::atomic<std::thread::id>::is_always_lock_free);

// ---- the edit lock ----


SynthModel::SynthModel(Start start) {
    std::lock_guard lock(editMutex);
    sampleRate.store(kDefaultSampleRate);
    for (int level = 0; level < Wavetable::kNumLevels; ++level) {
        fft[static_cast<std::size_t>(level)] = std::make_unique<Fft>(kFactoryFftSizes[level]);
        fftByLevel.byLevel[level] = fft[static_cast<std::size_t>(level)].get();
    }

    // Level 0 of the fixed slots.
    for (int k = 0; k < Wavetable::kLevel0Size; ++k) {
        const double t = k / 8192.0;
        levels.level0[index(Slot::Sine)][k] = static_cast<float>(std::sin(k * kTwoPiOver32768));
        levels.level0[index(Slot::Saw)][k] = static_cast<float>(k / 16384.0 - 1.0);
        levels.level0[index(Slot::Square)][k] = k < 16384 ? -1.0f : 1.0f;
        levels.level0[index(Slot::Triangle)][k] =
            static_cast<float>(k <= 8191 ? t : (k <= 24575 ? 2.0 - t : t - 4.0));
    }
    for (Slot s : {Slot::Silence, Slot::Sine, Slot::Saw, Slot::Square, Slot::Triangle}) {
        buildTableUnlocked(index(s));
    }

    // Gaussian noise by Box-Muller, one value per pair of draws; a first draw of 0 is drawn
    // again, since its logarithm is infinite.
    for (int k = 0; k < kNoiseSize; ++k) {
        int r1 = nextRandom();
        while (r1 == 0) r1 = nextRandom();
        const int r2 = nextRandom();
        const double u1 = r1 * kUniformScale;
        const double u2 = r2 * kUniformScale;
        noiseTable[static_cast<std::size_t>(k)] = static_cast<float>(
            std::cos(2.0 * std::numbers::pi * u2) * std::sqrt(-2.0 * std::log(u1)) * kNoiseDeviation);
    }

    for (int v = 0; v < kNumNotes; ++v) {
        velocityMap[0][static_cast<std::size_t>(v)] = 1.0;
        velocityMap[1][static_cast<std::size_t>(v)] = v * kOneOver127;
        velocityMap[2][static_cast<std::size_t>(v)] = (127 - v) * kOneOver127;
    }
    updateNoteTables();

    for (int i = 0; i < kNumPrograms; ++i) initProgram(i);
    currentProgram.store(0);
    bindProgram(0);
    loadPoints();

    if (start == Start::WithFactoryBank) {
        const ResourceBytes bankFile = findResource(kBankResourceType, kFactoryBankId);
        if (bankFile.data != nullptr && bankFile.size > kBankFileHeaderSize) {
            readChunk(bankFile.data + kBankFileHeaderSize, bankFile.size - kBankFileHeaderSize,
                      false);
        }
    }
}

SynthModel::~SynthModel() = default;

// ---- values the audio thread reads ----

float SynthModel::getSampleRate() const noexcept { return sampleRate.load(std::memory_order_relaxed); }

float SynthModel::storedParam(int i) const noexcept {
    if (!isValidParam(i)) return 0.0f;
    return relaxedLoad(params()[i]);
}

double SynthModel::param(Param p) const noexcept {
    const float v = storedParam(index(p));
    if (!(v >= 0.0f)) return 0.0;  // also NaN
    return v > 1.0f ? 1.0 : static_cast<double>(v);
}

int SynthModel::readChoice(int i) const noexcept {
    if (!isEnumParam(i)) return 0;
    return relaxedLoad(choice[static_cast<std::size_t>(i)]);
}

std::int32_t SynthModel::readModRow(ModRow row, int route) const noexcept {
    const int r = static_cast<int>(row);
    if (r < 0 || r >= kNumModRows || route < 0 || route >= kNumRoutes) return 0;
    return relaxedLoad(modRow(r)[route]);
}

double SynthModel::readModResponse(int route, int key) const noexcept {
    if (route < 0 || route >= kNumRoutes || key < 0 || key >= kResponseSize) return 0.0;
    return relaxedLoad(modResponse[static_cast<std::size_t>(route)][static_cast<std::size_t>(key)]);
}

double SynthModel::readNotePhaseStep(int note) const noexcept {
    return relaxedLoad(notePhaseStep[static_cast<std::size_t>(std::clamp(note, 0, kNumNotes - 1))]);
}

double SynthModel::readNoteFrequency(int note) const noexcept {
    return relaxedLoad(noteFrequency[static_cast<std::size_t>(std::clamp(note, 0, kNumNotes - 1))]);
}

double SynthModel::velocityValue(int map, int velocity) const noexcept {
    return velocityMap[static_cast<std::size_t>(std::clamp(map, 0, kNumVelocityMaps - 1))]
                      [static_cast<std::size_t>(std::clamp(velocity, 0, kNumNotes - 1))];
}

OctaveTable SynthModel::octaveTable(int slot, int octave) const noexcept {
    slot = std::clamp(slot, 0, kNumSlots - 1);
    octave = std::clamp(octave, 0, Wavetable::kNumOctaves - 1);
    // Sequentially consistent, like the block bracket, so that a block begun after a switch
    // plays the new copy (which the rebuild relies on to rewrite the old one).
    const int live = liveMips[static_cast<std::size_t>(slot)].load(std::memory_order_seq_cst);
    const Wavetable::SlotMips& m = levels.mips[slot][live];
    const int offset = Wavetable::mipOffset(octave + 1);
    return {m.samples + offset, m.delta + offset,  m.cubic3 + offset,
            m.cubic2 + offset,  m.cubic1 + offset, Wavetable::levelSize(octave + 1)};
}

const float* SynthModel::levelTable(int slot, int octave) const noexcept {
    return octaveTable(slot, octave).samples;
}

void SynthModel::beginAudioBlock() noexcept {
    editMutex.setAudioThread(std::this_thread::get_id());
    audioEpoch.fetch_add(1, std::memory_order_seq_cst);
}

void SynthModel::endAudioBlock() noexcept { audioEpoch.fetch_add(1, std::memory_order_seq_cst); }

// ---- single values ----

void SynthModel::storeParam(int i, float value) noexcept {
    if (!isValidParam(i)) return;
    relaxedStore(params()[i], value);
}

void SynthModel::writeChoice(int i, int value) noexcept {
    if (!isEnumParam(i)) return;
    relaxedStore(choice[static_cast<std::size_t>(i)], static_cast<std::int32_t>(value));
}

void SynthModel::writeModRow(ModRow row, int route, std::int32_t value) noexcept {
    const int r = static_cast<int>(row);
    if (r < 0 || r >= kNumModRows || route < 0 || route >= kNumRoutes) return;
    relaxedStore(modRow(r)[route], value);
}

// ---- programs ----

int SynthModel::getCurrentProgram() const noexcept {
    return currentProgram.load(std::memory_order_relaxed);
}

void SynthModel::setSampleRate(float rate) {
    // A rate that could not be played (zero, negative, not finite) changes nothing.
    if (!(rate > 0.0f) || !std::isfinite(rate)) return;
    std::lock_guard lock(editMutex);
    sampleRate.store(rate, std::memory_order_relaxed);
    updateNoteTables();
}

void SynthModel::updateNoteTables() {
    std::lock_guard lock(editMutex);
    const double a = std::pow(2.0, kSemitoneExponent);
    double f = kNote0Base * a * a * a;
    const double k = 8192.0 / static_cast<double>(getSampleRate());
    for (std::size_t n = 0; n < kNumNotes; ++n) {
        relaxedStore(noteFrequency[n], f);
        relaxedStore(notePhaseStep[n], k * f);
        f *= a;
    }
}

void SynthModel::initProgram(int i) {
    if (i < 0 || i >= kNumPrograms) return;
    std::lock_guard lock(editMutex);
    const ProgramRecord fresh = initialProgram();
    relaxedStore(bank.bankTag, kCurrentTag);
    copyWords(&bank.programs[i], &fresh, sizeof fresh);
    writeChoice(index(Param::VisibleWavetable), 0);
    clipboardFull = false;
}

void SynthModel::bindProgram(int i) {
    if (i < 0 || i >= kNumPrograms) return;
    std::lock_guard lock(editMutex);
    bound.store(&bank.programs[i], std::memory_order_release);
}

void SynthModel::loadPoints() {
    std::lock_guard lock(editMutex);
    for (int c = 0; c < kNumRoutes; ++c) renderModResponse(c);
    for (int t = 0; t < kNumWavetables; ++t) {
        PointSet& set = pointSet[t];
        set.clear();
        const int count = std::clamp(static_cast<int>(pointCount()[t]), 0, kMaxPoints);
        const StoredPoint* stored = pointArray(t);
        for (int j = 0; j < count; ++j) {
            set.add(stored[j].x, stored[j].y, stored[j].multiplicity);
        }
        renderWavetable(t);
    }
    refreshDisplaySpectrumUnlocked();
}

void SynthModel::switchProgram(int i) {
    if (i < 0 || i >= kNumPrograms) return;
    std::lock_guard lock(editMutex);
    const int old = getCurrentProgram();
    if (i == old) return;
    storePoints(old);
    currentProgram.store(i, std::memory_order_relaxed);
    bindProgram(i);
    loadPoints();
}

static_assert(offsetof(ProgramRecord, name) % 4 == 0 && kProgramNameSize % 4 == 0,
              "the name is rewritten in whole words");

void SynthModel::setProgramName(const char* name) {
    if (name == nullptr) return;
    std::lock_guard lock(editMutex);
    // The name's words are rewritten whole; the bytes after the terminator keep what they held.
    char* target = bank.programs[getCurrentProgram()].name;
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

void SynthModel::copyProgramName(int i, char* out, std::size_t capacity) const {
    if (out == nullptr || capacity == 0) return;
    if (i < 0 || i >= kNumPrograms) {
        out[0] = '\0';
        return;
    }
    std::lock_guard lock(editMutex);
    const char* name = bank.programs[i].name;
    std::size_t length = 0;
    while (length < kProgramNameSize - 1 && name[length] != '\0') ++length;
    length = std::min(length, capacity - 1);
    std::memcpy(out, name, length);
    out[length] = '\0';
}

void SynthModel::copyCurrentProgramName(char* out, std::size_t capacity) const {
    std::lock_guard lock(editMutex);
    copyProgramName(getCurrentProgram(), out, capacity);
}

bool SynthModel::chunkIsValid(const unsigned char* data, std::size_t size, bool isPreset,
                              std::int32_t tag) {
    if (tag == kOldTag) return size >= kOldLayout.size && programIsValid(data, kOldLayout);
    if (isPreset) return size >= kCurrentLayout.size && programIsValid(data, kCurrentLayout);
    if (size < static_cast<std::size_t>(kBankChunkSize)) return false;
    for (int p = 0; p < kNumPrograms; ++p) {
        if (!programIsValid(data + 4 + static_cast<std::size_t>(kProgramChunkSize) * p,
                            kCurrentLayout)) {
            return false;
        }
    }
    return true;
}

int SynthModel::readChunk(const void* data, std::size_t size, bool isPreset) {
    if (data == nullptr || size < 4) return 0;
    std::lock_guard lock(editMutex);
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::vector<unsigned char> own;
    if (overlaps(data, size, bank)) {
        own = copyOfOwnMemory(bytes, size, bank);
        bytes = own.data();
    }
    const std::int32_t tag = readInt(bytes);
    if (tag != kCurrentTag && tag != kOldTag) return 0;
    if (!chunkIsValid(bytes, size, isPreset, tag)) return 0;

    const int current = getCurrentProgram();
    ProgramRecord& record = bank.programs[current];
    if (tag == kOldTag) {
        // Built from the initial program, not read back from the record, which other threads
        // may be writing parameters into.
        initProgram(current);
        ProgramRecord updated = initialProgram();
        std::memcpy(updated.name, bytes + 4, kProgramNameSize);
        updated.name[kProgramNameSize - 1] = '\0';
        std::memcpy(updated.params, bytes + kOldLayout.params, 4 * (kNumParams - 1));
        updated.params[index(Param::MasterVolume)] = 1.0f;
        std::memcpy(updated.modRows, bytes + kOldLayout.modRows, sizeof updated.modRows);
        std::memcpy(updated.points, bytes + kOldLayout.points, sizeof updated.points);
        std::memcpy(updated.pointCounts, bytes + kOldLayout.counts, sizeof updated.pointCounts);
        copyWords(&record, &updated, sizeof updated);
    } else if (isPreset) {
        copyWords(&record, bytes, kProgramChunkSize);
    } else {
        // A record's place in the bank fixes its layout, so its own tag tells nothing; a damaged
        // one is written right, so that the program's own chunk can be loaded back later.
        copyWords(&bank, bytes, kBankChunkSize);
        for (ProgramRecord& program : bank.programs) relaxedStore(program.tag, kCurrentTag);
    }
    bindProgram(current);
    loadPoints();
    return 1;
}

const void* SynthModel::chunkData(bool isPreset, std::size_t& size) {
    std::lock_guard lock(editMutex);
    const int current = getCurrentProgram();
    storePoints(current);
    if (isPreset) {
        size = kProgramChunkSize;
        return &bank.programs[current];
    }
    size = kBankChunkSize;
    return &bank;
}

DecodedChoice SynthModel::applyEnumValue(int i, float value) {
    if (!isEnumParam(i)) return {0, 0};
    const DecodedChoice decoded = decodeChoice(listOf(i), value);
    writeChoice(i, decoded.choice);
    std::uint32_t work = 0;
    if (i == index(Param::VisibleWavetable)) {
        work = kPendingSpectrum;
    } else if (i == index(Param::InterpolationType)) {
        work = kPendingMethod | kPendingSpectrum;
    } else {
        return decoded;
    }
    if (editMutex.onAudioThread()) {
        // Automation on the audio thread: never wait for the lock. What cannot run now runs at
        // the next attempt (the plug-in tries before every block).
        pendingWork.fetch_or(work, std::memory_order_relaxed);
        trySettleTables();
    } else {
        std::lock_guard lock(editMutex);
        pendingWork.fetch_or(work, std::memory_order_relaxed);
        settleUnlocked();
    }
    return decoded;
}

void SynthModel::setParameter(int i, float value) {
    if (!isValidParam(i)) return;
    storeParam(i, value);
    if (isEnumParam(i)) applyEnumValue(i, value);
}

void SynthModel::decodeChoices() {
    for (int i = 0; i < kNumEnumParams; ++i) applyEnumValue(i, storedParam(i));
}

bool SynthModel::insideAudioBlock() const noexcept {
    return editMutex.onAudioThread() && (audioEpoch.load(std::memory_order_seq_cst) & 1u) != 0;
}

bool SynthModel::trySettleTables() noexcept {
    if (pendingWork.load(std::memory_order_relaxed) == 0) return true;
    // A rebuild may wait for the running block to end: never start one from inside it.
    if (insideAudioBlock() || !editMutex.try_lock()) return false;
    settleUnlocked();
    editMutex.unlock();
    return true;
}

void SynthModel::settleUnlocked() noexcept {
    const std::uint32_t work = pendingWork.exchange(0, std::memory_order_relaxed);
    if ((work & kPendingMethod) != 0) {
        // Levels depend only on whether the build is spectral; the same method gives the same
        // levels, so only slots built by the other method are rebuilt.
        const bool spectral = readChoice(index(Param::InterpolationType)) >= kBandLimitedFirst;
        for (int slot = 0; slot < kNumSlots; ++slot) {
            if (builtSpectral[static_cast<std::size_t>(slot)] != spectral) buildTableUnlocked(slot);
        }
    }
    if (work != 0) refreshDisplaySpectrumUnlocked();
}

int SynthModel::editedWavetable() const noexcept {
    return std::clamp(readChoice(index(Param::VisibleWavetable)), 0, kNumWavetables - 1);
}

// ---- mip levels ----

void SynthModel::waitForRetiredBuffer(int slot) noexcept {
    // The copy about to be rewritten was live until the last switch; a block that was running
    // then may still read it, so wait for that block (never the other way round).
    const std::uint32_t epoch = retiredEpoch[static_cast<std::size_t>(slot)];
    if ((epoch & 1u) == 0) return;
    while (audioEpoch.load(std::memory_order_seq_cst) == epoch) std::this_thread::yield();
}

void SynthModel::buildTableUnlocked(int slot) noexcept {
    if (slot < 0 || slot >= kNumSlots) return;
    waitForRetiredBuffer(slot);
    auto& live = liveMips[static_cast<std::size_t>(slot)];
    const int target = 1 - live.load(std::memory_order_relaxed);
    Wavetable::SlotMips& out = levels.mips[slot][target];
    const bool spectral = readChoice(index(Param::InterpolationType)) >= kBandLimitedFirst;
    if (spectral) {
        Wavetable::buildSpectral(levels.level0[slot], out, spectra, fftByLevel);
    } else {
        Wavetable::buildAveraged(levels.level0[slot], out);
    }
    Wavetable::computeCompanions(out);
    builtSpectral[static_cast<std::size_t>(slot)] = spectral;
    live.store(static_cast<std::uint8_t>(target), std::memory_order_seq_cst);
    retiredEpoch[static_cast<std::size_t>(slot)] = audioEpoch.load(std::memory_order_seq_cst);
}

void SynthModel::buildTable(int slot) {
    std::lock_guard lock(editMutex);
    buildTableUnlocked(slot);
    refreshDisplaySpectrumUnlocked();
}

void SynthModel::rebuildAllTables() {
    std::lock_guard lock(editMutex);
    for (int slot = 0; slot < kNumSlots; ++slot) buildTableUnlocked(slot);
    refreshDisplaySpectrumUnlocked();
}

void SynthModel::refreshDisplaySpectrum() {
    std::lock_guard lock(editMutex);
    refreshDisplaySpectrumUnlocked();
}

void SynthModel::refreshDisplaySpectrumUnlocked() noexcept {
    const int slot = index(Slot::Wavetable1) + editedWavetable();
    const OctaveTable table = octaveTable(slot, kSpectrumLevel - 1);
    float* spectrum = spectra.at(kSpectrumLevel);
    fftByLevel.byLevel[kSpectrumLevel]->forward(table.samples, spectrum);
    const int half = Wavetable::levelSize(kSpectrumLevel) / 2;
    std::fill(spectrum + kSpectrumHarmonics, spectrum + half, 0.0f);
    std::fill(spectrum + half + kSpectrumHarmonics, spectrum + 2 * half, 0.0f);
}
