// The checks of `vornalux-host validate`, each a function that loads the plug-in afresh, drives
// it through one part of the interface and says whether it behaved. A check may also throw
// HostError (the plug-in would not load, for instance), which counts as a failure.
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "host/validate/ValidateKnownFaults.h"
#include "host/validate/ValidateReport.h"
#include "host/validate/ValidateRig.h"
#include "host/validate/ValidateStep.h"
#include "platform/vst2/Vst2Abi.h"

namespace Host {

// Which judgements of sound the checks make. The note-response check decides them before the
// others run: an instrument that sounds no note in a fresh instance (a sampler with no sample
// loaded) is not judged for silence, and a plug-in that sounds with no note played (a generator)
// not for sound after its notes end, unless it is an instrument known to sound on notes only.
struct SoundJudgements {
    bool silenceOnNotes = true;   // an instrument that gives no sound on a note fails
    bool soundAfterNotes = true;  // sound left long after the last note-off fails (a stuck note)
};

struct ValidateTarget {
    std::string path;    // the module
    bool quick = false;  // fewer instances, steps and programs
    // The table's entry when the plug-in is an instrument known to sound on notes, else null.
    const KnownInstrument* instrument = nullptr;
    SoundJudgements judge;
};

struct CheckOutcome {
    CheckStatus status = CheckStatus::Pass;  // Pass, Fail or Skip
    std::string detail;               // the reason of a failure or a skip, or a remark on a pass
    std::vector<std::string> faults;  // of a failure: every fault found, each in full

    static CheckOutcome pass(std::string remark = {}) {
        return {CheckStatus::Pass, std::move(remark), {}};
    }
    static CheckOutcome fail(std::string reason) {
        std::vector<std::string> faults{reason};
        return {CheckStatus::Fail, std::move(reason), std::move(faults)};
    }
    static CheckOutcome skip(std::string reason) {
        return {CheckStatus::Skip, std::move(reason), {}};
    }
    bool failed() const { return status == CheckStatus::Fail; }
};

struct ValidateCheck {
    std::string name;
    std::function<CheckOutcome(const ValidateTarget&)> run;
};

// All checks in the order they run (after load and note-response, which the runner runs first).
std::vector<ValidateCheck> validateChecks();

// The note-response check: how a fresh instance answers a chord. Its outcome, and the judgements
// of sound that the other checks are to make.
struct NoteResponse {
    CheckOutcome outcome;
    SoundJudgements judge;
};
NoteResponse noteResponse(const ValidateTarget& target);
constexpr const char* kNoteResponseCheck = "note-response";
// Whether a check judges this rig's silence on notes (an instrument, and not excused by the
// note-response check), and the remark of a check that did not.
bool judgesSilence(const ValidateTarget& target, const ValidateRig& rig);
constexpr const char* kSilenceNotJudged = "silence on notes not judged, see note-response";
constexpr const char* kSoundAfterNotesNotJudged =
    "sound after the note-off not judged, see note-response";

// The groups, each appending its checks.
void addLifecycleChecks(std::vector<ValidateCheck>& checks);
void addQueryChecks(std::vector<ValidateCheck>& checks);
void addAudioChecks(std::vector<ValidateCheck>& checks);
void addStateChecks(std::vector<ValidateCheck>& checks);
void addProcessChecks(std::vector<ValidateCheck>& checks);

// Collects the faults one check finds; the outcome's detail names the first few and counts the
// rest, its list holds them all.
class FaultList {
public:
    void add(const std::string& fault) { all.push_back(fault); }
    bool empty() const { return all.empty(); }
    CheckOutcome outcome(std::string remark = {}) const;

private:
    static constexpr std::size_t kShown = 3;  // faults named in the detail; the rest are counted
    std::vector<std::string> all;
};

// Calls into the plug-in after marking the step; an exception that leaves the plug-in is a fault
// of its own and is recorded. Returns false when one did.
template <class Call>
bool shielded(FaultList& faults, const std::string& step, Call&& call) {
    markStep(step);
    try {
        call();
        return true;
    } catch (const std::exception& e) {
        faults.add(step + ": an exception left the plug-in (" + e.what() + ")");
    } catch (...) {
        faults.add(step + ": an exception left the plug-in");
    }
    return false;
}

// Helpers shared by the checks.

// Indices a query is asked with: every valid one (0..count-1), then negative, just past the
// end and huge ones.
std::vector<VstInt32> probeIndices(VstInt32 count);
// Renders `total` frames in blocks of `block`, with the rig's chord on at frame `onFrame` and
// off at `offFrame` (absolute frames from now; a negative frame sends nothing).
bool playChord(ValidateRig& rig, VstInt32 block, std::int64_t onFrame, std::int64_t offFrame,
               std::int64_t total, ProcessCall call = ProcessCall::Host,
               Prefill prefill = Prefill::Auto);
// The fixed passage used wherever two instances must sound alike: the chord held for a quarter
// second and released, half a second in all, in 256-frame blocks at the rig's rate.
bool playPassage(ValidateRig& rig, ProcessCall call = ProcessCall::Host,
                 Prefill prefill = Prefill::Auto);
// Empty when both rigs recorded the same samples; otherwise where and by how much they differ.
std::string compareRecordings(const ValidateRig& a, const ValidateRig& b);
// A text answer read through a guarded buffer, so that an overlong answer cannot hurt the host.
std::string guardedText(Plugin& plugin, VstInt32 opcode, VstInt32 index = 0);
// A parameter's name, for messages.
std::string parameterLabel(ValidateRig& rig, VstInt32 index);
std::string formatNumber(double value);

constexpr VstInt32 kPassageBlock = 256;
constexpr double kSecondsHeld = 0.25;    // the passage's chord, held
constexpr double kSecondsPassage = 0.5;  // the passage's length

}  // namespace Host
