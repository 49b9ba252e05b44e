// Checks of saved state: a program or bank chunk given to a fresh instance reads back as the same
// bytes and plays the same audio; damaged chunks are survived.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/validate/ValidateChecks.h"
#include "host/validate/ValidateRig.h"

namespace Host {

namespace {

enum class ChunkKind { Bank = 0, Program = 1 };  // effGetChunk / effSetChunk index

constexpr const char* kProgramName = "validated";
constexpr float kParameterShift = 0.37f;  // added (mod 1) to the parameters that change
constexpr int kParameterStride = 3;       // every third parameter changes
constexpr std::size_t kRandomChunkBytes = 1024;
constexpr std::size_t kScrambledHeader = 8;
constexpr std::int64_t kFramesAfterBadChunk = 2048;

const char* kindName(ChunkKind kind) { return kind == ChunkKind::Bank ? "bank" : "program"; }

std::vector<std::uint8_t> getChunk(Plugin& plugin, ChunkKind kind) {
    void* data = nullptr;
    const VstIntPtr size = plugin.dispatch(effGetChunk, static_cast<VstInt32>(kind), 0, &data);
    if (size <= 0 || !data) {
        return {};
    }
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    return {bytes, bytes + size};
}

// Gives a chunk as a host does: a copy, with a zero byte after it, kept until the call returns.
VstIntPtr setChunk(Plugin& plugin, ChunkKind kind, const std::vector<std::uint8_t>& chunk) {
    std::vector<std::uint8_t> copy(chunk);
    copy.push_back(0);
    return plugin.dispatch(effSetChunk, static_cast<VstInt32>(kind),
                           static_cast<VstIntPtr>(chunk.size()), copy.data());
}

std::string preciseNumber(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    return text;
}

std::string firstDifference(const std::vector<std::uint8_t>& a,
                            const std::vector<std::uint8_t>& b) {
    if (a.size() != b.size()) {
        return std::to_string(b.size()) + " bytes instead of " + std::to_string(a.size());
    }
    const auto where = std::mismatch(a.begin(), a.end(), b.begin());
    return "first difference at byte " + std::to_string(where.first - a.begin());
}

// The program the round trips work on: the second, so that a plug-in that always saves or
// loads program 0 shows.
VstInt32 workProgram(const AEffect& e) { return e.numPrograms > 1 ? 1 : 0; }

// Moves the instance away from its factory state: a program name and a third of its parameters.
void editState(ValidateRig& rig) {
    AEffect& e = rig.effect();
    if (e.numPrograms > 0) {
        rig.plugin().setProgram(workProgram(e));
    }
    std::vector<char> name(kProgramName,
                           kProgramName + std::char_traits<char>::length(kProgramName) + 1);
    rig.plugin().dispatch(effSetProgramName, 0, 0, name.data());
    for (VstInt32 i = 0; i < e.numParams; i += kParameterStride) {
        const float v = e.getParameter(&e, i) + kParameterShift;
        e.setParameter(&e, i, v - std::floor(v));
    }
}

std::vector<float> parameterValues(AEffect& e) {
    std::vector<float> values;
    values.reserve(static_cast<std::size_t>(std::max(e.numParams, 0)));
    for (VstInt32 i = 0; i < e.numParams; ++i) {
        values.push_back(e.getParameter(&e, i));
    }
    return values;
}

// "N of M parameters are not restored exactly, e.g. ..." when `now` differs from `then`.
void compareParameters(FaultList& faults, ValidateRig& restored, const std::vector<float>& then) {
    AEffect& e = restored.effect();
    int changed = 0;
    std::string firstChanged;
    for (VstInt32 i = 0; i < e.numParams && static_cast<std::size_t>(i) < then.size(); ++i) {
        const float now = e.getParameter(&e, i);
        const float before = then[static_cast<std::size_t>(i)];
        if (now != before && changed++ == 0) {
            firstChanged = parameterLabel(restored, i) + " is " + preciseNumber(now) +
                           " after the restore, " + preciseNumber(before) + " before";
        }
    }
    if (changed > 0) {
        faults.add(std::to_string(changed) + " of " + std::to_string(e.numParams) +
                   " parameters are not restored exactly, e.g. " + firstChanged);
    }
}

CheckOutcome roundTrip(const ValidateTarget& target, ChunkKind kind) {
    ValidateRig original(target.path, {.announcedBlock = kPassageBlock});
    AEffect& a = original.effect();
    editState(original);
    const bool chunks = original.plugin().hasFlag(effFlagsProgramChunks);
    const std::vector<float> paramsSet = parameterValues(a);
    std::vector<std::uint8_t> saved;
    if (chunks) {
        saved = getChunk(original.plugin(), kind);
        if (saved.empty()) {
            return CheckOutcome::fail(std::string("no ") + kindName(kind) + " chunk handed out");
        }
    }

    // Two fresh instances given the same state: whether the plug-in sounds the same each time
    // decides whether the restore can be judged by its sound.
    FaultList faults;
    ValidateRig restored(target.path, {.announcedBlock = kPassageBlock});
    ValidateRig twin(target.path, {.announcedBlock = kPassageBlock});
    for (ValidateRig* rig : {&restored, &twin}) {
        AEffect& b = rig->effect();
        if (b.numPrograms > 0) {
            rig->plugin().setProgram(workProgram(b));
        }
        if (!chunks) {
            // No chunks: a host saves and restores the parameters one by one.
            for (VstInt32 i = 0; i < a.numParams && i < b.numParams; ++i) {
                b.setParameter(&b, i, paramsSet[static_cast<std::size_t>(i)]);
            }
            continue;
        }
        markStep(std::string("effSetChunk of the ") + kindName(kind) + " into a fresh instance");
        setChunk(rig->plugin(), kind, saved);
    }
    if (chunks) {
        const std::vector<std::uint8_t> back = getChunk(restored.plugin(), kind);
        if (back != saved) {
            faults.add(std::string("the ") + kindName(kind) +
                       " chunk read back from the fresh instance differs: " +
                       firstDifference(saved, back));
        }
    }
    AEffect& b = restored.effect();
    if (b.numPrograms > 0 && restored.plugin().dispatch(effGetProgram) != workProgram(b)) {
        faults.add("the restore changed the current program");
    }

    original.setContext("the saved instance");
    restored.setContext("the restored instance");
    twin.setContext("a second restored instance");
    for (ValidateRig* rig : {&original, &restored, &twin}) {
        rig->setRecording(true);
        playPassage(*rig);
        if (!rig->ok()) {
            return CheckOutcome::fail(rig->fault());
        }
    }
    const std::string unlikeTwin = compareRecordings(restored, twin);
    if (unlikeTwin.empty()) {
        const std::string difference = compareRecordings(original, restored);
        if (!difference.empty()) {
            faults.add("the restored instance sounds different: " + difference);
        }
    }

    // The values to find again: those the saved instance itself holds once it has loaded its own
    // state (a switch set to 0.37 may be saved as off), else those it was given.
    std::vector<float> held = paramsSet;
    if (chunks) {
        setChunk(original.plugin(), kind, saved);
        held = parameterValues(a);
    }
    compareParameters(faults, restored, held);

    std::string remark = chunks ? "" : "no chunks: parameters restored one by one";
    if (!unlikeTwin.empty()) {
        remark += std::string(remark.empty() ? "" : "; ") +
                  "two fresh instances given the same state sound different (" + unlikeTwin +
                  "): judged by the state and the parameter values only";
    }
    return faults.outcome(remark);
}

// Damaged versions of a real chunk, and bytes that were never a chunk.
std::vector<std::pair<std::string, std::vector<std::uint8_t>>>
damagedChunks(const std::vector<std::uint8_t>& real) {
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> damaged;
    damaged.push_back({"one byte", {real.empty() ? std::uint8_t{0} : real[0]}});
    const std::ptrdiff_t size = std::ssize(real);
    damaged.push_back(
        {"its first 4 bytes", {real.begin(), real.begin() + std::min<std::ptrdiff_t>(4, size)}});
    damaged.push_back({"its first half", {real.begin(), real.begin() + size / 2}});
    std::vector<std::uint8_t> scrambled(real);
    for (std::size_t i = 0; i < std::min(kScrambledHeader, scrambled.size()); ++i) {
        scrambled[i] ^= 0xFF;
    }
    damaged.push_back({"a scrambled header", scrambled});
    damaged.push_back({"all bytes 0xFF", std::vector<std::uint8_t>(real.size(), 0xFF)});
    std::vector<std::uint8_t> noise(kRandomChunkBytes);
    std::uint32_t state = 12345u;
    for (std::uint8_t& byte : noise) {
        state = state * 1664525u + 1013904223u;  // a fixed linear congruential sequence
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    damaged.push_back({"1024 random bytes", noise});
    return damaged;
}

CheckOutcome badChunks(const ValidateTarget& target) {
    ValidateRig rig(target.path, {.announcedBlock = kPassageBlock});
    Plugin& plugin = rig.plugin();
    if (!plugin.hasFlag(effFlagsProgramChunks)) {
        return CheckOutcome::pass("no chunks");
    }
    FaultList faults;
    for (ChunkKind kind : {ChunkKind::Program, ChunkKind::Bank}) {
        const std::vector<std::uint8_t> real = getChunk(plugin, kind);
        for (const auto& [what, damage] : damagedChunks(real)) {
            const std::vector<std::uint8_t>& bytes = damage;  // a lambda cannot capture a binding
            rig.setContext(std::string(kindName(kind)) + " chunk of " + what);
            if (!shielded(faults,
                          "effSetChunk with a " + std::string(kindName(kind)) + " chunk of " + what,
                          [&] { setChunk(plugin, kind, bytes); })) {
                continue;
            }
            playChord(rig, kPassageBlock, 0, kFramesAfterBadChunk / 2, kFramesAfterBadChunk);
            if (!rig.ok()) {
                return CheckOutcome::fail(rig.fault());
            }
        }
        // The real chunk still loads after all that.
        setChunk(plugin, kind, real);
        if (getChunk(plugin, kind) != real) {
            faults.add(std::string("after the damaged ones, the real ") + kindName(kind) +
                       " chunk no longer reads back the same");
        }
    }
    return faults.outcome();
}

}  // namespace

void addStateChecks(std::vector<ValidateCheck>& checks) {
    checks.push_back({"state-program-chunk",
                      [](const ValidateTarget& t) { return roundTrip(t, ChunkKind::Program); }});
    checks.push_back({"state-bank-chunk",
                      [](const ValidateTarget& t) { return roundTrip(t, ChunkKind::Bank); }});
    checks.push_back({"state-damaged-chunks", badChunks});
}

}  // namespace Host
