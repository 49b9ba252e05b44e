#include "host/validate/ValidateReport.h"

#include <algorithm>

#include "host/io/JsonWriter.h"
#include "host/core/PluginInfo.h"

namespace Host {

namespace {

const char* statusWord(CheckStatus status) {
    switch (status) {
    case CheckStatus::Pass:
        return "pass";
    case CheckStatus::Fail:
        return "fail";
    case CheckStatus::ExpectedFail:
        return "xfail";
    }
    return "fail";
}

} // namespace

int ValidateReport::count(CheckStatus status) const {
    return static_cast<int>(
        std::count_if(checks.begin(), checks.end(),
                      [status](const CheckResult& c) { return c.status == status; }));
}

std::string resultLine(const CheckResult& result) {
    switch (result.status) {
    case CheckStatus::Pass:
        return "PASS " + result.name + (result.detail.empty() ? "" : " (" + result.detail + ")");
    case CheckStatus::Fail:
        return "FAIL " + result.name + ": " + result.detail;
    case CheckStatus::ExpectedFail:
        return "XFAIL " + result.name + ": " + result.detail;
    }
    return {};
}

std::string ValidateReport::toText() const {
    std::string text;
    for (const CheckResult& check : checks)
        text += resultLine(check) + "\n";
    return text + closingLines();
}

std::string ValidateReport::closingLines() const {
    std::string text;
    const int expected = count(CheckStatus::ExpectedFail);
    if (expected > 0)
        text += std::to_string(expected) + " expected failure" + (expected == 1 ? "" : "s") +
                " (known faults of " + (effectName.empty() ? "the plug-in" : effectName) + ")\n";
    text += std::to_string(count(CheckStatus::Pass)) + " passed, " +
            std::to_string(count(CheckStatus::Fail)) + " failed\n";
    return text;
}

std::string ValidateReport::toJson() const {
    JsonWriter json;
    json.beginObject();
    json.key("plugin");
    json.value(plugin);
    json.key("effectName");
    json.value(effectName);
    json.key("uniqueId");
    json.value(static_cast<std::int64_t>(uniqueId));
    json.key("uniqueIdText");
    json.value(fourCharText(uniqueId));
    json.key("checks");
    json.beginArray();
    for (const CheckResult& check : checks) {
        json.beginObject();
        json.key("name");
        json.value(check.name);
        json.key("result");
        json.value(statusWord(check.status));
        json.key("detail");
        json.value(check.detail);
        json.endObject();
    }
    json.endArray();
    json.key("passed");
    json.value(count(CheckStatus::Pass));
    json.key("failed");
    json.value(count(CheckStatus::Fail));
    json.key("expectedFailures");
    json.value(count(CheckStatus::ExpectedFail));
    json.endObject();
    return json.str() + "\n";
}

} // namespace Host
