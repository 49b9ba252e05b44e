// The bundle's description as lilv reads it (ports, names, ranges, menus), and the pieces of
// the Turtle writer.
#include <gtest/gtest.h>

#include <lilv/lilv.h>
#include <lv2/midi/midi.h>

#include <cstdlib>
#include <set>
#include <string>

#include "Fixtures.h"
#include "model/Parameters.h"
#include "tools/lv2/Ttl.h"

namespace {

// Each test gets a fresh fixture that only borrows the world and the plugin: it has no teardown,
// so a test frees just the nodes and collections that it obtained itself.
class Lv2Ports : public ::testing::Test {
protected:
    LilvWorld* w = world().world();
    const LilvPlugin* plugin = vornaluxPlugin();
};

TEST_F(Lv2Ports, ParametersAreControlPortsWithNamesRangesAndDefaults) {
    ASSERT_NE(plugin, nullptr);
    // The count is asserted before any lookup because lilv writes one float per port of the plugin
    // into each array below. With more ports than kNumPorts it would write past their ends.
    ASSERT_EQ(lilv_plugin_get_num_ports(plugin), Lv2::kNumPorts);
    std::vector<float> mins(Lv2::kNumPorts), maxs(Lv2::kNumPorts), defaults(Lv2::kNumPorts);
    // lilv reports a missing minimum, maximum or default as NaN, which equals nothing, so a
    // parameter without a complete range fails the comparisons in the loop.
    lilv_plugin_get_port_ranges_float(plugin, mins.data(), maxs.data(), defaults.data());
    LilvNode* control = lilv_new_uri(w, LV2_CORE__ControlPort);
    LilvNode* input = lilv_new_uri(w, LV2_CORE__InputPort);
    std::set<std::string> symbols;
    for (int p = 0; p < kNumParams; ++p) {
        // The same p indexes the port and the parameter table, so parameter ports must come first
        // and in parameter order.
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, static_cast<uint32_t>(p));
        EXPECT_TRUE(lilv_port_is_a(plugin, port, control));
        EXPECT_TRUE(lilv_port_is_a(plugin, port, input));
        LilvNode* name = lilv_port_get_name(plugin, port);
        EXPECT_STREQ(lilv_node_as_string(name), paramInfo(p).name);
        lilv_node_free(name);
        // The symbol node stays owned by the port and must not be freed, unlike the name node
        // above, which is a new one for the caller.
        symbols.insert(lilv_node_as_string(lilv_port_get_symbol(plugin, port)));
        EXPECT_EQ(mins[static_cast<std::size_t>(p)], 0.0f);
        EXPECT_EQ(maxs[static_cast<std::size_t>(p)], 1.0f);
        EXPECT_EQ(defaults[static_cast<std::size_t>(p)], paramInfo(p).defaultValue) << p;
    }
    // A set drops duplicates, so two ports sharing a symbol would leave it smaller than
    // kNumParams.
    EXPECT_EQ(symbols.size(), static_cast<std::size_t>(kNumParams)) << "symbols are unique";
    lilv_node_free(control);
    lilv_node_free(input);
}

TEST_F(Lv2Ports, EnumeratedParametersOfferTheirEntriesAsMenus) {
    LilvNode* enumeration = lilv_new_uri(w, LV2_CORE__enumeration);
    for (int p = 0; p < kNumParams; ++p) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, static_cast<uint32_t>(p));
        EXPECT_EQ(lilv_port_has_property(plugin, port, enumeration), isEnumParam(p)) << p;
        LilvScalePoints* points = lilv_port_get_scale_points(plugin, port);
        if (!isEnumParam(p)) {
            EXPECT_EQ(points, nullptr) << p;
            // The expectation above does not end the test, so an unexpected collection is still
            // released here; lilv accepts null.
            lilv_scale_points_free(points);
            continue;
        }
        // Every entry but the separators, each at a value that selects that entry.
        const ChoiceList list = listOf(p);
        // Sets make the comparison independent of the order in which lilv returns the scale
        // points.
        std::set<std::string> expected, offered;
        for (int e = 0; e < listSize(list); ++e) {
            if (!isSeparator(list, e)) expected.insert(std::string(listEntry(list, e)));
        }
        ASSERT_NE(points, nullptr) << p;
        LILV_FOREACH(scale_points, i, points) {
            const LilvScalePoint* point = lilv_scale_points_get(points, i);
            const std::string label = lilv_node_as_string(lilv_scale_point_get_label(point));
            const float value = lilv_node_as_float(lilv_scale_point_get_value(point));
            // The value goes through the model's own decoder, so the test fixes no particular
            // number: any value will do that lands on the entry with the same label. The decoded
            // position counts separators too, as listEntry does.
            const DecodedChoice decoded = decodeChoice(list, value);
            EXPECT_EQ(listEntry(list, decoded.position), label) << p << " at " << value;
            offered.insert(label);
        }
        EXPECT_EQ(offered, expected) << p;
        lilv_scale_points_free(points);
    }
    lilv_node_free(enumeration);
}

TEST_F(Lv2Ports, AudioAndAtomPortsAndTheInstrumentClass) {
    LilvNode* audio = lilv_new_uri(w, LV2_CORE__AudioPort);
    LilvNode* output = lilv_new_uri(w, LV2_CORE__OutputPort);
    LilvNode* atom = lilv_new_uri(w, LV2_ATOM__AtomPort);
    LilvNode* midi = lilv_new_uri(w, LV2_MIDI__MidiEvent);
    for (uint32_t p : {Lv2::kLeftPort, Lv2::kRightPort}) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, p);
        EXPECT_TRUE(lilv_port_is_a(plugin, port, audio));
        EXPECT_TRUE(lilv_port_is_a(plugin, port, output));
    }
    const LilvPort* in = lilv_plugin_get_port_by_index(plugin, Lv2::kControlPort);
    EXPECT_TRUE(lilv_port_is_a(plugin, in, atom));
    // Being an atom port is not enough: the description must also declare MIDI events as
    // supported, or a host may not route notes to it.
    EXPECT_TRUE(lilv_port_supports_event(plugin, in, midi));
    const LilvPort* out = lilv_plugin_get_port_by_index(plugin, Lv2::kNotifyPort);
    EXPECT_TRUE(lilv_port_is_a(plugin, out, atom));
    EXPECT_TRUE(lilv_port_is_a(plugin, out, output));
    EXPECT_STREQ(lilv_node_as_uri(lilv_plugin_class_get_uri(lilv_plugin_get_class(plugin))),
                 LV2_CORE__InstrumentPlugin);
    for (LilvNode* n : {audio, output, atom, midi}) lilv_node_free(n);
}

// The comparison is exact, so enough digits must be written. Turtle reads a number with an
// exponent as a double and one without a point as an integer, so 1.0f needs its point and 1e-7f
// must be spelled out with its zeros.
TEST(Lv2Ttl, DecimalsReadBackAsTheSameFloat) {
    for (float v : {0.0f, 1.0f, 0.5f, 0.75f, 0.1f, 7.5f / 13, 0.5f / 13, 1e-7f, 0.0043f, 0.999999f,
                    123.25f}) {
        const std::string text = Lv2Ttl::decimal(v);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
        EXPECT_EQ(text.find('e'), std::string::npos) << text;
        EXPECT_NE(text.find('.'), std::string::npos) << text;
    }
}

TEST(Lv2Ttl, Base64OfKnownBytes) {
    struct Case {
        std::string bytes, encoded;
    };
    // The lengths cover both paddings and none: one leftover byte gives two signs, two give one.
    // The last case has an embedded zero, hence the explicit length 3. Its bits regroup as 63, 48,
    // 2, 0, which are the characters "/wCA".
    for (const Case& c :
         {Case{"", ""}, Case{"f", "Zg=="}, Case{"fo", "Zm8="}, Case{"foo", "Zm9v"},
          Case{"foobar", "Zm9vYmFy"}, Case{std::string("\xff\x00\x80", 3), "/wCA"}}) {
        const auto* b = reinterpret_cast<const unsigned char*>(c.bytes.data());
        EXPECT_EQ(Lv2Ttl::base64(std::span(b, c.bytes.size())), c.encoded);
    }
}

TEST(Lv2Ttl, SymbolsSlugsCommentsAndEscapes) {
    EXPECT_EQ(Lv2Ttl::portSymbol(0), "osc1_type");
    EXPECT_EQ(Lv2Ttl::portSymbol(5), "vol_eg_velocity_map_type");
    EXPECT_EQ(Lv2Ttl::portSymbol(51), "master_volume");
    // The directory and both extensions go, not just the last one.
    EXPECT_EQ(Lv2Ttl::slugOf("/x/00-warm-saw-bass.vxp.txt"), "00-warm-saw-bass");
    // The title up to the colon is dropped and the lines are joined with one space. Reading ends
    // at the first line that is no comment, so the next case yields an empty text.
    EXPECT_EQ(Lv2Ttl::commentOf("# Warm Saw Bass: Two saws\n# and a sub.\n\nName = \"x\"\n"),
              "Two saws and a sub.");
    EXPECT_EQ(Lv2Ttl::commentOf("Name = \"x\"\n# later\n"), "");
    EXPECT_EQ(Lv2Ttl::escaped("a\"b\\c\nd"), "a\\\"b\\\\c\\nd");
}

}  // namespace
