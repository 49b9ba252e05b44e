// Reading the program property out of Turtle as lilv, Ardour and the bundle's presets write it.
#include <gtest/gtest.h>

#include <string>

#include "host/io/Lv2Preset.h"
#include "host/io/TurtleState.h"

using Host::readTurtleStates;
using Host::TurtleError;
using Host::TurtleStates;

namespace {

// The expanded form of xsd:base64Binary: the reader reports datatypes as full IRIs, not as the
// prefixed names in the text.
constexpr const char* kBase64 = "http://www.w3.org/2001/XMLSchema#base64Binary";

const std::string kPrefixes = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                              "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                              "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                              "@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n";

// Gives the reader's error text. The fallback contains no "line ", so a test that searches for a
// line number fails when the text is wrongly accepted. Other exception types pass through and fail
// the test by themselves.
std::string messageOf(const std::string& text) {
    try {
        readTurtleStates(text, "/sessions/s/state.ttl");
    } catch (const TurtleError& error) {
        return error.what();
    }
    return "(accepted)";
}

}  // namespace

TEST(TurtleState, ReadsAStateAsLilvSavesIt) {
    // The form of Ardour's plugins/N/stateM/state.ttl: the file is the state, tabs, and the
    // chunk as a long literal in lines.
    const std::string text = kPrefixes +
                             "\n<>\n\ta pset:Preset ;\n\tlv2:appliesTo <urn:quendrel:vornalux> ;\n"
                             "\tstate:state [\n\t\t<urn:quendrel:vornalux#program> "
                             "\"\"\"YjMw\nMA==\"\"\"^^xsd:base64Binary\n\t] .\n";
    const TurtleStates states = readTurtleStates(text, "/sessions/s/state.ttl");
    ASSERT_EQ(states.programs.size(), 1u);
    const Host::StateProgram& p = states.programs[0];
    EXPECT_EQ(p.preset, "file:///sessions/s/state.ttl");
    EXPECT_EQ(p.label, "");
    EXPECT_EQ(p.plugin, "urn:quendrel:vornalux");
    EXPECT_TRUE(p.literal);
    EXPECT_EQ(p.datatype, kBase64);
    // The line break inside the long literal is still there: the reader hands over the text of the
    // literal, and whoever decodes it has to cope with white space.
    EXPECT_EQ(p.value, "YjMw\nMA==");
    EXPECT_EQ(states.plugins, std::vector<std::string>{"urn:quendrel:vornalux"});
}

TEST(TurtleState, ReadsBackWhatTheWriterWrites) {
    const std::vector<std::uint8_t> chunk = {'b', '3', '0', '0', 1, 2, 3};
    // The label goes in with é as the single byte E9 and must come back as the UTF-8 pair C3 A9,
    // with its quotation marks intact after escaping and parsing. The path has a space, which has
    // to appear as %20 in the preset's IRI.
    const TurtleStates states =
        readTurtleStates(Host::lv2PresetTurtle("Caf\xE9 \"Noir\"", chunk), "/tmp/x y/p.ttl");
    ASSERT_EQ(states.programs.size(), 1u);
    EXPECT_EQ(states.programs[0].preset, "file:///tmp/x%20y/p.ttl");
    EXPECT_EQ(states.programs[0].label, "Caf\xC3\xA9 \"Noir\"");
    EXPECT_EQ(states.programs[0].plugin, "urn:quendrel:vornalux");
    EXPECT_EQ(states.programs[0].datatype, kBase64);
    // Seven chunk bytes make twelve Base64 characters, the last two being padding.
    EXPECT_EQ(states.programs[0].value, "YjMwMAECAw==");
}

TEST(TurtleState, NamesEachPresetOfAFileThatHoldsSeveral) {
    const std::string text =
        kPrefixes +
        "@base <file:///bundles/vornalux.lv2/> .\n"
        "<urn:quendrel:vornalux:preset:00-a> a pset:Preset ;\n"
        "    lv2:appliesTo <urn:quendrel:vornalux> ; rdfs:label \"A\" ;\n"
        "    state:state [ <urn:quendrel:vornalux#program> \"QQ==\"^^xsd:base64Binary ] .\n"
        "<b.ttl> lv2:appliesTo <urn:quendrel:vornalux> ; rdfs:label \"B\" ;\n"
        "    state:state _:s .\n"
        "_:s <urn:quendrel:vornalux#program> \"Qg==\"^^xsd:base64Binary .\n";
    // The two presets differ on purpose. The first has an absolute IRI and its state in brackets;
    // the second has a relative IRI and a labelled blank node whose contents come after the
    // reference to it, so the program can't be found by looking only inside the preset's own
    // statement. Results are expected in the order of the file.
    const TurtleStates states = readTurtleStates(text, "/elsewhere/presets.ttl");
    ASSERT_EQ(states.programs.size(), 2u);
    EXPECT_EQ(states.programs[0].preset, "urn:quendrel:vornalux:preset:00-a");
    EXPECT_EQ(states.programs[0].label, "A");
    EXPECT_EQ(states.programs[0].value, "QQ==");
    EXPECT_EQ(states.programs[1].preset, "file:///bundles/vornalux.lv2/b.ttl");  // @base holds
    EXPECT_EQ(states.programs[1].label, "B");
    EXPECT_EQ(states.programs[1].value, "Qg==");
}

TEST(TurtleState, KeepsWhatAProgramThatIsNoChunkLooksLike) {
    const std::string text = kPrefixes +
                             "<p> lv2:appliesTo <urn:quendrel:vornalux> ; state:state [\n"
                             "    <urn:quendrel:vornalux#program> <urn:not:a:literal> ] .\n"
                             "<q> state:state [ <urn:quendrel:vornalux#program> \"text\" ] .\n"
                             "<r> <urn:quendrel:vornalux#program> \"1\"^^<urn:x:type> .\n";
    const TurtleStates states = readTurtleStates(text, "/d/f.ttl");
    // None of the three is dropped, although not one is a Base64 literal. The caller sees what was
    // there through the literal flag and the datatype, and can say what is wrong with it.
    ASSERT_EQ(states.programs.size(), 3u);
    EXPECT_FALSE(states.programs[0].literal);
    EXPECT_TRUE(states.programs[1].literal);
    EXPECT_EQ(states.programs[1].datatype, "");
    // <q> has no lv2:appliesTo, so its plug-in stays empty; that alone doesn't keep its program
    // out of the list.
    EXPECT_EQ(states.programs[1].plugin, "");
    EXPECT_EQ(states.programs[2].preset, "file:///d/r");  // no state:state: the subject itself
    EXPECT_EQ(states.programs[2].datatype, "urn:x:type");
}

TEST(TurtleState, ListsOtherPlugInsAndNoProgram) {
    const std::string text =
        kPrefixes +
        "<> a pset:Preset ; lv2:appliesTo <http://example.org/other> ;\n"
        "    state:state [ <http://example.org/other#blob> \"QQ==\"^^xsd:base64Binary ] .\n";
    const TurtleStates states = readTurtleStates(text, "/d/f.ttl");
    // The state holds another plug-in's property, so there is no program to list. The plug-in is
    // still reported, which lets a caller tell a preset for something else from a file without
    // presets.
    EXPECT_TRUE(states.programs.empty());
    EXPECT_EQ(states.plugins, std::vector<std::string>{"http://example.org/other"});
}

TEST(TurtleState, RefusesTextThatIsNotTurtleNamingWhere) {
    EXPECT_NE(messageOf(kPrefixes + "<> a pset:Preset ;\n    lv2:appliesTo <urn:quendrel:vornalux>")
                  .find("line 7"),
              std::string::npos);
    // This text goes in without kPrefixes, so no prefix is known at all. The message is compared
    // whole, since it names the prefixed name and not a line.
    EXPECT_EQ(messageOf("<> nope:appliesTo <urn:x> ."),
              "the prefix of nope:appliesTo is not defined");
    EXPECT_NE(messageOf("<> <urn:p> \"unterminated .\n").find("line "), std::string::npos);
    EXPECT_NE(messageOf("\x89PNG\r\n").find("line 1"), std::string::npos);
}
