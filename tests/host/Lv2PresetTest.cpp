#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/io/Base64.h"
#include "host/io/Lv2Preset.h"
#include "host/io/VornaluxProgram.h"

using Host::lv2BundleManifest;
using Host::lv2PresetFileName;
using Host::lv2PresetTurtle;
using Host::turtleLiteralBody;

TEST(Lv2Preset, FileNamesKeepLettersAndDigits) {
    EXPECT_EQ(lv2PresetFileName("Fretless Bass"), "Fretless_Bass.ttl");
    EXPECT_EQ(lv2PresetFileName("Sci-Fi Bleeps"), "Sci-Fi_Bleeps.ttl");
    EXPECT_EQ(lv2PresetFileName("  Pad / \"Glass\" 2 "), "Pad_Glass_2.ttl");
    EXPECT_EQ(lv2PresetFileName("../etc"), "etc.ttl");
    EXPECT_EQ(lv2PresetFileName("Caf\xC3\xA9"), "Caf.ttl");
    EXPECT_EQ(lv2PresetFileName(""), "preset.ttl");
    EXPECT_EQ(lv2PresetFileName("***"), "preset.ttl");
}

TEST(Lv2Preset, LabelsAreEscapedUtf8) {
    EXPECT_EQ(turtleLiteralBody("Warm Saw Bass"), "Warm Saw Bass");
    EXPECT_EQ(turtleLiteralBody("say \"hi\" \\ now"), "say \\\"hi\\\" \\\\ now");
    EXPECT_EQ(turtleLiteralBody("a\nb\tc\x01"), "a\\nb\\tc\\u0001");
    EXPECT_EQ(turtleLiteralBody("Caf\xC3\xA9"), "Caf\xC3\xA9");    // UTF-8 stays
    EXPECT_EQ(turtleLiteralBody("Caf\xE9"), "Caf\xC3\xA9");        // Latin-1 becomes UTF-8
    EXPECT_EQ(turtleLiteralBody("\xC0\xAF"), "\xC3\x80\xC2\xAF");  // an overlong form is no UTF-8
}

namespace {

// A program chunk of the current layout, parameter p at `value(p)`.
std::vector<std::uint8_t> programChunk(float (*value)(int)) {
    std::vector<std::uint8_t> chunk(Host::VornaluxProgram::kChunkSize);
    std::memcpy(chunk.data(), "b300Fretless", 12);
    for (int p = 0; p < Host::VornaluxProgram::kNumParams; ++p) {
        const float v = value(p);
        std::memcpy(chunk.data() + 28 + 4 * static_cast<std::size_t>(p), &v, 4);
    }
    return chunk;
}

}  // namespace

TEST(Lv2Preset, APresetFileIsItselfAPresetWithTheChunkAsItsState) {
    const std::vector<std::uint8_t> chunk =
        programChunk([](int p) { return 0.25f * static_cast<float>(p); });
    const std::string text = lv2PresetTurtle("Fretless \"Bass\"", chunk);
    EXPECT_NE(text.find("@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"),
              std::string::npos);
    EXPECT_NE(text.find("@prefix xsd: <http://www.w3.org/2001/XMLSchema#> .\n"), std::string::npos);
    EXPECT_NE(text.find("\n<>\n    a pset:Preset ;\n"
                        "    lv2:appliesTo <urn:quendrel:vornalux> ;\n"
                        "    rdfs:label \"Fretless \\\"Bass\\\"\" ;\n"
                        "    lv2:port [ lv2:symbol \"osc1_type\" ; pset:value 0.0 ] ;\n"
                        "    lv2:port [ lv2:symbol \"osc2_type\" ; pset:value 0.25 ] ;\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("    lv2:port [ lv2:symbol \"master_volume\" ; pset:value 12.75 ] ;\n"
                        "    state:state [\n"
                        "        <urn:quendrel:vornalux#program> \"" +
                        Host::base64Encode(chunk) +
                        "\"^^xsd:base64Binary\n"
                        "    ] .\n"),
              std::string::npos)
        << text;
}

TEST(Lv2Preset, PortValuesReadBackAsTheSameFloats) {
    const std::vector<std::uint8_t> chunk =
        programChunk([](int p) { return 1.0f / static_cast<float>(p + 3); });
    const std::string text = lv2PresetTurtle("x", chunk);
    for (int p = 0; p < Host::VornaluxProgram::kNumParams; ++p) {
        const std::string port = "lv2:symbol \"" +
                                 std::string(Host::VornaluxProgram::portSymbol(p)) +
                                 "\" ; pset:value ";
        const std::size_t at = text.find(port);
        ASSERT_NE(at, std::string::npos) << p;
        EXPECT_EQ(std::strtof(text.c_str() + at + port.size(), nullptr),
                  1.0f / static_cast<float>(p + 3))
            << p;
    }
}

TEST(Lv2Preset, AnOlderProgramPlaysItsMasterVolumeAtOne) {
    std::vector<std::uint8_t> chunk = programChunk([](int) { return 0.5f; });
    std::memcpy(chunk.data(), "b200", 4);
    chunk.resize(Host::VornaluxProgram::kOldChunkSize);
    const auto values = Host::VornaluxProgram::parameters(chunk);
    EXPECT_EQ(values[50], 0.5f);
    EXPECT_EQ(values[51], 1.0f);
    EXPECT_NE(lv2PresetTurtle("x", chunk).find("\"master_volume\" ; pset:value 1.0 ]"),
              std::string::npos);
}

TEST(Lv2Preset, TheManifestNamesThePresetFile) {
    const std::string text = lv2BundleManifest("Fretless_Bass.ttl", "Fretless Bass");
    EXPECT_NE(text.find("\n<Fretless_Bass.ttl>\n    a pset:Preset ;\n"
                        "    lv2:appliesTo <urn:quendrel:vornalux> ;\n"
                        "    rdfs:label \"Fretless Bass\" ;\n"
                        "    rdfs:seeAlso <Fretless_Bass.ttl> .\n"),
              std::string::npos)
        << text;
}
