// Checks that process and processReplacing agree. Both get outputs full of the host's garbage:
// processReplacing must overwrite it; process may overwrite it too or add to it (the older
// accumulating convention), and which of the two it does is reported.
#include <cmath>
#include <memory>
#include <string>

#include "host/validate/ValidateChecks.h"
#include "host/validate/ValidateRig.h"

namespace Host {

namespace {

constexpr double kAccumulateTolerance = 1.0e-6;  // float rounding of garbage + signal

enum class Behaviour { Overwrites, Accumulates, Neither };

// Plays the passage with one process function onto garbage outputs, recorded.
std::unique_ptr<ValidateRig> playOnGarbage(const ValidateTarget& target, ProcessCall call) {
    auto rig =
        std::make_unique<ValidateRig>(target.path, RigSettings{.announcedBlock = kPassageBlock});
    rig->setContext(call == ProcessCall::Replacing ? "processReplacing" : "process");
    rig->setRecording(true);
    playPassage(*rig, call, Prefill::Garbage);
    return rig;
}

// How `process` output relates to a clean rendering of the same passage.
Behaviour compare(const ValidateRig& process, const ValidateRig& clean) {
    bool overwrites = true;
    bool accumulates = true;
    for (int c = 0; c < clean.effectOutputs(); ++c) {
        const std::vector<float>& p = process.recorded(c);
        const std::vector<float>& r = clean.recorded(c);
        for (std::size_t f = 0; f < p.size() && f < r.size(); ++f) {
            const double g = ValidateRig::garbage(c, static_cast<std::int64_t>(f));
            overwrites = overwrites && p[f] == r[f];
            accumulates = accumulates && std::fabs(p[f] - (g + r[f])) <= kAccumulateTolerance;
        }
    }
    return overwrites    ? Behaviour::Overwrites
           : accumulates ? Behaviour::Accumulates
                         : Behaviour::Neither;
}

CheckOutcome processAgreement(const ValidateTarget& target) {
    ValidateRig probe(target.path);
    const AEffect& e = probe.effect();
    const bool replacing = e.processReplacing && (e.flags & effFlagsCanReplacing);
    if (replacing && !e.process) {
        return CheckOutcome::pass("no process function; hosts use processReplacing");
    }
    if (!replacing) {
        if (e.flags & effFlagsCanReplacing) {
            return CheckOutcome::fail("the flags promise processReplacing, the record has none");
        }
        // Only process: it is the clean rendering, judged against itself onto garbage.
        auto onZeros = std::make_unique<ValidateRig>(target.path,
                                                     RigSettings{.announcedBlock = kPassageBlock});
        onZeros->setRecording(true);
        playPassage(*onZeros);
        auto onGarbage = playOnGarbage(target, ProcessCall::Accumulating);
        if (!onZeros->ok()) {
            return CheckOutcome::fail(onZeros->fault());
        }
        if (!onGarbage->ok()) {
            return CheckOutcome::fail(onGarbage->fault());
        }
        switch (compare(*onGarbage, *onZeros)) {
        case Behaviour::Overwrites:
            return CheckOutcome::pass("process only; it overwrites the outputs");
        case Behaviour::Accumulates:
            return CheckOutcome::pass("process only; it adds to the outputs");
        case Behaviour::Neither:
            return CheckOutcome::fail("process neither overwrites the outputs nor adds to them");
        }
    }

    auto clean = playOnGarbage(target, ProcessCall::Replacing);
    auto again = playOnGarbage(target, ProcessCall::Replacing);
    auto viaProcess = playOnGarbage(target, ProcessCall::Accumulating);
    for (const ValidateRig* rig : {clean.get(), again.get(), viaProcess.get()}) {
        if (!rig->ok()) {
            return CheckOutcome::fail(rig->fault());
        }
    }
    // processReplacing must not depend on what the outputs held.
    {
        ValidateRig onMarker(target.path, {.announcedBlock = kPassageBlock});
        onMarker.setRecording(true);
        playPassage(onMarker);
        if (!onMarker.ok()) {
            return CheckOutcome::fail(onMarker.fault());
        }
        const std::string difference = compareRecordings(onMarker, *clean);
        if (!difference.empty() && compareRecordings(*clean, *again).empty()) {
            return CheckOutcome::fail("processReplacing output depends on what the outputs held: " +
                                      difference);
        }
    }
    if (!compareRecordings(*clean, *again).empty()) {
        return CheckOutcome::pass("output varies between instances; process not compared");
    }
    const bool isVst24 = probe.plugin().dispatch(effGetVstVersion) >= 2400;
    switch (compare(*viaProcess, *clean)) {
    case Behaviour::Overwrites:
        return CheckOutcome::pass("both overwrite the outputs");
    case Behaviour::Accumulates:
        return CheckOutcome::pass("process adds to the outputs, processReplacing overwrites");
    case Behaviour::Neither:
        break;
    }
    // A process that leaves the garbage untouched: the empty stub of a 2.4 plug-in, which hosts
    // never call once the flags offer processReplacing.
    bool untouched = true;
    for (int c = 0; c < viaProcess->effectOutputs(); ++c) {
        const std::vector<float>& p = viaProcess->recorded(c);
        for (std::size_t f = 0; f < p.size(); ++f) {
            untouched = untouched && p[f] == ValidateRig::garbage(c, static_cast<std::int64_t>(f));
        }
    }
    if (untouched && isVst24) {
        return CheckOutcome::pass("process does nothing (VST 2.4 plug-in; hosts use "
                                  "processReplacing)");
    }
    return CheckOutcome::fail(std::string("process ") +
                              (untouched ? "leaves the outputs untouched"
                                         : "neither overwrites the outputs nor adds to them") +
                              ", though processReplacing renders sound");
}

}  // namespace

void addProcessChecks(std::vector<ValidateCheck>& checks) {
    checks.push_back({"process-vs-replacing", processAgreement});
}

}  // namespace Host
