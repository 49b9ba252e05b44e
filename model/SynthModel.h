// The instrument's whole state, as the rest of the code sees it: the program bank, the tables the
// sound is made from, the points being edited and the route responses, behind one edit lock.
//
// One allocation of fixed size (about 7.5 MB): create it on the heap, never on the stack.
//
// Threads: the parts (ProgramBank, TableSet, PointEditor, ResponseTables, NoteTables) state their
// own contracts. Here: the accessors marked "any thread" are lock-free reads or writes of single
// values, safe on the audio thread. Every other public operation takes the edit lock (a plain
// std::mutex) once, at its entry, and runs on a non-audio thread; the private helpers named
// ...Locked expect it held. The audio thread never waits for the lock and never builds a table:
// table work it causes is left pending for a non-audio thread (settlePendingTables).
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>

#include "model/NoteTables.h"
#include "model/Parameters.h"
#include "model/PointEditor.h"
#include "model/PointSet.h"
#include "model/ProgramBank.h"
#include "model/ProgramRecord.h"
#include "model/ResponseTables.h"
#include "model/TableSet.h"

class SynthModel {
public:
    // Builds every table, initialises the 32 programs and, unless told otherwise, loads the
    // factory bank from the module's resources.
    enum class Start { WithFactoryBank, WithInitialPrograms };
    explicit SynthModel(Start start = Start::WithFactoryBank);
    ~SynthModel();
    SynthModel(const SynthModel&) = delete;
    SynthModel& operator=(const SynthModel&) = delete;

private:
    // One hold of the edit lock, which records the holding thread while it lasts. A waiting hold
    // first loads what a switch or chunk on the audio thread left pending, so that whoever holds
    // the lock sees the bound program's points in the point editor.
    class Hold {
    public:
        explicit Hold(const SynthModel& model);
        Hold(const SynthModel& model, std::try_to_lock_t) noexcept;
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        bool held() const noexcept { return lock.owns_lock(); }
        void unlock() noexcept;

    private:
        const SynthModel& model;
        std::unique_lock<std::mutex> lock;
    };

public:
    // Holds the edit lock for its life. The operations whose results are references into the
    // points (or that a caller wants to combine with them) run through it while it lives.
    // Non-audio threads; an edit must not call the model's locking operations.
    class Edit {
    public:
        explicit Edit(SynthModel& model);
        const PointSet& points(int t) const { return model.pointEditor.points(t); }
        PointSet& editablePoints(int t) { return model.pointEditor.editable(t); }
        Point* insertPoint(std::int32_t x, float y, std::int32_t multiplicity) {
            return model.insertPointLocked(x, y, multiplicity);
        }
        void erasePoint(const Point* point) { model.erasePointLocked(point); }
        void renderWavetable(int t) { model.renderWavetableLocked(t); }
        void renderModResponse(int route) { model.renderModResponseLocked(route); }
        const float* displaySpectrum() const noexcept { return model.tables.displaySpectrum(); }
        // Ends the edit early.
        void unlock() { lock.unlock(); }

    private:
        SynthModel& model;
        Hold lock;
    };
    Edit edit() { return Edit(*this); }

    // ---- values the audio thread reads (any thread) ----

    float getSampleRate() const noexcept { return notes.sampleRate(); }
    // Parameter of the current program as stored.
    float storedParam(int index) const noexcept { return bank.param(index); }
    // Parameter of the current program for the sound: clamped to 0..1 (non-finite reads as 0).
    double param(Param p) const noexcept {
        const float v = storedParam(index(p));
        if (!(v >= 0.0f)) return 0.0;  // also NaN
        return v > 1.0f ? 1.0 : static_cast<double>(v);
    }
    int readChoice(int i) const noexcept {
        if (!isEnumParam(i)) return 0;
        return std::atomic_ref<std::int32_t>(
                   const_cast<std::int32_t&>(choice[static_cast<std::size_t>(i)]))
            .load(std::memory_order_relaxed);
    }
    std::int32_t readModRow(ModRow row, int route) const noexcept {
        return bank.modRow(static_cast<int>(row), route);
    }
    double readModResponse(int route, int key) const noexcept { return responses.at(route, key); }
    double readNotePhaseStep(int note) const noexcept { return notes.phaseStep(note); }
    double readNoteFrequency(int note) const noexcept { return notes.frequency(note); }
    double velocityValue(int map, int velocity) const noexcept {
        return notes.velocityValue(map, velocity);
    }
    const float* noise() const noexcept { return tables.noise(); }
    // Octave 0..11 (level octave + 1) of a slot, as last published. Audio thread.
    OctaveTable octaveTable(int slot, int octave) const noexcept {
        return tables.octaveTable(slot, octave);
    }
    // Start of a slot's cycle at octave 0..11.
    const float* levelTable(int slot, int octave) const noexcept {
        return tables.octaveTable(slot, octave).samples;
    }

    // The audio thread brackets each block, so that a rebuild never overwrites levels a block
    // may still be reading. Audio thread, no allocation, no lock.
    void beginAudioBlock() noexcept { tables.beginAudioBlock(); }
    void endAudioBlock() noexcept { tables.endAudioBlock(); }

    // True on the thread that began the last audio block. Any thread.
    bool onAudioThread() const noexcept { return tables.onAudioThread(); }
    // The thread holding the edit lock; no thread while it is free. Any thread.
    std::thread::id editLockHolder() const noexcept {
        return holder.load(std::memory_order_relaxed);
    }
    // Table work that parameter changes, program switches and chunk loads on the audio thread
    // left. Any thread.
    bool hasPendingTableWork() const noexcept {
        return pendingWork.load(std::memory_order_relaxed) != 0;
    }
    // Runs the pending table work (the plug-in's table worker calls it). Non-audio threads.
    void settlePendingTables();
    // Times the audio thread waited for the edit lock, and table builds it made; both 0 while
    // the audio path stays as it should. Any thread.
    std::uint32_t audioThreadLockWaits() const noexcept {
        return lockWaits.load(std::memory_order_relaxed);
    }
    std::uint32_t audioThreadTableBuilds() const noexcept { return tables.audioThreadBuilds(); }

    // ---- writes of single values (any thread) ----

    void storeParam(int index, float value) noexcept { bank.storeParam(index, value); }
    void writeChoice(int index, int value) noexcept;
    void writeModRow(ModRow row, int route, std::int32_t value) noexcept {
        bank.writeModRow(static_cast<int>(row), route, value);
    }

    // ---- programs (non-audio threads) ----

    int getCurrentProgram() const noexcept { return bank.current(); }
    void setSampleRate(float rate);
    void updateNoteTables();
    void initProgram(int i);
    void bindProgram(int i);
    void loadPoints();
    // Switches to program i: stores the edited points, binds and reloads. Out-of-range: nothing.
    void switchProgram(int i);
    // The same unless another thread holds the edit lock (false then, nothing changed); on the
    // audio thread the points, route responses and wavetables of the new program are left
    // pending (hasPendingTableWork): no allocation, no table build. Any thread.
    bool switchProgramIfFree(int i);
    void setProgramName(const char* name);
    // Any thread: the names are read word by word.
    void copyProgramName(int i, char* out, std::size_t capacity) const noexcept {
        bank.copyName(i, out, capacity);
    }
    void copyCurrentProgramName(char* out, std::size_t capacity) const noexcept {
        bank.copyName(bank.current(), out, capacity);
    }
    // Reads a program or bank chunk; 1 when read, 0 when refused (nothing changed then).
    int readChunk(const void* data, std::size_t size, bool isPreset);
    // The same unless another thread holds the edit lock (-1 then, nothing changed); on the
    // audio thread what follows the records is left pending, as for switchProgramIfFree.
    int readChunkIfFree(const void* data, std::size_t size, bool isPreset);
    // Stores the points and returns the program record or the bank as it lies.
    const void* chunkData(bool isPreset, std::size_t& size);
    // The same without waiting: null (size 0) while another thread holds the edit lock.
    // Any thread; on the audio thread it allocates nothing.
    const void* chunkDataIfFree(bool isPreset, std::size_t& size) noexcept;
    // A new name for the current program unless another thread holds the edit lock (false
    // then, nothing changed). Any thread.
    bool setProgramNameIfFree(const char* name) noexcept;
    // The records as they lie; stable while no other thread loads a chunk.
    const ProgramRecord& program(int i) const { return bank.program(i); }
    const Bank& wholeBank() const { return bank.wholeBank(); }

    // Applies a decoded value for parameter 0..15: stores the choice, and for "Visible Wavetable"
    // and "Interpolation Type" renews the spectrum or the levels. Returns the decoded entry.
    // Any thread. On the audio thread the renewal is left pending (hasPendingTableWork).
    DecodedChoice applyEnumValue(int index, float value);
    // Stores a parameter of the current program and, for 0..15, applies its decoding as above.
    // Any thread, as applyEnumValue.
    void setParameter(int index, float value);
    // Decodes the current program's stored values of 0..15 into the choices (after a program
    // switch or a chunk load). Any thread, as applyEnumValue.
    void decodeChoices();

    // ---- control points of the edited wavetable (non-audio threads) ----
    // A point handed out here may be replaced by another thread once the call returns; threads
    // that keep one between calls use an Edit.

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
    // Any thread.
    int editedWavetable() const noexcept;
    // The sets and the clipboard, for a thread that has the model to itself (else use an Edit).
    const PointSet& points(int t) const { return pointEditor.points(t); }
    PointSet& editablePoints(int t) { return pointEditor.editable(t); }
    bool hasClipboard() const;
    const PointSet& clipboard() const { return pointEditor.clipboard(); }

    // ---- modulation routes (non-audio threads) ----

    void renderModResponse(int route);

    // ---- mip levels (non-audio threads) ----

    void buildTable(int slot);
    void rebuildAllTables();
    void refreshDisplaySpectrum();
    // Level 0 of a slot (32768 samples) and the spectrum the editor shows (256 entries), for a
    // thread that has the model to itself (else use an Edit).
    const float* level0(int slot) const noexcept { return tables.level0(slot); }
    const float* displaySpectrum() const noexcept { return tables.displaySpectrum(); }

    // Views of the current program (the record that bindProgram chose). Any thread; the values
    // behind them are read and written whole.
    float* params() const noexcept { return bank.bound().params; }
    std::int32_t* modRow(int row) const noexcept { return bank.bound().modRows[row]; }
    StoredPoint* pointArray(int t) const noexcept { return bank.bound().points[t]; }
    std::int32_t* pointCount() const noexcept { return bank.bound().pointCounts; }

private:
    // Work an audio-thread parameter change leaves when it cannot run at once.
    // kPendingPoints: the bound record is newer than the point editor, the route responses and
    // the wavetables (a switch or chunk load on the audio thread); kPendingClipboard: the
    // clipboard is to be forgotten (an old-layout chunk).
    enum PendingWork : std::uint32_t {
        kPendingMethod = 1u,
        kPendingSpectrum = 2u,
        kPendingPoints = 4u,
        kPendingClipboard = 8u,
    };
    // Whether the bound program's points are to be loaded later, or now.
    enum class Reload { Now, Later };

    Hold lockEdit() const { return Hold(*this); }
    bool spectralChoice() const noexcept;

    // The callers of these hold editMutex.
    void initProgramLocked(int i) noexcept;
    void loadPointsLocked();
    // Loads what kPendingPoints and kPendingClipboard left, if anything.
    void loadPendingPointsLocked();
    void storePointsLocked(int i) noexcept;
    Point* insertPointLocked(std::int32_t x, float y, std::int32_t multiplicity);
    void erasePointLocked(const Point* point);
    void renderWavetableLocked(int t) noexcept;
    void renderModResponseLocked(int route) noexcept;
    void buildTableLocked(int slot) noexcept;
    void refreshDisplaySpectrumLocked() noexcept;
    void settleLocked() noexcept;
    void switchProgramLocked(int i, Reload reload);
    int readChunkLocked(const void* data, std::size_t size, bool isPreset, Reload reload);
    // Loads the bound program's points now, or leaves them pending.
    void reloadPointsLocked(Reload reload);
    // Runs an edit of the edited wavetable that reports whether to render it.
    template <typename EditFn>
    void editPoints(EditFn edit);

    NoteTables notes;
    TableSet tables;
    ProgramBank bank;
    std::array<std::int32_t, kNumEnumParams> choice{};
    ResponseTables responses;
    PointEditor pointEditor;

    std::atomic<std::uint32_t> pendingWork{0};  // PendingWork bits
    mutable std::atomic<std::uint32_t> lockWaits{0};
    mutable std::mutex editMutex;
    mutable std::atomic<std::thread::id> holder{};  // of editMutex
};
