// The results of a validation run: one line per check, a count, and the same as JSON.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Host {

enum class CheckStatus {
    Pass,
    Fail,
    ExpectedFail,  // failed, and the plug-in is known to fail this check
    Skip,          // not judged, for a reason the detail gives
};

struct CheckResult {
    std::string name;
    CheckStatus status = CheckStatus::Pass;
    std::string detail;  // why it failed, or a remark on how it passed
};

struct ValidateReport {
    std::string plugin;      // the module's path
    std::string effectName;  // as the plug-in names itself (empty when it did not load)
    std::string vendor;      // as effGetVendorString answers
    std::int32_t uniqueId = 0;
    std::vector<CheckResult> checks;

    int count(CheckStatus status) const;
    // "PASS name", "FAIL name: reason", "XFAIL name: reason", "SKIP name: reason"; the expected
    // failures counted on their own line, then the closing line "N passed, M failed" (with
    // ", K skipped" after it when a check was skipped).
    std::string toText() const;
    // The lines after the results: expected failures (when any) and the closing count.
    std::string closingLines() const;
    std::string toJson() const;
};

// One result line as toText() writes it (no newline).
std::string resultLine(const CheckResult& result);

}  // namespace Host
