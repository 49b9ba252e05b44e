/*
 * Keeps the derived tables in step with the program bank, with one edit mutex around whole-record
 * and point edits. Locking methods take a Hold and pass on to the Locked ones, which expect it
 * held; the IfFree variants give up instead of waiting. Work the audio thread must not do is left
 * as bits in pendingWork: a blocking Hold loads pending points, and settleLocked rebuilds tables.
 * Edited points live in the point editor and reach a record only through storePointsLocked, which
 * therefore runs before a program switch and before a chunk is handed out.
 */
#include "model/SynthModel.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "platform/resources/Resources.h"

namespace {

constexpr int kBankFileHeaderSize = 160;
constexpr int kBandLimitedFirst = 3;  // interpolation choices 3..5 build levels spectrally

}  // namespace

// Choices are written on the audio thread too, so their atomic access must not fall back on a
// hidden lock.
static_assert(std::atomic_ref<std::int32_t>::is_always_lock_free);

// Blocking hold: once it is constructed, the editor and tables match the bound program, because
// pending points are loaded first. On the audio thread it is counted in lockWaits even when the
// mutex turns out to be free.
SynthModel::Hold::Hold(const SynthModel& model) : model(model) {
    if (model.tables.onAudioThread()) model.lockWaits.fetch_add(1, std::memory_order_relaxed);
    lock = std::unique_lock(model.editMutex);
    model.holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
    try {
        // Every model is made non-const; lockEdit() is const only so that reads can lock too.
        const_cast<SynthModel&>(model).loadPendingPointsLocked();
    } catch (...) {
        // Out of memory: the lock goes with the hold, the work stays pending.
        model.holder.store(std::thread::id{}, std::memory_order_relaxed);
        // A constructor that throws never reaches ~Hold, which is why holder is reset by hand
        // above; the lock member's own destructor releases the mutex.
        throw;
    }
}

// Unlike the blocking form, this one loads no pending points, since it may run on the audio
// thread. The caller must check held() and must not take the editor's points for those of the
// bound program.
SynthModel::Hold::Hold(const SynthModel& model, std::try_to_lock_t) noexcept
    : model(model), lock(model.editMutex, std::try_to_lock) {
    if (lock.owns_lock()) model.holder.store(std::this_thread::get_id(), std::memory_order_relaxed);
}

SynthModel::Hold::~Hold() { unlock(); }

void SynthModel::Hold::unlock() noexcept {
    if (!lock.owns_lock()) return;
    // Cleared before the mutex is released; done afterwards, it could wipe the id that the next
    // holder has just stored.
    model.holder.store(std::thread::id{}, std::memory_order_relaxed);
    lock.unlock();
}

SynthModel::Edit::Edit(SynthModel& model) : model(model), lock(model) {}

SynthModel::SynthModel(Start start) {
    const Hold lock = lockEdit();
    bank.bind(0);
    // Program 0 is rendered before the factory bank is tried, so the tables are filled even if the
    // resource is absent or refused.
    loadPointsLocked();
    if (start == Start::WithFactoryBank) {
        const ResourceBytes bankFile = findResource(kBankResourceType, kFactoryBankId);
        // The comparison is strict so that at least one byte follows the header: a 160-byte file
        // is skipped, and the subtraction below cannot wrap.
        if (bankFile.data != nullptr && bankFile.size > kBankFileHeaderSize) {
            if (bank.readChunk(bankFile.data + kBankFileHeaderSize,
                               bankFile.size - kBankFileHeaderSize,
                               false) != ProgramBank::Read::Refused) {
                loadPointsLocked();
            }
        }
    }
}

SynthModel::~SynthModel() = default;

// ---- single values ----

void SynthModel::writeChoice(int i, int value) noexcept {
    if (!isEnumParam(i)) return;
    std::atomic_ref<std::int32_t>(choice[static_cast<std::size_t>(i)])
        .store(static_cast<std::int32_t>(value), std::memory_order_relaxed);
}

int SynthModel::editedWavetable() const noexcept {
    // The result indexes the editor's wavetables and the table slots, so a choice outside 0..3 is
    // brought to the nearest end.
    return std::clamp(readChoice(index(Param::VisibleWavetable)), 0, kNumWavetables - 1);
}

bool SynthModel::spectralChoice() const noexcept {
    return readChoice(index(Param::InterpolationType)) >= kBandLimitedFirst;
}

// ---- programs ----

void SynthModel::setSampleRate(float rate) {
    const Hold lock = lockEdit();
    notes.setSampleRate(rate);
}

void SynthModel::updateNoteTables() {
    const Hold lock = lockEdit();
    notes.update();
}

// Resets the record but not the editor or the tables. For the current program, loadPoints has to
// follow before anything stores points, or the editor's old ones would be written over the fresh
// record.
void SynthModel::initProgramLocked(int i) noexcept {
    if (i < 0 || i >= kNumPrograms) return;
    bank.init(i);
    writeChoice(index(Param::VisibleWavetable), 0);  // the first wavetable becomes the edited one
    pointEditor.forgetClipboard();
}

void SynthModel::initProgram(int i) {
    const Hold lock = lockEdit();
    initProgramLocked(i);
}

// Moves only the number and the views; switchProgram also stores the old points and loads the new
// ones.
void SynthModel::bindProgram(int i) {
    const Hold lock = lockEdit();
    bank.bind(i);
}

// Brings the responses, the editor and the wavetables in line with the records. Every wavetable is
// rendered and its levels built, which is the cost that Reload::Later keeps off the audio thread.
void SynthModel::loadPointsLocked() {
    for (int c = 0; c < kNumRoutes; ++c) renderModResponseLocked(c);
    for (int t = 0; t < kNumWavetables; ++t) {
        pointEditor.load(t, pointArray(t), static_cast<int>(pointCount()[t]));
        renderWavetableLocked(t);
    }
    refreshDisplaySpectrumLocked();
}

void SynthModel::loadPendingPointsLocked() {
    // Only the audio thread's try-lock paths set these bits, and they hold the lock to do so.
    const std::uint32_t work = pendingWork.load(std::memory_order_seq_cst);
    if ((work & kPendingClipboard) != 0) {
        pointEditor.forgetClipboard();
        // Only this bit is cleared: applyEnumValue may be setting the spectrum or method bit
        // without the lock, and a plain store of 0 would lose it.
        pendingWork.fetch_and(~kPendingClipboard, std::memory_order_seq_cst);
    }
    if ((work & kPendingPoints) != 0) {
        // Cleared once loaded, so that a load that ran out of memory stays pending.
        loadPointsLocked();
        pendingWork.fetch_and(~kPendingPoints, std::memory_order_seq_cst);
    }
}

void SynthModel::reloadPointsLocked(Reload reload) {
    if (reload == Reload::Now) {
        loadPointsLocked();
        // This load also settles any reload left pending earlier.
        pendingWork.fetch_and(~kPendingPoints, std::memory_order_seq_cst);
    } else {
        pendingWork.fetch_or(kPendingPoints, std::memory_order_seq_cst);
    }
}

void SynthModel::loadPoints() {
    const Hold lock = lockEdit();
    loadPointsLocked();
}

void SynthModel::switchProgram(int i) {
    const Hold lock = lockEdit();
    switchProgramLocked(i, Reload::Now);
}

bool SynthModel::switchProgramIfFree(int i) {
    const Hold lock(*this, std::try_to_lock);
    if (!lock.held()) return false;
    // True means that the lock was free, not that the program changed: an i out of range or
    // already current gives true as well.
    switchProgramLocked(i, tables.onAudioThread() ? Reload::Later : Reload::Now);
    return true;
}

void SynthModel::switchProgramLocked(int i, Reload reload) {
    if (i < 0 || i >= kNumPrograms) return;
    const int old = getCurrentProgram();
    if (i == old) return;
    // Must come before the reload, which replaces the editor's points, and needs the old number,
    // as bind changes the current one.
    storePointsLocked(old);
    bank.bind(i);
    reloadPointsLocked(reload);
}

void SynthModel::setProgramName(const char* name) {
    const Hold lock = lockEdit();
    bank.setName(name);
}

int SynthModel::readChunk(const void* data, std::size_t size, bool isPreset) {
    const Hold lock = lockEdit();
    return readChunkLocked(data, size, isPreset, Reload::Now);
}

int SynthModel::readChunkIfFree(const void* data, std::size_t size, bool isPreset) {
    const Hold lock(*this, std::try_to_lock);
    // -1 tells a busy lock from a refused chunk (0) and an accepted one (1).
    if (!lock.held()) return -1;
    return readChunkLocked(data, size, isPreset,
                           tables.onAudioThread() ? Reload::Later : Reload::Now);
}

int SynthModel::readChunkLocked(const void* data, std::size_t size, bool isPreset, Reload reload) {
    // Either kind of chunk overwrites the current record, so the editor's unstored points are
    // dropped instead of being stored first.
    const ProgramBank::Read read = bank.readChunk(data, size, isPreset);
    if (read == ProgramBank::Read::Refused) return 0;
    if (read == ProgramBank::Read::Old) {
        // The old layout is read over the initial program, which also resets what goes with it.
        writeChoice(index(Param::VisibleWavetable), 0);
        if (reload == Reload::Now) {
            pointEditor.forgetClipboard();
        } else {
            pendingWork.fetch_or(kPendingClipboard, std::memory_order_seq_cst);
        }
    }
    // The number stays the same; binding again publishes the record with a release store after its
    // words have been written.
    bank.bind(getCurrentProgram());
    reloadPointsLocked(reload);
    return 1;
}

const void* SynthModel::chunkData(bool isPreset, std::size_t& size) {
    const Hold lock = lockEdit();
    // Edits since the last store exist only in the editor, so without this the chunk would lack
    // them. The returned pointer leads into the bank itself, so changes made after the lock is
    // released show through it.
    storePointsLocked(getCurrentProgram());
    return bank.chunk(isPreset, size);
}

const void* SynthModel::chunkDataIfFree(bool isPreset, std::size_t& size) noexcept {
    size = 0;
    const Hold lock(*this, std::try_to_lock);
    if (!lock.held()) return nullptr;
    storePointsLocked(getCurrentProgram());
    return bank.chunk(isPreset, size);
}

bool SynthModel::setProgramNameIfFree(const char* name) noexcept {
    const Hold lock(*this, std::try_to_lock);
    if (!lock.held()) return false;
    bank.setName(name);
    return true;
}

// ---- enumerated values ----

DecodedChoice SynthModel::applyEnumValue(int i, float value) {
    if (!isEnumParam(i)) return {0, 0};
    const DecodedChoice decoded = decodeChoice(listOf(i), value);
    // Written before the bits are set: settleLocked takes the bits and then reads the choice, so a
    // thread that finds the bit also finds the new value.
    writeChoice(i, decoded.choice);
    std::uint32_t work = 0;
    if (i == index(Param::VisibleWavetable)) {
        work = kPendingSpectrum;
    } else if (i == index(Param::InterpolationType)) {
        work = kPendingMethod | kPendingSpectrum;
    } else {
        return decoded;
    }
    if (tables.onAudioThread()) {
        // Automation on the audio thread: no lock, no build. A non-audio thread does the work
        // (the plug-in wakes its table worker).
        pendingWork.fetch_or(work, std::memory_order_seq_cst);
    } else {
        const Hold lock = lockEdit();
        // Adding to the shared bits lets one settleLocked pass cover this change and whatever the
        // audio thread left behind.
        pendingWork.fetch_or(work, std::memory_order_relaxed);
        settleLocked();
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

void SynthModel::settlePendingTables() {
    // Checked without the lock so that an idle call never contends for it. If another thread
    // settles in between, the exchange yields 0 and nothing is rebuilt.
    if (!hasPendingTableWork()) return;
    const Hold lock = lockEdit();
    settleLocked();
}

void SynthModel::settleLocked() noexcept {
    // Takes every bit in one step, so one set during the builds waits for the next pass. The
    // points and clipboard bits are cleared too, so this must run under a blocking Hold, whose
    // constructor has already done their work.
    const std::uint32_t work = pendingWork.exchange(0, std::memory_order_seq_cst);
    if ((work & kPendingMethod) != 0) {
        // Levels depend only on whether the build is spectral; the same method gives the same
        // levels, so only slots built by the other method are rebuilt.
        const bool spectral = spectralChoice();
        // Going from choice 3 to 4 stays spectral and rebuilds nothing; going from 2 to 3 rebuilds
        // each slot not yet built spectrally.
        for (int slot = 0; slot < kNumSlots; ++slot) {
            if (tables.builtSpectrally(slot) != spectral) buildTableLocked(slot);
        }
    }
    if (work != 0) refreshDisplaySpectrumLocked();
}

// ---- control points ----

template <typename EditFn>
void SynthModel::editPoints(EditFn edit) {
    const Hold lock = lockEdit();
    const int e = editedWavetable();
    // edit returns whether the points changed; false spares the render and the level build.
    if (edit(e)) renderWavetableLocked(e);
}

Point* SynthModel::insertPointLocked(std::int32_t x, float y, std::int32_t multiplicity) {
    const int e = editedWavetable();
    bool added = false;
    Point* point = pointEditor.insert(e, x, y, multiplicity, added);
    // The returned pointer does not show whether the point is new, so added decides whether to
    // render.
    if (added) renderWavetableLocked(e);
    return point;
}

Point* SynthModel::insertPoint(std::int32_t x, float y, std::int32_t multiplicity) {
    const Hold lock = lockEdit();
    return insertPointLocked(x, y, multiplicity);
}

void SynthModel::erasePointLocked(const Point* point) {
    const int e = editedWavetable();
    if (pointEditor.erase(e, point)) renderWavetableLocked(e);
}

void SynthModel::erasePoint(const Point* point) {
    const Hold lock = lockEdit();
    erasePointLocked(point);
}

void SynthModel::mirrorPoints() {
    editPoints([&](int e) { return pointEditor.mirror(e); });
}

void SynthModel::invertPoints() {
    editPoints([&](int e) { return pointEditor.invert(e); });
}

void SynthModel::shrinkPoints() {
    editPoints([&](int e) { return pointEditor.shrink(e); });
}

void SynthModel::growPoints() {
    editPoints([&](int e) { return pointEditor.grow(e); });
}

void SynthModel::clearPoints() {
    editPoints([&](int e) { return pointEditor.clear(e); });
}

void SynthModel::presetSine() {
    editPoints([&](int e) { return pointEditor.preset(e, PointEditor::Preset::Sine); });
}

void SynthModel::presetSaw() {
    editPoints([&](int e) { return pointEditor.preset(e, PointEditor::Preset::Saw); });
}

void SynthModel::presetSquare() {
    editPoints([&](int e) { return pointEditor.preset(e, PointEditor::Preset::Square); });
}

void SynthModel::presetPulse() {
    editPoints([&](int e) { return pointEditor.preset(e, PointEditor::Preset::Pulse); });
}

void SynthModel::presetTriangle() {
    editPoints([&](int e) { return pointEditor.preset(e, PointEditor::Preset::Triangle); });
}

void SynthModel::copyPoints() {
    editPoints([&](int e) {
        pointEditor.copy(e);
        return false;
    });
}

void SynthModel::pastePoints() {
    editPoints([&](int e) { return pointEditor.paste(e); });
}

bool SynthModel::hasClipboard() const {
    // The blocking Hold matters for the answer: it first drops a clipboard that an old-layout
    // chunk on the audio thread left to be forgotten.
    const Hold lock = lockEdit();
    return pointEditor.hasClipboard();
}

void SynthModel::renderWavetableLocked(int t) noexcept {
    if (t < 0 || t >= kNumWavetables) return;
    const int slot = index(Slot::Wavetable1) + t;
    // Level 0 has to be drawn first, as the build below works on the slot it fills. The wavetable
    // slots are consecutive: t = 2 is the second slot after Wavetable1.
    pointEditor.renderSpline(t, tables.level0(slot));
    // Levels 1..12 of the slot, and the editor's spectrum, which the build may have overwritten.
    buildTableLocked(slot);
    refreshDisplaySpectrumLocked();
}

void SynthModel::renderWavetable(int t) {
    const Hold lock = lockEdit();
    renderWavetableLocked(t);
}

// Suppose the audio thread switches from program 0 to 3 and then to 5 before any load. The first
// switch stores 0's points and leaves the reload pending; the second must store nothing, because
// the editor still holds 0's points and they would overwrite 3's.
void SynthModel::storePointsLocked(int i) noexcept {
    // While a reload is pending the point editor holds an older program's points: the record
    // is what counts.
    if (i < 0 || i >= kNumPrograms ||
        (pendingWork.load(std::memory_order_seq_cst) & kPendingPoints) != 0) {
        return;
    }
    for (int t = 0; t < kNumWavetables; ++t) pointEditor.store(t, bank.program(i));
}

void SynthModel::storePoints(int i) {
    const Hold lock = lockEdit();
    storePointsLocked(i);
}

// ---- routes ----

void SynthModel::renderModResponseLocked(int route) noexcept {
    // The rows go in as stored; render limits them, so a midX of 200 is drawn at key 127.
    const ResponseShape shape{readModRow(ModRow::StartAmount, route),
                              readModRow(ModRow::EndAmount, route), readModRow(ModRow::MidX, route),
                              readModRow(ModRow::MidY, route),
                              readModRow(ModRow::MidMultiplicity, route)};
    responses.render(route, shape);
}

void SynthModel::renderModResponse(int route) {
    const Hold lock = lockEdit();
    renderModResponseLocked(route);
}

// ---- mip levels ----

void SynthModel::buildTableLocked(int slot) noexcept { tables.build(slot, spectralChoice()); }

void SynthModel::buildTable(int slot) {
    const Hold lock = lockEdit();
    buildTableLocked(slot);
    refreshDisplaySpectrumLocked();
}

void SynthModel::rebuildAllTables() {
    const Hold lock = lockEdit();
    // Rebuilds every slot whatever method built it, unlike settleLocked, and refreshes the
    // spectrum once at the end.
    for (int slot = 0; slot < kNumSlots; ++slot) buildTableLocked(slot);
    refreshDisplaySpectrumLocked();
}

void SynthModel::refreshDisplaySpectrum() {
    const Hold lock = lockEdit();
    refreshDisplaySpectrumLocked();
}

void SynthModel::refreshDisplaySpectrumLocked() noexcept {
    tables.refreshSpectrum(index(Slot::Wavetable1) + editedWavetable());
}
