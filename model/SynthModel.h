// The instrument's whole state: the bank of 32 programs, views of the current one, the control
// points being edited, and every table the sound is made from.
//
// One allocation of fixed size (about 7.5 MB): create it on the heap, never on the stack.
//
// Threads: the audio thread only reads, through the accessors marked "audio thread"; every value it
// reads is written whole (relaxed atomics), and a slot's mip levels are published whole. All other
// operations run on non-audio threads and are serialised among themselves by editLock; the audio
// thread only ever tries that lock (applyEnumValue, trySettleTables) and never waits for it.
// Every write into the bank's memory is made word by word, each word whole, so that a host may
// copy a chunk the same way while the plug-in goes on.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "model/EditMutex.h"
#include "model/Parameters.h"
#include "model/PointSet.h"
#include "model/ProgramRecord.h"
#include "wavetable/Fft.h"
#include "wavetable/MipLevels.h"

constexpr int kNumSlots = 9;       // table slots 0..8
constexpr int kNoiseSize = 16384;
constexpr int kNumVelocityMaps = 3;
constexpr int kNumNotes = 128;
constexpr int kResponseSize = 128;
constexpr float kDefaultSampleRate = 44100.0f;

// Table slots; the oscillator type equals the slot, and type 9 plays the noise table.
enum class Slot : int {
    Silence = 0,
    Wavetable1 = 1,
    Wavetable2 = 2,
    Wavetable3 = 3,
    Wavetable4 = 4,
    Sine = 5,
    Saw = 6,
    Square = 7,
    Triangle = 8,
};
constexpr int kNoiseOscillator = 9;
constexpr int index(Slot s) { return static_cast<int>(s); }

// What an oscillator reads for one octave of one slot.
struct OctaveTable {
    const float* samples;  // one cycle of `length` samples
    const float* delta;    // linear slopes
    const float* cubic3;   // Catmull-Rom coefficients
    const float* cubic2;
    const float* cubic1;
    int length;            // 8192 >> octave
};

class SynthModel {
public:
    // Builds every table, initialises the 32 programs and, unless told otherwise, loads the
    // factory bank from the module's resources.
    enum class Start { WithFactoryBank, WithInitialPrograms };
    explicit SynthModel(Start start = Start::WithFactoryBank);
    ~SynthModel();
    SynthModel(const SynthModel&) = delete;
    SynthModel& operator=(const SynthModel&) = delete;

    // ---- values the audio thread reads (any thread) ----

    float getSampleRate() const noexcept;
    // Parameter of the current program as stored.
    float storedParam(int index) const noexcept;
    // Parameter of the current program for the sound: clamped to 0..1 (non-finite reads as 0).
    double param(Param p) const noexcept;
    int readChoice(int index) const noexcept;
    std::int32_t readModRow(ModRow row, int route) const noexcept;
    double readModResponse(int route, int key) const noexcept;
    double readNotePhaseStep(int note) const noexcept;
    double readNoteFrequency(int note) const noexcept;
    double velocityValue(int map, int velocity) const noexcept;
    const float* noise() const noexcept { return noiseTable.data(); }
    // Octave 0..11 (level octave + 1) of a slot, as last published. Audio thread.
    OctaveTable octaveTable(int slot, int octave) const noexcept;
    // Start of a slot's cycle at octave 0..11.
    const float* levelTable(int slot, int octave) const noexcept;

    // The audio thread brackets each block, so that a rebuild never overwrites levels a block
    // may still be reading. Audio thread, no allocation, no lock.
    void beginAudioBlock() noexcept;
    void endAudioBlock() noexcept;

    // Runs the table work that a parameter change on the audio thread had to leave because the
    // edit lock was busy; false when it is still pending. Any thread, outside an audio block; it
    // never waits for the lock (the plug-in calls it before each block).
    bool trySettleTables() noexcept;
    // Blocking locks taken on the audio thread (see EditMutex); for tests.
    std::uint32_t audioThreadLockWaits() const noexcept { return editMutex.audioThreadWaits(); }

    // ---- writes of single values (any thread) ----

    void storeParam(int index, float value) noexcept;
    void writeChoice(int index, int value) noexcept;
    void writeModRow(ModRow row, int route, std::int32_t value) noexcept;

    // ---- programs (non-audio threads) ----

    int getCurrentProgram() const noexcept;
    void setSampleRate(float rate);
    void updateNoteTables();
    void initProgram(int i);
    void bindProgram(int i);
    void loadPoints();
    // Switches to program i: stores the edited points, binds and reloads. Out-of-range: nothing.
    void switchProgram(int i);
    void setProgramName(const char* name);
    void copyProgramName(int i, char* out, std::size_t capacity) const;
    void copyCurrentProgramName(char* out, std::size_t capacity) const;
    // Reads a program or bank chunk; 1 when read, 0 when refused (nothing changed then).
    int readChunk(const void* data, std::size_t size, bool isPreset);
    // Stores the points and returns the program record or the bank as it lies.
    const void* chunkData(bool isPreset, std::size_t& size);
    // The records as they lie; stable while the caller holds editLock().
    const ProgramRecord& program(int i) const { return bank.programs[i]; }
    const Bank& wholeBank() const { return bank; }

    // Applies a decoded value for parameter 0..15: stores the choice, and for "Visible Wavetable"
    // and "Interpolation Type" renews the spectrum or the levels. Returns the decoded entry.
    // Any thread. On the audio thread it never waits: with the edit lock busy the renewal is left
    // to trySettleTables.
    DecodedChoice applyEnumValue(int index, float value);
    // Stores a parameter of the current program and, for 0..15, applies its decoding as above.
    // Any thread, as applyEnumValue.
    void setParameter(int index, float value);
    // Decodes the current program's stored values of 0..15 into the choices (after a program
    // switch or a chunk load). Any thread, as applyEnumValue.
    void decodeChoices();

    // ---- control points of the edited wavetable (non-audio threads) ----
    // The references handed out here are stable only while the caller holds editLock(): another
    // thread may replace the points otherwise.

    Point* insertPoint(std::int32_t x, float y, std::int32_t multiplicity);
    void erasePoint(const Point* point);
    void mirrorPoints();
    void invertPoints();
    void shrinkPoints();
    void growPoints();
    void clearPoints();
    void presetSine();
    void presetSaw();
    void presetSquare();
    void presetPulse();
    void presetTriangle();
    void copyPoints();
    void pastePoints();
    void renderWavetable(int t);
    void storePoints(int i);
    int editedWavetable() const noexcept;
    const PointSet& points(int t) const { return pointSet[t]; }
    PointSet& editablePoints(int t) { return pointSet[t]; }
    bool hasClipboard() const;
    const PointSet& clipboard() const { return clipboardSet; }

    // ---- modulation routes ----

    void renderModResponse(int route);

    // ---- mip levels ----

    void buildTable(int slot);
    void rebuildAllTables();
    void refreshDisplaySpectrum();
    // Level 0 of a slot (32768 samples) and the spectrum the editor shows (256 entries); stable
    // while the caller holds editLock().
    const float* level0(int slot) const noexcept { return levels.level0[slot]; }
    const float* displaySpectrum() const noexcept { return spectra.at(6); }

    // Views of the current program (the record that bindProgram chose).
    float* params() const noexcept { return bound.load(std::memory_order_acquire)->params; }
    std::int32_t* modRow(int row) const noexcept {
        return bound.load(std::memory_order_acquire)->modRows[row];
    }
    StoredPoint* pointArray(int t) const noexcept {
        return bound.load(std::memory_order_acquire)->points[t];
    }
    std::int32_t* pointCount() const noexcept {
        return bound.load(std::memory_order_acquire)->pointCounts;
    }

    // Serialises the non-audio operations among themselves; the audio thread never waits for it.
    EditMutex& editLock() const noexcept { return editMutex; }

private:
    struct LevelTables {
        float level0[kNumSlots][Wavetable::kLevel0Size];
        Wavetable::SlotMips mips[kNumSlots][2];  // two copies per slot: one live, one being built
    };

    // Work an audio-thread parameter change leaves when the edit lock is busy.
    enum PendingWork : std::uint32_t { kPendingMethod = 1u, kPendingSpectrum = 2u };

    // The callers of these hold editMutex.
    void buildTableUnlocked(int slot) noexcept;
    void refreshDisplaySpectrumUnlocked() noexcept;
    void settleUnlocked() noexcept;
    void waitForRetiredBuffer(int slot) noexcept;
    bool insideAudioBlock() const noexcept;
    static bool chunkIsValid(const unsigned char* data, std::size_t size, bool isPreset, std::int32_t tag);

    // Fields in the order of the instrument's state.
    std::atomic<float> sampleRate{kDefaultSampleRate};
    std::array<float, kNoiseSize> noiseTable{};
    LevelTables levels{};
    std::array<std::atomic<std::uint8_t>, kNumSlots> liveMips{};    // which copy plays
    std::array<std::uint32_t, kNumSlots> retiredEpoch{};             // audio epoch at the last switch
    Wavetable::SpectrumBuffers spectra{};
    std::array<std::unique_ptr<Fft>, Wavetable::kNumLevels> fft;    // 32768, 8192, ..., 4
    Wavetable::FftSet fftByLevel{};
    std::array<std::array<double, kNumNotes>, kNumVelocityMaps> velocityMap{};
    // Doubles shared with the audio thread are 8-aligned, as whole-value atomic access needs.
    alignas(8) std::array<double, kNumNotes> noteFrequency{};
    alignas(8) std::array<double, kNumNotes> notePhaseStep{};
    Bank bank{};  // bankTag directly followed by the 32 records: the bank chunk as it lies
    std::atomic<ProgramRecord*> bound{&bank.programs[0]};  // views of the current program
    std::atomic<int> currentProgram{0};
    std::array<std::int32_t, kNumEnumParams> choice{};
    alignas(8) std::array<std::array<double, kResponseSize>, kNumRoutes> modResponse{};
    PointSet pointSet[kNumWavetables];
    PointSet clipboardSet;
    bool clipboardFull = false;

    std::array<bool, kNumSlots> builtSpectral{};  // how each slot's live levels were built
    std::atomic<std::uint32_t> pendingWork{0};     // PendingWork bits
    std::atomic<std::uint32_t> audioEpoch{0};      // odd while the audio thread renders a block
    mutable EditMutex editMutex;
};
