/*
 * Runs a sequence of checks on one plug-in and gathers their results in a report. Loading comes
 * first, because it yields the identity used to look up known faults, and the note response
 * second, because its judgements are handed to the checks after it. On POSIX systems a check
 * normally runs in a forked child, which streams its steps and then an encoded message through a
 * pipe; the parent decodes that, or builds a failure from a timeout, a signal or an early exit.
 * Elsewhere, or with inProcess set, the same check function runs directly and exceptions become
 * failures.
 */
#include "host/validate/ValidateRunner.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <sstream>

#include "host/core/HostError.h"
#include "host/core/Plugin.h"
#include "host/validate/ValidateChecks.h"
#include "host/validate/ValidateKnownFaults.h"
#include "host/validate/ValidateStep.h"

#ifndef _WIN32
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace Host {

namespace {

constexpr const char* kLoadCheck = "load";

// What a check tells the runner; the identity fields only from the load check, the judgements
// only from the note-response check.
struct Message {
    CheckOutcome outcome;
    std::string effectName;
    std::string vendor;
    std::int32_t uniqueId = 0;
    // Keeps its default values when no message could be decoded, for example after a crash.
    SoundJudgements judge;
};

#ifndef _WIN32
// A check's message as the child process of the isolated runner sends it (not on Windows).
std::string oneLine(std::string text) {
    // Line breaks become spaces because the message format counts lines: a name holding one would
    // shift the ID and the judgements down a line.
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return text;
}

// Has a letter for just the three states a check can report; ExpectedFail is sent as a failure,
// since the parent decides that state after decoding.
char statusLetter(CheckStatus status) {
    switch (status) {
    case CheckStatus::Fail:
    case CheckStatus::ExpectedFail:  // the runner's, never a check's
        return 'F';
    case CheckStatus::Skip:
        return 'S';
    case CheckStatus::Pass:
        break;
    }
    return 'P';
}

// Leaves status untouched and returns false for other text, the empty string included.
bool statusOfLetter(const std::string& letter, CheckStatus& status) {
    if (letter == "P" || letter == "F" || letter == "S") {
        status = letter == "P"   ? CheckStatus::Pass
                 : letter == "F" ? CheckStatus::Fail
                                 : CheckStatus::Skip;
        return true;
    }
    return false;
}

// Status, name, vendor, ID, judgements and detail, a line each, then one line per fault.
std::string encode(const Message& m) {
    // The order must match decode. A pass for a plug-in "Syn" of vendor "Maker" with ID 7, silent
    // on notes and with no sound after them, goes out as the lines P, Syn, Maker, 7, 10 and then
    // the detail.
    std::string text = std::string(1, statusLetter(m.outcome.status)) + "\n" +
                       oneLine(m.effectName) + "\n" + oneLine(m.vendor) + "\n" +
                       std::to_string(m.uniqueId) + "\n" + (m.judge.silenceOnNotes ? "1" : "0") +
                       (m.judge.soundAfterNotes ? "1" : "0") + "\n" + oneLine(m.outcome.detail);
    for (const std::string& fault : m.outcome.faults) {
        text += "\n" + oneLine(fault);
    }
    return text;
}

// Reads the lines in the order encode wrote them. False means that no usable result arrived: the
// status letter is missing or unknown, or the ID is not a number. Fields read before that point
// stay filled in.
bool decode(const std::string& text, Message& m) {
    std::istringstream in(text);
    std::string status, id, judge;
    if (!std::getline(in, status) || !statusOfLetter(status, m.outcome.status)) {
        return false;
    }
    std::getline(in, m.effectName);
    std::getline(in, m.vendor);
    std::getline(in, id);
    std::getline(in, judge);
    std::getline(in, m.outcome.detail);
    for (std::string fault; std::getline(in, fault);) {
        m.outcome.faults.push_back(fault);
    }
    // A failure carries at least one fault, so that findKnownFault has a text to look at; the
    // detail stands in when no fault lines came.
    if (m.outcome.failed() && m.outcome.faults.empty()) {
        m.outcome.faults.push_back(m.outcome.detail);
    }
    // Just an explicit 0 turns a judgement off: "01" gives false and true, while a line of another
    // length gives true for both.
    m.judge.silenceOnNotes = judge.size() != 2 || judge[0] != '0';
    m.judge.soundAfterNotes = judge.size() != 2 || judge[1] != '0';
    try {
        // An empty or non-numeric line makes stoll throw, which ends as a failed decode.
        m.uniqueId = static_cast<std::int32_t>(std::stoll(id));
    } catch (const std::exception&) {
        return false;
    }
    return true;
}
#endif

// Reaching the end is the pass: a plug-in that cannot be loaded shows by an exception, which
// runHere turns into a failure. The detail reads like "12 parameters, 4 programs, 0 in, 2 out".
Message loadCheck(const ValidateTarget& target) {
    Plugin plugin(target.path);
    Message m;
    m.effectName = guardedText(plugin, effGetEffectName);
    m.vendor = guardedText(plugin, effGetVendorString);
    m.uniqueId = plugin.effect().uniqueID;
    const AEffect& e = plugin.effect();
    m.outcome = CheckOutcome::pass(std::to_string(e.numParams) + " parameters, " +
                                   std::to_string(e.numPrograms) + " programs, " +
                                   std::to_string(e.numInputs) + " in, " +
                                   std::to_string(e.numOutputs) + " out");
    return m;
}

// Runs one check here, turning exceptions into failures named with the step they came from.
Message runHere(const std::function<Message(const ValidateTarget&)>& check,
                const ValidateTarget& target) {
    // With inProcess the checks share one process, so a step left by the previous check would
    // otherwise be blamed for this one's exception.
    resetStep();
    std::string what;
    try {
        return check(target);
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
        what = "an exception of unknown type";
    }
    Message m;
    // An exception "bad size" during step "open" becomes "open: bad size"; with no step marked,
    // the text stands alone.
    m.outcome = CheckOutcome::fail(lastStep().empty() ? what : lastStep() + ": " + what);
    return m;
}

#ifndef _WIN32
constexpr char kStepMark = '~';           // a line naming the step the check is at
constexpr const char* kResultMark = "=";  // the line after which the result follows

// Set after the fork, so the parent's copy stays -1.
int childPipe = -1;  // the child's end of the pipe, for the step sink

// One write may take just part of the text, so the loop goes on from where it stopped and retries
// after an interrupting signal. Another error drops the rest without notice; the parent then works
// with what it received.
void writeAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

// Steps are sent as they happen, so the last one is already in the pipe if the plug-in crashes or
// hangs. Flattening to one line keeps a step's text from forming a line that looks like the result
// mark.
void sendStep(const std::string& step) { writeAll(childPipe, kStepMark + oneLine(step) + "\n"); }

// Splits what a child wrote into its last step and its result (empty when it sent none).
void splitChildText(const std::string& text, std::string& step, std::string& result) {
    std::size_t at = 0;
    while (at < text.size()) {
        // A last line cut off before its newline still counts; find then gives npos, which is
        // clamped to the text's end.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string line = text.substr(at, end - at);
        // Splitting stops at the first result mark, so result lines are never taken for steps.
        // From "~open", "~render", "=", "P" the step is "render" and the result starts at "P".
        if (line == kResultMark) {
            result = text.substr(std::min(end + 1, text.size()));
            return;
        }
        if (!line.empty() && line[0] == kStepMark) {
            step = line.substr(1);
        }
        at = end + 1;
    }
}

std::string signalText(int signal) {
    const char* name = strsignal(signal);
    return "crashed: signal " + std::to_string(signal) +
           (name ? std::string(" (") + name + ")" : "");
}

// Runs one check in a child process and reads its message through a pipe.
Message runIsolated(const std::function<Message(const ValidateTarget&)>& check,
                    const ValidateTarget& target, double timeout) {
    int fds[2];
    if (pipe(fds) != 0) {
        throw HostError(std::string("cannot create a pipe: ") + std::strerror(errno));
    }
    // Text still buffered at the fork would exist in both processes and come out twice, as the
    // child flushes its streams too.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        throw HostError(std::string("cannot start a check process: ") + std::strerror(errno));
    }
    if (pid == 0) {
        // The child only writes and the parent only reads, so each closes the end it does not use.
        close(fds[0]);
        dup2(STDERR_FILENO, STDOUT_FILENO);  // the plug-in's chatter stays off the report
        childPipe = fds[1];
        setStepSink(sendStep);
        const Message m = runHere(check, target);
        setStepSink(nullptr);
        writeAll(fds[1], std::string(kResultMark) + "\n" + encode(m));
        close(fds[1]);
        std::fflush(nullptr);
        _exit(0);  // no destructors of the host's objects, no exit handlers of the plug-in
    }
    // While the parent held a write end itself, read would never report the end of the data once
    // the child is gone.
    close(fds[1]);

    std::string text;
    bool timedOut = false;
    // One deadline covers the whole check: each pass waits just for the time left, so a child that
    // keeps sending steps cannot extend it. The steady clock is unaffected by changes to the
    // system time.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int ready = poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char buffer[4096];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // Zero is the end of the data: no process holds the write end any more.
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (timedOut) {
        kill(pid, SIGKILL);
    }
    int status = 0;
    // Reaps the child, so no zombie is left, and fetches the status examined below; a wait broken
    // by a signal is repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    std::string step, result;
    splitChildText(text, step, result);
    const std::string at = step.empty() ? "" : " at: " + step;
    Message m;
    // The order of these cases matters. A timed-out child was killed here and would otherwise be
    // reported as crashed, and a child ended by a signal fails even if its complete result had
    // arrived.
    if (timedOut) {
        m.outcome =
            CheckOutcome::fail("did not finish within " + formatNumber(timeout) + " s" + at);
    } else if (WIFSIGNALED(status)) {
        m.outcome = CheckOutcome::fail(signalText(WTERMSIG(status)) + at);
    } else if (!decode(result, m)) {
        // A plug-in that calls exit(3) gives "exit status 3"; one that exits with 0 before the
        // result was sent gets the second text.
        m.outcome = CheckOutcome::fail(
            (WIFEXITED(status) && WEXITSTATUS(status) != 0
                 ? "the plug-in ended the process with exit status " +
                       std::to_string(WEXITSTATUS(status))
                 : std::string("the plug-in ended the process before the check finished")) +
            at);
    }
    return m;
}
#endif

Message run(const std::function<Message(const ValidateTarget&)>& check,
            const ValidateTarget& target, const ValidateOptions& options) {
#ifndef _WIN32
    if (!options.inProcess) {
        return runIsolated(check, target, options.timeout);
    }
#else
    (void)options;  // no child processes on Windows: every check runs here
#endif
    return runHere(check, target);
}

bool selected(const ValidateOptions& options, const std::string& name) {
    return options.only.empty() ||
           std::find(options.only.begin(), options.only.end(), name) != options.only.end();
}

}  // namespace

// The two fixed checks come first, in the order runValidation performs them. The same list decides
// which names are accepted in options.only.
std::vector<std::string> validateCheckNames() {
    std::vector<std::string> names{kLoadCheck, kNoteResponseCheck};
    for (const ValidateCheck& check : validateChecks()) {
        names.push_back(check.name);
    }
    return names;
}

ValidateReport runValidation(const ValidateOptions& options,
                             const std::function<void(const CheckResult&)>& onResult) {
    const std::vector<std::string> names = validateCheckNames();
    // Names are checked before the plug-in is touched, so a misspelt one throws instead of quietly
    // selecting nothing.
    for (const std::string& name : options.only) {
        if (std::find(names.begin(), names.end(), name) == names.end()) {
            throw UsageError("no check is named '" + name + "'");
        }
    }

    ValidateTarget target;
    target.path = options.plugin;
    target.quick = options.quick;
    ValidateReport report;
    report.plugin = options.plugin;
    // The callback gets a reference into report.checks, which a later push_back may move; it
    // should copy what it wants to keep.
    const auto record = [&](CheckResult result) {
        report.checks.push_back(std::move(result));
        if (onResult) {
            onResult(report.checks.back());
        }
    };

    // The plug-in must load before anything else is worth trying; its identity picks the
    // known faults.
    const Message loaded = run(loadCheck, target, options);
    report.effectName = loaded.effectName;
    report.vendor = loaded.vendor;
    report.uniqueId = loaded.uniqueId;
    const PluginIdentity identity{report.effectName, report.vendor, report.uniqueId};
    // A failed load is recorded even if "load" was not asked for, and ends the run with that
    // single result.
    if (loaded.outcome.failed()) {
        record({kLoadCheck, CheckStatus::Fail, loaded.outcome.detail});
        return report;
    }
    if (selected(options, kLoadCheck)) {
        record({kLoadCheck, CheckStatus::Pass, loaded.outcome.detail});
    }

    // How it answers notes decides which judgements of sound the other checks make, so this runs
    // even when the check itself is not asked for.
    target.instrument = findKnownInstrument(report.effectName, report.uniqueId);
    const auto probe = [](const ValidateTarget& t) {
        NoteResponse response = noteResponse(t);
        Message m;
        m.outcome = std::move(response.outcome);
        m.judge = response.judge;
        return m;
    };
    const Message response = run(probe, target, options);
    // Must be set before the loop below, whose checks receive this target.
    target.judge = response.judge;
    if (selected(options, kNoteResponseCheck)) {
        record({kNoteResponseCheck, response.outcome.status, response.outcome.detail});
    }

    for (const ValidateCheck& check : validateChecks()) {
        if (!selected(options, check.name)) {
            continue;
        }
        const auto body = [&check](const ValidateTarget& t) {
            Message m;
            m.outcome = check.run(t);
            return m;
        };
        const CheckOutcome outcome = run(body, target, options).outcome;
        CheckResult result{check.name, outcome.status, outcome.detail};
        // Looked up for passing checks as well, so that the report can mention a known fault that
        // did not show.
        const KnownFault* known = findKnownFault(identity, check.name, outcome.faults);
        if (outcome.failed()) {
            // A known fault turns the failure into ExpectedFail, which runValidate does not ask
            // for when it counts failures. The detail becomes the known reason followed by what
            // was seen, as in "reason [seen: detail]".
            result.status = known ? CheckStatus::ExpectedFail : CheckStatus::Fail;
            if (known) {
                result.detail = std::string(known->reason) + " [seen: " + outcome.detail + "]";
            }
        } else if (known && outcome.status == CheckStatus::Pass) {
            // A detail "4 programs" grows to "4 programs; a known fault of this plug-in, not seen
            // this time". A skipped check gets no such remark, since it shows nothing about the
            // fault.
            result.detail += std::string(result.detail.empty() ? "" : "; ") + "a known fault of " +
                             (known->ofMaker() ? "its maker's plug-ins" : "this plug-in") +
                             ", not seen this time";
        }
        record(std::move(result));
    }
    return report;
}

void runValidate(const ValidateOptions& options, std::ostream& out) {
    ValidateReport report;
    if (options.json) {
        report = runValidation(options);
        out << report.toJson();
    } else {
        report = runValidation(options, [&out](const CheckResult& result) {
            out << resultLine(result) << "\n";
            // Flushed per line, so each result is visible while the next check, which may take up
            // to the timeout, is running.
            out.flush();
        });
        out << report.closingLines();  // the result lines are out already
    }
    out.flush();
    const int failed = report.count(CheckStatus::Fail);
    // Thrown after the report is written and flushed, so the output is complete even when the
    // validation fails.
    if (failed > 0) {
        throw HostError("validation of " + options.plugin + " failed: " + std::to_string(failed) +
                        " of " + std::to_string(report.checks.size()) + " checks");
    }
}

}  // namespace Host
