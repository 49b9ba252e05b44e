// The undo history of the editor's drawing: snapshots of the current program's four point sets
// and four routes, taken around each edit made through the wavetable area, the toolbar and the
// route boxes. Bounded, kept on the user-interface thread only (never on the audio path), and
// forgotten when the program changes or the points or routes change by other means.
#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "model/ProgramRecord.h"
#include "model/SynthModel.h"

namespace Gui {

class EditHistory {
public:
    static constexpr int kDefaultCapacity = 64;  // undo steps kept

    explicit EditHistory(SynthModel& model, int capacity = kDefaultCapacity);

    // Brackets one edit. Nested brackets count as one; an edit that changes nothing leaves no
    // step. User-interface thread.
    void begin();
    void commit();

    // Puts back the state before the last edit (or after the last undone one); false when there
    // is nothing to do. User-interface thread.
    bool undo();
    bool redo();
    void clear();
    // Clears the history when the model's current program is not the one it was kept for.
    void followProgram();

    int undoDepth() const { return static_cast<int>(undoSteps.size()); }
    int redoDepth() const { return static_cast<int>(redoSteps.size()); }
    int capacity() const { return limit; }

private:
    struct RouteRows {
        std::array<std::array<std::int32_t, kNumRoutes>, kNumModRows> rows{};
    };
    struct Snapshot {
        std::array<std::array<StoredPoint, kMaxPoints>, kNumWavetables> points{};
        std::array<int, kNumWavetables> counts{};
        RouteRows routes;

        bool samePoints(const Snapshot& o, int t) const;
        bool sameRoute(const Snapshot& o, int route) const;
        bool operator==(const Snapshot& o) const;
    };

    Snapshot capture() const;
    Snapshot capture(const SynthModel::Edit& edit) const;
    // Writes the snapshot into the model, re-rendering only what differs from now.
    void restore(const Snapshot& s);
    // Forgets everything when the model no longer holds the state the history ends in.
    void checkExternalChange();
    // Appends to the given list, dropping its oldest steps beyond the capacity.
    void push(std::deque<Snapshot>& steps, const Snapshot& s) const;

    SynthModel& model;
    int limit;
    std::deque<Snapshot> undoSteps;  // oldest first
    std::deque<Snapshot> redoSteps;  // most recently undone last
    Snapshot pending;                // the state at the outermost begin
    Snapshot current;                // the state the history ends in
    bool haveCurrent = false;
    int depth = 0;     // nesting of begin
    int program = -1;  // the program the history belongs to
};

// Brackets the edits of one scope in a history, which may be null.
class EditScope {
public:
    explicit EditScope(EditHistory* history) : history(history) {
        if (history != nullptr) history->begin();
    }
    ~EditScope() {
        if (history != nullptr) history->commit();
    }
    EditScope(const EditScope&) = delete;
    EditScope& operator=(const EditScope&) = delete;

private:
    EditHistory* history;
};

}  // namespace Gui
