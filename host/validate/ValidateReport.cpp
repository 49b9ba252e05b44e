/*
 * Turns the list of check results into text or JSON. Both forms are worked out from checks on each
 * call and no totals are stored, so results may be added or changed at any time before. The text
 * is one resultLine per check followed by closingLines, and the JSON carries the same four counts.
 */
#include "host/validate/ValidateReport.h"

#include <algorithm>

#include "host/io/Json.h"
#include "host/core/PluginInfo.h"

namespace Host {

namespace {

// These words are values in the JSON output, so changing one affects whoever reads it. A status
// outside the enumeration comes out as "fail" rather than passing unnoticed.
const char* statusWord(CheckStatus status) {
    switch (status) {
    case CheckStatus::Pass:
        return "pass";
    case CheckStatus::Fail:
        return "fail";
    case CheckStatus::ExpectedFail:
        return "xfail";
    case CheckStatus::Skip:
        return "skip";
    }
    return "fail";
}

}  // namespace

int ValidateReport::count(CheckStatus status) const {
    return static_cast<int>(
        std::count_if(checks.begin(), checks.end(),
                      [status](const CheckResult& c) { return c.status == status; }));
}

std::string resultLine(const CheckResult& result) {
    switch (result.status) {
    case CheckStatus::Pass:
        // A pass shows its detail only when there is one, while the other results always print
        // theirs after the colon.
        return "PASS " + result.name + (result.detail.empty() ? "" : " (" + result.detail + ")");
    case CheckStatus::Fail:
        return "FAIL " + result.name + ": " + result.detail;
    case CheckStatus::ExpectedFail:
        return "XFAIL " + result.name + ": " + result.detail;
    case CheckStatus::Skip:
        return "SKIP " + result.name + ": " + result.detail;
    }
    return {};
}

std::string ValidateReport::toText() const {
    std::string text;
    for (const CheckResult& check : checks) {
        text += resultLine(check) + "\n";
    }
    return text + closingLines();
}

std::string ValidateReport::closingLines() const {
    std::string text;
    // Expected failures get their own line and are not part of "failed". One of them beside ten
    // passes and two skips gives "1 expected failure (known faults of ...)", then "10 passed, 0
    // failed, 2 skipped".
    const int expected = count(CheckStatus::ExpectedFail);
    if (expected > 0) {
        text += std::to_string(expected) + " expected failure" + (expected == 1 ? "" : "s") +
                " (known faults of " + (effectName.empty() ? "the plug-in" : effectName) + ")\n";
    }
    const int skipped = count(CheckStatus::Skip);
    text += std::to_string(count(CheckStatus::Pass)) + " passed, " +
            std::to_string(count(CheckStatus::Fail)) + " failed" +
            (skipped > 0 ? ", " + std::to_string(skipped) + " skipped" : "") + "\n";
    return text;
}

std::string ValidateReport::toJson() const {
    Json results = Json::array();
    for (const CheckResult& check : checks) {
        results.push_back({{"name", check.name},
                           {"result", statusWord(check.status)},
                           {"detail", jsonText(check.detail)}});
    }
    // uniqueId appears both as a number and as four-character text.
    return jsonDocument({{"plugin", jsonText(plugin)},
                         {"effectName", jsonText(effectName)},
                         {"vendor", jsonText(vendor)},
                         {"uniqueId", uniqueId},
                         {"uniqueIdText", jsonText(fourCharText(uniqueId))},
                         {"checks", results},
                         {"passed", count(CheckStatus::Pass)},
                         {"failed", count(CheckStatus::Fail)},
                         {"expectedFailures", count(CheckStatus::ExpectedFail)},
                         {"skipped", count(CheckStatus::Skip)}});
}

}  // namespace Host
