// The validation report: result lines, the closing lines and their counts.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/validate/ValidateReport.h"

namespace {

using Host::CheckResult;
using Host::CheckStatus;
using Host::ValidateReport;

// getline drops the line breaks and yields no empty last line for a text that ends in one, so the
// size of the result is the number of lines printed.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// A pass shows its detail in parentheses, or nothing at all when the detail is empty; the other
// statuses put it after a colon.
TEST(ValidateReport, ResultLinesNameStatusAndDetail) {
    const struct {
        CheckResult result;
        const char* line;
    } cases[] = {
        {{"load", CheckStatus::Pass, ""}, "PASS load"},
        {{"query-pins", CheckStatus::Pass, "2 pins described"},
         "PASS query-pins (2 pins described)"},
        {{"block-size-7", CheckStatus::Fail, "output 0 frame 3 is nan"},
         "FAIL block-size-7: output 0 frame 3 is nan"},
        {{"program-range", CheckStatus::ExpectedFail, "no range check"},
         "XFAIL program-range: no range check"},
        {{"note-response", CheckStatus::Skip, "no note sounded"},
         "SKIP note-response: no note sounded"},
    };
    for (const auto& c : cases) EXPECT_EQ(Host::resultLine(c.result), c.line);
}

// Expected failures get a line of their own, so the passed and failed counts leave them out: of
// five results, 2 pass, 1 fails and 2 are expected.
TEST(ValidateReport, ExpectedFailuresStayOutOfTheClosingLine) {
    ValidateReport report;
    report.effectName = "amsynth";
    report.checks = {{"a", CheckStatus::Pass, ""},
                     {"b", CheckStatus::ExpectedFail, "known"},
                     {"c", CheckStatus::Fail, "broken"},
                     {"d", CheckStatus::ExpectedFail, "known"},
                     {"e", CheckStatus::Pass, ""}};
    const std::vector<std::string> text = lines(report.toText());
    // Five result lines and two closing lines. The assertion guards the indexing of text[5] and
    // text[6].
    ASSERT_EQ(text.size(), 7u);
    EXPECT_EQ(text[5], "2 expected failures (known faults of amsynth)");
    EXPECT_EQ(text[6], "2 passed, 1 failed");
    // The results keep the order in which they were added, and closingLines() is the exact tail of
    // the text.
    EXPECT_EQ(report.toText(), "PASS a\nXFAIL b: known\nFAIL c: broken\nXFAIL d: known\nPASS e\n" +
                                   report.closingLines());
}

TEST(ValidateReport, WithoutExpectedFailuresOnlyTheCount) {
    ValidateReport report;
    report.checks = {{"a", CheckStatus::Pass, ""}, {"b", CheckStatus::Pass, ""}};
    // The line about expected failures is left out when there are none, and so is the skipped
    // count.
    EXPECT_EQ(report.closingLines(), "2 passed, 0 failed\n");
    report.checks.push_back({"c", CheckStatus::ExpectedFail, "known"});
    // One expected failure takes the singular, and with effectName left empty the line speaks of
    // "the plug-in" instead of a name.
    EXPECT_EQ(report.closingLines(),
              "1 expected failure (known faults of the plug-in)\n2 passed, 0 failed\n");
}

TEST(ValidateReport, SkippedChecksAreCountedAfterTheClosingCounts) {
    ValidateReport report;
    report.checks = {{"a", CheckStatus::Pass, ""},
                     {"b", CheckStatus::Skip, "not judged"},
                     {"c", CheckStatus::Fail, "broken"}};
    // A skipped check counts neither as passed nor as failed; its number is appended to the same
    // line.
    EXPECT_EQ(report.closingLines(), "1 passed, 1 failed, 1 skipped\n");
    EXPECT_EQ(report.count(CheckStatus::Skip), 1);
}

TEST(ValidateReport, JsonCarriesEveryResultAndTheCounts) {
    ValidateReport report;
    report.plugin = "/x/y.so";
    // The quotes in the name check the escaping: each must come out with a backslash before it, or
    // the JSON string would end early.
    report.effectName = "Name \"quoted\"";
    report.vendor = "Maker";
    // The ID is turned into text from its highest byte down: 0x57 is W, 0x6D is m, 0x74 is t and
    // 0x72 is r.
    report.uniqueId = 0x576D7472;  // 'Wmtr'
    report.checks = {{"a", CheckStatus::Pass, ""},
                     {"b", CheckStatus::Fail, "why"},
                     {"c", CheckStatus::ExpectedFail, "known"},
                     {"d", CheckStatus::Skip, "not judged"}};
    const std::string json = report.toJson();
    // Each fragment is searched for on its own, so the order of the keys is free, but the single
    // space after each colon is part of what is expected. One result of each status makes all four
    // counts 1.
    for (const char* part :
         {"\"plugin\": \"/x/y.so\"", "\"effectName\": \"Name \\\"quoted\\\"\"",
          "\"vendor\": \"Maker\"", "\"uniqueIdText\": \"Wmtr\"", "\"result\": \"pass\"",
          "\"result\": \"fail\"", "\"result\": \"xfail\"", "\"result\": \"skip\"",
          "\"detail\": \"why\"", "\"passed\": 1", "\"failed\": 1", "\"expectedFailures\": 1",
          "\"skipped\": 1"}) {
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
    }
}

}  // namespace
