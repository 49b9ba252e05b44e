// docs/manual.md holds exactly the tables that vornalux-manual prints from the code, and the
// tool refuses a manual whose markers are broken.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "tools/manual/ManualTables.h"

namespace {

// Reads the committed manual as raw bytes and checks it against the tables generated from the
// code. refreshManual rewrites the parts between markers in a whole manual, while manualSection
// gives one part by name; both report problems through an error string. An up-to-date manual is
// one that a refresh leaves unchanged, and the marker tests damage a small valid manual in one way
// at a time.
std::string committedManual() {
    std::ifstream in(VORNALUX_MANUAL_PATH, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int countOf(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++n;
    }
    return n;
}

}  // namespace

TEST(Manual, GeneratedTablesMatchTheCode) {
    const std::string manual = committedManual();
    // An unreadable file also arrives as an empty string, so the path is shown.
    ASSERT_FALSE(manual.empty()) << VORNALUX_MANUAL_PATH;
    std::string refreshed;
    std::string error;
    ASSERT_TRUE(refreshManual(manual, VORNALUX_FACTORY_DIR, refreshed, error)) << error;
    EXPECT_EQ(refreshed, manual)
        << "docs/manual.md is out of date: run vornalux-manual --write docs/manual.md "
           "resources/factory";
}

TEST(Manual, TablesCoverEveryParameterAndProgram) {
    std::string error;
    const std::string parameters = manualSection("parameters", VORNALUX_FACTORY_DIR, error);
    // A row counts only with a line break before it and a space after its bar, so a line at the
    // very start of the section is left out.
    EXPECT_EQ(countOf(parameters, "\n| "), 52);  // rows below the header
    // Numbering starts at 0, so 51 is the last of the 52 parameters.
    EXPECT_NE(parameters.find("| 51 | \"Master Volume\" | 095 |"), std::string::npos);
    const std::string bank = manualSection("bank", VORNALUX_FACTORY_DIR, error);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(countOf(bank, "\n| "), 32);
    EXPECT_NE(bank.find("| 18 | Music Box | Bells | C4-C8 |"), std::string::npos);
    // The units come from the engine's arithmetic: the ends of a few ranges.
    const std::string units = manualSection("units", VORNALUX_FACTORY_DIR, error);
    EXPECT_NE(units.find("| OSCn Pitch (transposition) | -36 st |"), std::string::npos);
    EXPECT_NE(units.find("| 15.4 kHz |"), std::string::npos);
    EXPECT_NE(units.find("| 8.00 s |"), std::string::npos);
    manualSection("no such part", VORNALUX_FACTORY_DIR, error);
    EXPECT_FALSE(error.empty());
}

TEST(Manual, BrokenMarkersAreRefused) {
    // The first part alone has a body, which shows that a refresh replaces what stands between the
    // markers.
    const std::string good = "<!-- generated: parameters -->\nOLD TABLE\n"
                             "<!-- end generated: parameters -->\n"
                             "<!-- generated: lists -->\n<!-- end generated: lists -->\n"
                             "<!-- generated: units -->\n<!-- end generated: units -->\n"
                             "<!-- generated: bank -->\n<!-- end generated: bank -->\n";
    std::string refreshed;
    std::string error;
    // The undamaged manual must pass first; otherwise the refusals below would prove nothing about
    // the damage.
    ASSERT_TRUE(refreshManual(good, VORNALUX_FACTORY_DIR, refreshed, error)) << error;
    EXPECT_EQ(refreshed.find("OLD TABLE"), std::string::npos);
    // The end marker of the units part is 29 characters long, and it is cut from a copy so that
    // the valid text stays whole.
    const std::string cases[] = {
        "",                                               // no markers at all
        good.substr(good.find("<!-- generated: lists")),  // a part missing
        good + "<!-- generated: bank -->\n",              // a part twice
        std::string(good).replace(good.find("<!-- end generated: units -->"), 29, ""),  // no end
    };
    for (const std::string& manual : cases) {
        // Without this, the message of the previous case could satisfy the check for a message
        // below.
        error.clear();
        EXPECT_FALSE(refreshManual(manual, VORNALUX_FACTORY_DIR, refreshed, error)) << manual;
        EXPECT_FALSE(error.empty());
    }
}
