/*
 * Keeps undo and redo as whole snapshots of points and routes. begin captures the state before an
 * edit and commit stores it if something changed; undo and redo move snapshots between the two
 * lists while restoring one. After each of these, current records what the model should hold, and
 * a later mismatch discards both lists.
 */
#include "gui/EditHistory.h"

#include <algorithm>
#include <bit>
#include <mutex>

#include "model/SynthModel.h"

namespace Gui {

namespace {

bool samePoint(const StoredPoint& a, const StoredPoint& b) {
    return a.x == b.x && a.multiplicity == b.multiplicity &&
           std::bit_cast<std::uint32_t>(a.y) == std::bit_cast<std::uint32_t>(b.y);
}

}  // namespace

bool EditHistory::Snapshot::samePoints(const Snapshot& o, int t) const {
    const auto tt = static_cast<std::size_t>(t);
    if (counts[tt] != o.counts[tt]) return false;
    for (int i = 0; i < counts[tt]; ++i) {
        if (!samePoint(points[tt][static_cast<std::size_t>(i)],
                       o.points[tt][static_cast<std::size_t>(i)])) {
            return false;
        }
    }
    return true;
}

bool EditHistory::Snapshot::sameRoute(const Snapshot& o, int route) const {
    for (int r = 0; r < kNumModRows; ++r) {
        const auto rr = static_cast<std::size_t>(r);
        const auto cc = static_cast<std::size_t>(route);
        if (routes.rows[rr][cc] != o.routes.rows[rr][cc]) return false;
    }
    return true;
}

bool EditHistory::Snapshot::operator==(const Snapshot& o) const {
    for (int t = 0; t < kNumWavetables; ++t) {
        if (!samePoints(o, t)) return false;
    }
    for (int c = 0; c < kNumRoutes; ++c) {
        if (!sameRoute(o, c)) return false;
    }
    return true;
}

EditHistory::EditHistory(SynthModel& model, int capacity)
    : model(model), limit(std::max(1, capacity)) {}

EditHistory::Snapshot EditHistory::capture() const { return capture(model.edit()); }

// Takes an edit that is already open, so restore can capture through its own. Slots beyond counts
// keep their defaults and are never compared.
EditHistory::Snapshot EditHistory::capture(const SynthModel::Edit& edit) const {
    Snapshot s;
    for (int t = 0; t < kNumWavetables; ++t) {
        const auto tt = static_cast<std::size_t>(t);
        int n = 0;
        for (const Point* p : edit.points(t)) {
            if (n == kMaxPoints) break;
            s.points[tt][static_cast<std::size_t>(n++)] = {p->x, p->y, p->multiplicity};
        }
        s.counts[tt] = n;
    }
    for (int r = 0; r < kNumModRows; ++r) {
        for (int c = 0; c < kNumRoutes; ++c) {
            s.routes.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                model.readModRow(static_cast<ModRow>(r), c);
        }
    }
    return s;
}

// Each changed point set or route is written in full before it is rendered, so rendering never
// sees half of it.
void EditHistory::restore(const Snapshot& s) {
    SynthModel::Edit edit = model.edit();
    const Snapshot now = capture(edit);
    for (int t = 0; t < kNumWavetables; ++t) {
        if (s.samePoints(now, t)) continue;
        const auto tt = static_cast<std::size_t>(t);
        PointSet& set = edit.editablePoints(t);
        set.clear();
        for (int i = 0; i < s.counts[tt]; ++i) {
            const StoredPoint& p = s.points[tt][static_cast<std::size_t>(i)];
            set.add(p.x, p.y, p.multiplicity);
        }
        edit.renderWavetable(t);
    }
    for (int c = 0; c < kNumRoutes; ++c) {
        if (s.sameRoute(now, c)) continue;
        for (int r = 0; r < kNumModRows; ++r) {
            const std::int32_t value =
                s.routes.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            model.writeModRow(static_cast<ModRow>(r), c, value);
        }
        edit.renderModResponse(c);
    }
}

// limit is at least 1, so the step just added always survives.
void EditHistory::push(std::deque<Snapshot>& steps, const Snapshot& s) const {
    steps.push_back(s);
    while (static_cast<int>(steps.size()) > limit) steps.pop_front();
}

// program starts at -1, so the first call adopts the model's program.
void EditHistory::followProgram() {
    if (model.getCurrentProgram() != program) {
        clear();
        program = model.getCurrentProgram();
    }
}

void EditHistory::checkExternalChange() {
    followProgram();
    if (haveCurrent && !(capture() == current)) {
        undoSteps.clear();
        redoSteps.clear();
        haveCurrent = false;
    }
}

void EditHistory::clear() {
    undoSteps.clear();
    redoSteps.clear();
    haveCurrent = false;
}

// The check runs before the capture, so an outside change is not folded into this edit's undo
// step.
void EditHistory::begin() {
    if (depth++ > 0) return;
    checkExternalChange();
    pending = capture();
}

// A commit without a begin is ignored, and inner commits just lower the depth. An edit without
// effect returns early and so keeps the redo steps.
void EditHistory::commit() {
    if (depth == 0 || --depth > 0) return;
    const Snapshot after = capture();
    if (after == pending) return;
    push(undoSteps, pending);
    redoSteps.clear();
    current = after;
    haveCurrent = true;
}

// Refused inside an open bracket. After edits A to B to C the list holds A, B: undo saves C for
// redo and restores B.
bool EditHistory::undo() {
    if (depth > 0) return false;
    checkExternalChange();
    if (undoSteps.empty()) return false;
    push(redoSteps, capture());
    const Snapshot target = undoSteps.back();
    undoSteps.pop_back();
    restore(target);
    current = target;
    haveCurrent = true;
    return true;
}

bool EditHistory::redo() {
    if (depth > 0) return false;
    checkExternalChange();
    if (redoSteps.empty()) return false;
    push(undoSteps, capture());
    const Snapshot target = redoSteps.back();
    redoSteps.pop_back();
    restore(target);
    current = target;
    haveCurrent = true;
    return true;
}

}  // namespace Gui
