// The validation suite against the test instrument: the clean build passes every check, and each
// faulty build fails the check made for its fault, with a reason that names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "host/core/HostError.h"
#include "host/validate/ValidateRunner.h"

namespace {

using Host::CheckResult;
using Host::CheckStatus;

// Runs the validation suite on test modules whose variant name picks the shared library in
// FAULTY_DIR. validate() fills in the options and returns the report, find() looks up one check in
// it, and describe() adds the whole report to a failure message. The parameterised test takes its
// rows from FaultCase and runs only the check named there. The other tests cover the clean module,
// a hanging call, known faults, a module that cannot be loaded and an unknown check name.
std::string modulePath(const std::string& variant) {
    return std::string(FAULTY_DIR) + "/validate_faulty_" + variant + ".so";
}

// An empty list in only selects every check, as the clean instrument's test relies on. The quick
// option is set for all runs made through here.
Host::ValidateReport validate(const std::string& variant, std::vector<std::string> only = {},
                              double timeout = Host::ValidateOptions::kDefaultTimeout) {
    Host::ValidateOptions options;
    options.plugin = modulePath(variant);
    options.quick = true;
    options.only = std::move(only);
    options.timeout = timeout;
    return Host::runValidation(options);
}

// The result points into report.checks and is valid only as long as that report. It is null when
// no check has the name, so a missing check can be told from a failed one.
const CheckResult* find(const Host::ValidateReport& report, const std::string& name) {
    const auto it = std::find_if(report.checks.begin(), report.checks.end(),
                                 [&](const CheckResult& r) { return r.name == name; });
    return it == report.checks.end() ? nullptr : &*it;
}

std::string describe(const Host::ValidateReport& report) { return report.toText(); }

TEST(ValidateSuite, CleanInstrumentPassesEveryCheck) {
    const Host::ValidateReport report = validate("clean");
    EXPECT_EQ(report.checks.size(), Host::validateCheckNames().size());
    EXPECT_EQ(report.count(CheckStatus::Fail), 0) << describe(report);
    EXPECT_EQ(report.count(CheckStatus::ExpectedFail), 0) << describe(report);
    EXPECT_EQ(report.effectName, "Faulty");
    const CheckResult* response = find(report, "note-response");
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->status, CheckStatus::Pass);
    // Its process adds to the outputs, as the older convention has it, and that is said.
    const CheckResult* process = find(report, "process-vs-replacing");
    ASSERT_NE(process, nullptr);
    EXPECT_EQ(process->detail, "process adds to the outputs, processReplacing overwrites");
}

struct FaultCase {
    const char* variant;
    const char* check;   // the check that must fail
    const char* reason;  // part of its reason
};

class ValidateFault : public testing::TestWithParam<FaultCase> {};

TEST_P(ValidateFault, TheCheckForTheFaultFailsAndSaysWhy) {
    const FaultCase& c = GetParam();
    // Only the named check runs, so other checks that the same fault might break do not affect the
    // result.
    const Host::ValidateReport report = validate(c.variant, {c.check});
    const CheckResult* result = find(report, c.check);
    ASSERT_NE(result, nullptr) << describe(report);
    EXPECT_EQ(result->status, CheckStatus::Fail) << describe(report);
    // The reason is matched as a part of the detail, so a row can leave out what varies. The one
    // for index_crash stops at the minus sign and accepts any negative index.
    EXPECT_NE(result->detail.find(c.reason), std::string::npos) << describe(report);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, ValidateFault,
    testing::Values(
        FaultCase{"nan_audio", "sample-rate-44100", "is nan"},
        FaultCase{"nan_audio", "block-size-1", "is nan"},
        FaultCase{"loud", "sample-rate-96000", "(limit 10)"},
        FaultCase{"long_name", "query-parameter-names",
                  "effGetParamName index 0 wrote 44 bytes past a 256-byte buffer"},
        FaultCase{"past_block", "block-size-64", "written past the end of the block, at frame 64"},
        FaultCase{"partial_block", "block-longer-than-announced",
                  "announced 256, given 1024: output 0: processReplacing left 768 of 1024 frames "
                  "unwritten, the first at frame 256"},
        FaultCase{"accumulates", "block-size-256", "processReplacing left 256 of 256 frames"},
        FaultCase{"ignores_delta", "events-block-edges", "deltaFrames not honoured"},
        FaultCase{"stuck_note", "events-same-frame", "a stuck note"},
        // A crash (or, in a sanitizer build, the sanitizer ending the process) at the call.
        FaultCase{"index_crash", "parameter-access", " at: setParameter -"},
        FaultCase{"lossy_chunk", "state-program-chunk", "chunk read back from the fresh instance"},
        FaultCase{"lossy_chunk", "state-bank-chunk", "the restored instance sounds different"},
        FaultCase{"forgets_volume", "state-program-chunk",
                  "1 of 3 parameters are not restored exactly, e.g. parameter 0 (Volume)"},
        FaultCase{"forgets_volume", "state-bank-chunk", "parameters are not restored exactly"},
        FaultCase{"process_half", "process-vs-replacing",
                  "process neither overwrites the outputs nor adds to them"},
        FaultCase{"throws", "query-can-do",
                  "an exception left the plug-in (canDo is not implemented)"},
        // It sounds in note-response, so its silence at one rate is a fault.
        FaultCase{"mute_at_192k", "sample-rate-192000",
                  "192000 Hz: silent: a played chord gives no sound (peak 0)"},
        // Our own instrument is known to sound on notes: silence fails every check that plays.
        FaultCase{"silent_as_vornalux", "note-response",
                  "silent: a played chord gives no sound (peak 0), from an instrument known to "
                  "sound on notes only (our own instrument"},
        FaultCase{"silent_as_vornalux", "sample-rate-44100", "silent: a played chord"},
        FaultCase{"silent_as_vornalux", "block-size-256", "silent: a played chord"},
        FaultCase{"silent_as_vornalux", "block-longer-than-announced", "silent: a played chord"},
        FaultCase{"silent_as_vornalux", "events-block-edges", "no sound after it"},
        FaultCase{"silent_as_vornalux", "events-same-frame", "no sound"},
        FaultCase{"silent_as_vornalux", "mains-cycle", "silent when played after resuming"},
        // Nor may it sound with no note played.
        FaultCase{"drones_as_vornalux", "note-response",
                  "sounds with no note played (peak 0.05), from an instrument known to sound on "
                  "notes only (our own instrument"},
        FaultCase{"drones_as_vornalux", "events-same-frame", "a stuck note"}),
    [](const testing::TestParamInfo<FaultCase>& info) {
        std::string name = std::string(info.param.variant) + "_" + info.param.check;
        std::replace(name.begin(), name.end(), '-', '_');
        return name + "_" + std::to_string(info.index);
    });

// Healthy plug-ins the state checks once failed: one whose fresh instances never sound alike is
// judged by its state and parameter values, one that saves a stepped parameter as the step it
// plays by the values it holds once it has loaded its own state.
TEST(ValidateSuite, StateChecksPassUnusualButHealthyPlugins) {
    for (const char* variant : {"noisy", "stepped"}) {
        const Host::ValidateReport report =
            validate(variant, {"state-program-chunk", "state-bank-chunk"});
        EXPECT_EQ(report.count(CheckStatus::Fail), 0) << variant << ":\n" << describe(report);
        EXPECT_EQ(report.count(CheckStatus::Pass), 2) << variant << ":\n" << describe(report);
    }
    const Host::ValidateReport noisy = validate("noisy", {"state-program-chunk"});
    ASSERT_EQ(noisy.checks.size(), 1u);
    EXPECT_NE(noisy.checks[0].detail.find("two fresh instances given the same state sound "
                                          "different"),
              std::string::npos)
        << describe(noisy);
}

// An instrument of another maker that sounds no note in a fresh instance (a sampler with no
// sample) is not judged for silence: note-response says why, every other check judges the rest.
TEST(ValidateSuite, SilentInstrumentOfAnotherMakerIsNotJudgedForSilence) {
    const Host::ValidateReport report = validate("silent");
    EXPECT_EQ(report.checks.size(), Host::validateCheckNames().size());
    EXPECT_EQ(report.count(CheckStatus::Fail), 0) << describe(report);
    EXPECT_EQ(report.count(CheckStatus::Skip), 1) << describe(report);
    const CheckResult* response = find(report, "note-response");
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->status, CheckStatus::Skip);
    EXPECT_NE(response->detail.find("a played chord gives no sound (peak 0)"), std::string::npos)
        << describe(report);
    EXPECT_NE(response->detail.find("silence on notes is not judged"), std::string::npos);
    for (const char* name : {"sample-rate-44100", "block-size-64", "block-longer-than-announced",
                             "events-block-edges", "events-same-frame", "mains-cycle"}) {
        const CheckResult* result = find(report, name);
        ASSERT_NE(result, nullptr) << name;
        EXPECT_EQ(result->status, CheckStatus::Pass) << name;
        EXPECT_NE(result->detail.find("silence on notes not judged"), std::string::npos)
            << name << ": " << result->detail;
    }
    // The other judgements stay: what it writes into the block is still checked.
    EXPECT_EQ(report.closingLines(),
              std::to_string(report.count(CheckStatus::Pass)) + " passed, 0 failed, 1 skipped\n");
}

// A plug-in of another maker that sounds with no note played (a generator) is not driven by
// notes: note-response says so, and sound after a note-off is not judged a stuck note.
TEST(ValidateSuite, PluginThatSoundsWithoutNotesIsNotJudgedForSoundAfterThem) {
    const Host::ValidateReport report = validate("drones");
    EXPECT_EQ(report.count(CheckStatus::Fail), 0) << describe(report);
    EXPECT_EQ(report.count(CheckStatus::Skip), 1) << describe(report);
    const CheckResult* response = find(report, "note-response");
    ASSERT_NE(response, nullptr);
    EXPECT_EQ(response->status, CheckStatus::Skip);
    EXPECT_NE(response->detail.find("sounds with no note played (peak 0.05)"), std::string::npos)
        << describe(report);
    EXPECT_NE(response->detail.find("sound after a note-off is not judged"), std::string::npos);
    const CheckResult* sameFrame = find(report, "events-same-frame");
    ASSERT_NE(sameFrame, nullptr);
    EXPECT_EQ(sameFrame->status, CheckStatus::Pass);
    EXPECT_EQ(sameFrame->detail, "sound after the note-off not judged, see note-response");
    // A note-driven instrument that keeps a note sounding is still caught.
    const Host::ValidateReport stuck = validate("stuck_note", {"note-response"});
    ASSERT_EQ(stuck.checks.size(), 1u);
    EXPECT_EQ(stuck.checks[0].status, CheckStatus::Pass) << describe(stuck);
    EXPECT_EQ(stuck.checks[0].detail.find("sounds with no note"), std::string::npos);
}

// The judgement that note-response decides is kept when only other checks are asked for.
TEST(ValidateSuite, NoteResponseDecidesEvenWhenNotAskedFor) {
    const Host::ValidateReport silent = validate("silent", {"sample-rate-44100"});
    ASSERT_EQ(silent.checks.size(), 1u) << describe(silent);
    EXPECT_EQ(silent.checks[0].status, CheckStatus::Pass) << describe(silent);
    const Host::ValidateReport ours = validate("silent_as_vornalux", {"sample-rate-44100"});
    ASSERT_EQ(ours.checks.size(), 1u) << describe(ours);
    EXPECT_EQ(ours.checks[0].status, CheckStatus::Fail) << describe(ours);
}

TEST(ValidateSuite, HangingCallFailsItsCheckAtTheTimeout) {
    // The hanging check uses up its whole timeout, so two seconds are given here in place of the
    // default.
    const Host::ValidateReport report = validate("hangs", {"program-range", "query-pins"}, 2.0);
    const CheckResult* hung = find(report, "program-range");
    ASSERT_NE(hung, nullptr);
    EXPECT_EQ(hung->status, CheckStatus::Fail);
    // The detail must name the call that was running when the time ran out, with its argument.
    EXPECT_EQ(hung->detail, "did not finish within 2 s at: effSetProgram 3");
    // The suite goes on after it.
    const CheckResult* next = find(report, "query-pins");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->status, CheckStatus::Pass);
}

TEST(ValidateSuite, KnownFaultOfAPluginIsAnExpectedFailure) {
    // The variant names itself amsynth and shares one of amsynth's listed faults.
    const Host::ValidateReport report =
        validate("as_amsynth", {"parameter-access", "query-parameter-labels", "query-pins"});
    // The three checks stand for three outcomes: a listed fault that occurs, a listed fault that
    // does not, and a check with nothing listed.
    ASSERT_EQ(report.checks.size(), 3u) << describe(report);
    const CheckResult* known = find(report, "parameter-access");
    EXPECT_EQ(known->status, CheckStatus::ExpectedFail);
    EXPECT_NE(known->detail.find("do not check the index"), std::string::npos);
    // The detail carries the listed description and also what was observed in this run, so both
    // parts are looked for.
    EXPECT_NE(known->detail.find("[seen: "), std::string::npos);
    EXPECT_NE(known->detail.find(" at: setParameter -"), std::string::npos);
    // Listed for amsynth but not seen here: a pass, with a remark.
    const CheckResult* unseen = find(report, "query-parameter-labels");
    EXPECT_EQ(unseen->status, CheckStatus::Pass);
    EXPECT_NE(unseen->detail.find("a known fault of this plug-in, not seen this time"),
              std::string::npos);
    // Not listed: a plain pass.
    const CheckResult* plain = find(report, "query-pins");
    EXPECT_EQ(plain->status, CheckStatus::Pass);
    EXPECT_EQ(plain->detail.find("known fault"), std::string::npos);
    // An expected failure has its own line and counts as neither passed nor failed: the three
    // checks give one expected failure and two passes.
    EXPECT_EQ(report.closingLines(),
              "1 expected failure (known faults of amsynth)\n2 passed, 0 failed\n");
}

// A maker's known fault: the variant names DPF's vendor and has the fault of DPF's wrapper, every
// one of whose five out-of-range answers must reach the runner for the entry to explain them.
TEST(ValidateSuite, KnownFaultOfAMakerIsAnExpectedFailure) {
    const Host::ValidateReport report = validate("as_dpf", {"query-program-names", "query-pins"});
    ASSERT_EQ(report.checks.size(), 2u) << describe(report);
    EXPECT_EQ(report.vendor, "DISTRHO");
    const CheckResult* known = find(report, "query-program-names");
    EXPECT_EQ(known->status, CheckStatus::ExpectedFail) << describe(report);
    EXPECT_NE(known->detail.find("DPF 1.6's VST 2 wrapper"), std::string::npos);
    EXPECT_NE(known->detail.find("(and 2 more)]"), std::string::npos) << known->detail;
    EXPECT_EQ(find(report, "query-pins")->status, CheckStatus::Pass);
    // The same fault under another vendor is a failure.
    const Host::ValidateReport other = validate("program_names", {"query-program-names"});
    ASSERT_EQ(other.checks.size(), 1u);
    EXPECT_EQ(other.checks[0].status, CheckStatus::Fail) << describe(other);
    EXPECT_NE(other.checks[0].detail.find("index -1 answers 1 for a program that does not exist"),
              std::string::npos)
        << describe(other);
}

TEST(ValidateSuite, UnloadableModuleFailsTheLoadCheckOnly) {
    Host::ValidateOptions options;
    options.plugin = modulePath("no_such_variant");
    const Host::ValidateReport report = Host::runValidation(options);
    // No selection is made, yet the report holds a single entry: when loading fails, no other
    // check is reported.
    ASSERT_EQ(report.checks.size(), 1u);
    EXPECT_EQ(report.checks[0].name, "load");
    EXPECT_EQ(report.checks[0].status, CheckStatus::Fail);
    // Without expected failures the line for them is absent.
    EXPECT_EQ(report.closingLines(), "0 passed, 1 failed\n");
}

TEST(ValidateSuite, UnknownCheckNameIsAUsageError) {
    Host::ValidateOptions options;
    // The module is the clean one, so the check name is all that can be at fault.
    options.plugin = modulePath("clean");
    options.only = {"no-such-check"};
    // A wrong name is thrown to the caller instead of being entered in the report as a failed
    // check.
    EXPECT_THROW(Host::runValidation(options), Host::UsageError);
}

}  // namespace
