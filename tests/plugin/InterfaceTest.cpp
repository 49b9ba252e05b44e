// The plug-in as a host sees it through the binary interface: identity, flags, pins, capabilities,
// parameter texts, programs and refusals of bad requests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "PluginHost.h"
#include "plugin/Vornalux.h"

namespace {

// The host callback answers the given number when asked for its version during creation. An answer
// of 0 yields no instance, an answer of 2400 yields one. That instance has no PluginHost to own
// it, so the test sends effClose itself, and the assertion before it keeps a null pointer from
// being dereferenced.
TEST(Entry, RefusesHostsThatDoNotSpeakVst2) {
    EXPECT_EQ(createWithVersion(0), nullptr);
    AEffect* effect = createWithVersion(2400);
    ASSERT_NE(effect, nullptr);
    effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
}

TEST(Identity, RecordAndAnswers) {
    PluginHost host;
    AEffect* e = host.effect();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->magic, kEffectMagic);
    EXPECT_EQ(e->numPrograms, 32);
    EXPECT_EQ(e->numParams, 52);
    EXPECT_EQ(e->numInputs, 0);
    EXPECT_EQ(e->numOutputs, 2);
    EXPECT_EQ(e->uniqueID, 0x576d7472);  // 'W' 'm' 't' 'r'
    // Comparing the masked flags with the mask itself demands that the three bits be set together;
    // a plain non-zero test would pass with one of them.
    EXPECT_EQ(e->flags & (effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth),
              effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth);
    EXPECT_EQ(e->flags & (effFlagsHasClip | effFlagsHasVu), 0);
    EXPECT_EQ(e->flags & effFlagsHasEditor, effFlagsHasEditor);
    EXPECT_EQ(e->ioRatio, 1.0f);
    EXPECT_EQ(host.text(effGetEffectName), "Vornalux");
    EXPECT_EQ(host.text(effGetVendorString), "Quendrel");
    EXPECT_EQ(host.text(effGetProductString), "Vornalux 1.0");
    EXPECT_EQ(host.dispatch(effGetVendorVersion), 808465250);
    EXPECT_EQ(host.dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(host.dispatch(effGetVstVersion), 2300);
    EXPECT_EQ(host.dispatch(effGetTailSize), 0);
    EXPECT_EQ(host.dispatch(12345), 0);  // unknown opcode
}

TEST(Identity, CanDoAnswers) {
    PluginHost host;
    // By the VST2 convention 1 means yes, -1 means no and 0 means not known. The last row begins
    // with the text of the first, so a prefix comparison in the plug-in would answer 1 where 0 is
    // expected.
    const struct {
        const char* text;
        VstIntPtr answer;
    } cases[] = {{"receiveVstEvents", 1}, {"receiveVstMidiEvent", 1}, {"midiProgramNames", -1},
                 {"sendVstMidiEvent", 0}, {"sendVstEvents", 0},       {"", 0},
                 {"receiveVstEventsX", 0}};
    for (const auto& c : cases) {
        char text[64];
        // dispatch takes a non-const pointer, so each literal is copied into a writable buffer
        // first. The longest text has 19 characters and fits in the 64 bytes.
        std::snprintf(text, sizeof text, "%s", c.text);
        EXPECT_EQ(host.dispatch(effCanDo, 0, 0, text), c.answer) << c.text;
    }
    EXPECT_EQ(host.dispatch(effCanDo, 0, 0, nullptr), 0);
}

TEST(Identity, OutputPins) {
    PluginHost host;
    for (int pin : {0, 1}) {
        VstPinProperties properties;
        // A fill of 0x5a makes untouched bytes recognisable; a zeroed structure could not tell a
        // field left alone from one written as zero.
        std::memset(&properties, 0x5a, sizeof properties);
        ASSERT_EQ(host.dispatch(effGetOutputProperties, pin, 0, &properties), 1);
        EXPECT_STREQ(properties.label, pin == 0 ? "Vornalux 1" : "Vornalux 2");
        EXPECT_EQ(properties.flags, kVstPinIsActive | kVstPinIsStereo);
        // Only the label and the flags are written.
        EXPECT_EQ(static_cast<unsigned char>(properties.shortLabel[0]), 0x5a);
    }
    VstPinProperties properties{};
    for (int pin : {2, -1, 1 << 30}) {
        EXPECT_EQ(host.dispatch(effGetOutputProperties, pin, 0, &properties), 0) << pin;
    }
    // The instance has no inputs, so even input pin 0 is refused although the pointer is good.
    EXPECT_EQ(host.dispatch(effGetInputProperties, 0, 0, &properties), 0);
    EXPECT_EQ(host.dispatch(effGetOutputProperties, 0, 0, nullptr), 0);
}

TEST(Host, ResumeAsksForMidiAndAutomationReachesTheHost) {
    PluginHost host;
    // Calls made during construction are recorded too, so the list is emptied before each step to
    // leave what that step asked for.
    host.calls.clear();
    host.dispatch(effMainsChanged, 0, 1);
    ASSERT_FALSE(host.calls.empty());
    EXPECT_EQ(host.calls.back().opcode, audioMasterWantMidi);
    EXPECT_EQ(host.calls.back().value, 1);
    host.calls.clear();
    host.dispatch(effMainsChanged, 0, 0);  // suspend asks nothing
    EXPECT_TRUE(host.calls.empty());
}

// The position in this table is the parameter number used by the interface, so an entry moved or
// inserted shifts its neighbours. Numbers 0 to 15 are choices labelled [type], 16 to 51 are
// continuous and labelled [value]. Later tests use bare numbers: 3 is Filter1 Type, 20 is OSC2
// Pan, 33 is Vol-EG Hold and 51 is Master Volume. Upper and lower case count, since the comparison
// is exact.
const char* const kNames[52] = {"Osc1 Type",
                                "Osc2 Type",
                                "Osc3 Type",
                                "Filter1 Type",
                                "Filter2 Type",
                                "Vol-EG Velocity-Map-Type",
                                "EG1 Velocity-Map-Type",
                                "EG2 Velocity-Map-Type",
                                "LFO1 Type",
                                "LFO2 Type",
                                "LFO1 Velocity-Map-Type",
                                "LFO2 Velocity-Map-Type",
                                "Master-LFO1 Type",
                                "Master-LFO2 Type",
                                "Visible Wavetable",
                                "Interpolation Type",
                                "OSC1 Volume",
                                "OSC2 Volume",
                                "OSC3 Volume",
                                "OSC1 Pan",
                                "OSC2 Pan",
                                "OSC3 Pan",
                                "OSC1 Pitch",
                                "OSC2 Pitch",
                                "OSC3 Pitch",
                                "OSC1 Detune",
                                "OSC2 Detune",
                                "OSC3 Detune",
                                "Filter1 Cutoff",
                                "Filter2 Cutoff",
                                "Filter1 Resonance",
                                "Filter2 Resonance",
                                "Vol-EG Attack",
                                "Vol-EG Hold",
                                "Vol-EG Decay",
                                "Vol-EG Sustain",
                                "Vol-EG Release",
                                "EG1 Attack",
                                "EG2 Attack",
                                "EG1 Hold",
                                "EG2 Hold",
                                "EG1 Decay",
                                "EG2 Decay",
                                "EG1 Sustain",
                                "EG2 Sustain",
                                "EG1 Release",
                                "EG2 Release",
                                "LFO1 Speed",
                                "LFO2 Speed",
                                "Master-LFO1 Speed",
                                "Master-LFO2 Speed",
                                "Master Volume"};

TEST(Parameters, NamesLabelsAndAutomation) {
    PluginHost host;
    for (int i = 0; i < 52; ++i) {
        EXPECT_EQ(host.paramName(i), kNames[i]) << i;
        EXPECT_EQ(host.paramLabel(i), i < 16 ? "[type]" : "[value]") << i;
        EXPECT_EQ(host.dispatch(effCanBeAutomated, i), 1) << i;
    }
    // Bad numbers get a fixed text or a zero. 52 is the first one past the end, and the limits of
    // int cover index arithmetic that would overflow.
    for (int i :
         {-1, 52, 53, 1000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}) {
        EXPECT_EQ(host.paramName(i), "Error!") << i;
        EXPECT_EQ(host.dispatch(effCanBeAutomated, i), 0) << i;
        EXPECT_EQ(host.param(i), 0.0f) << i;
        host.setParam(i, 0.5f);  // refused, nothing to see
    }
}

TEST(Parameters, ValuesAreStoredPerProgram) {
    PluginHost host;
    // The program number travels in the value argument, with index left at 0. Reading 0.125 after
    // the return to program 3 shows that the write made in program 4 did not reach it.
    host.dispatch(effSetProgram, 0, 3);
    host.setParam(20, 0.125f);
    host.dispatch(effSetProgram, 0, 4);
    host.setParam(20, 0.875f);
    EXPECT_EQ(host.param(20), 0.875f);
    host.dispatch(effSetProgram, 0, 3);
    EXPECT_EQ(host.param(20), 0.125f);
}

TEST(Parameters, NonFiniteValuesAreRefused) {
    PluginHost host;
    host.setParam(51, 0.25f);
    // Infinity is refused outright rather than clamped to 1, unlike a large finite value such as
    // 1e30. NaN would slip through a plain clamp, because its comparisons are false.
    for (float bad :
         {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
          -std::numeric_limits<float>::infinity()}) {
        host.setParam(51, bad);
        EXPECT_EQ(host.param(51), 0.25f);
        // Tries the bad value on an enumerated parameter too; nothing is read back, the call
        // merely has to return.
        host.setParam(0, bad);
    }
    EXPECT_EQ(host.paramDisplay(51), "0.250000");
}

TEST(Parameters, DisplayOfContinuousValues) {
    PluginHost host;
    // The float nearest to 0.7 is about 0.69999999, so cutting after six decimals gives 0.699999
    // where rounding would give 0.700000. The other values are exact in binary and read the same
    // either way.
    const struct {
        float value;
        const char* text;
    } cases[] = {{0.5f, "0.500000"},
                 {0.25f, "0.250000"},
                 {1.0f, "1.000000"},
                 {0.0f, "0.000000"},
                 {0.7f, "0.699999"}};  // the fraction is truncated
    for (const auto& c : cases) {
        host.setParam(20, c.value);
        EXPECT_EQ(host.paramDisplay(20), c.text) << c.value;
    }
    EXPECT_EQ(host.paramDisplay(52), "Error!");
    EXPECT_EQ(host.paramDisplay(-3), "Error!");
}

TEST(Parameters, DisplayOfEnumeratedValuesFollowsTheDecoding) {
    PluginHost host;
    // 9.5 / 13 and 5.5 / 12 lie half-way between neighbouring multiples of 1/13 and 1/12, so the
    // tiny error of float division cannot carry them over such a multiple. The last two rows show
    // input beyond the range picking the end choices.
    const struct {
        int param;
        float value;
        const char* text;
    } cases[] = {
        {0, 1.0f, "gaussian noise"},
        {0, 0.0f, "off"},
        {0, 0.1f, "off"},
        {0, 9.5f / 13, "square"},
        {3, 0.5f, "12dB hp"},
        {3, 5.5f / 12, "12dB lp"},
        {3, 1.0f, "24dB lp"},
        {8, 0.99f, "triangle"},
        {8, 0.2f, "off"},
        {14, 0.6f, "3"},
        {5, 0.5f, "0 - 127"},
        {15, 1.0f, "cubic, bandlimited"},
        {15, 0.0f, "none with aliasing"},
        {1, 2.0f, "gaussian noise"},
        {1, -1.0f, "off"},
    };
    for (const auto& c : cases) {
        host.setParam(c.param, c.value);
        EXPECT_EQ(host.paramDisplay(c.param), c.text) << c.param << " " << c.value;
        // The read returns the number that was set, not the choice it selects: 0.99 on parameter 8
        // displays triangle and still reads as 0.99, while 2.0 on parameter 1 reads as 1.0.
        EXPECT_EQ(host.param(c.param), std::clamp(c.value, 0.0f, 1.0f));  // stored as it plays
    }
}

// Values outside 0..1 play as the nearest end; they are stored so, and read back so.
TEST(Parameters, ValuesOutsideTheRangeAreStoredClamped) {
    PluginHost host;
    // Clamping must not disturb values already in range: 0.999 and even the smallest denormal come
    // back unchanged, so nothing may round them or flush them to zero.
    const struct {
        int param;
        float value;
        float stored;
    } cases[] = {
        {20, -0.25f, 0.0f},
        {20, 1.5f, 1.0f},
        {51, 1e30f, 1.0f},
        {51, -1e-30f, 0.0f},
        {28, 0.999f, 0.999f},
        {3, 7.0f, 1.0f},
        {14, -3.0f, 0.0f},
        {33, std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::denorm_min()},
    };
    for (const auto& c : cases) {
        host.setParam(c.param, c.value);
        EXPECT_EQ(host.param(c.param), c.stored) << c.param << " " << c.value;
    }
    // The rows run in order, so the last write to parameter 20 was 1.5; this check and the chunk
    // check below rely on its clamped 1.0.
    EXPECT_EQ(host.paramDisplay(20), "1.000000");
    // The program chunk holds the same value.
    void* data = nullptr;
    // Index 1 asks for the current program, index 0 for the whole bank. The plug-in points data at
    // its own buffer and returns the size in bytes.
    ASSERT_EQ(host.dispatch(effGetChunk, 1, 0, &data), 5164);
    float stored = 0.0f;
    // Parameter values start 28 bytes into the program chunk at four bytes each, so parameter 20
    // sits at 28 + 80 = 108.
    std::memcpy(&stored, static_cast<char*>(data) + (28 + 4 * 20), 4);
    EXPECT_EQ(stored, 1.0f);
}

// A program chunk may carry a finite value outside 0..1 (another writer's file): the host reads
// back what plays, and the chunk still reads back byte for byte.
TEST(Parameters, ChunkValuesOutsideTheRangeReadBackAsTheyPlay) {
    PluginHost host;
    void* data = nullptr;
    ASSERT_EQ(host.dispatch(effGetChunk, 1, 0, &data), 5164);
    // The bytes are copied out because the test edits them and later needs an independent copy to
    // compare with a second effGetChunk.
    std::vector<char> chunk(static_cast<char*>(data), static_cast<char*>(data) + 5164);
    const struct {
        int param;
        float value;
        float read;
        const char* display;
    } cases[] = {
        {20, 1.5f, 1.0f, "1.000000"},
        {33, -0.25f, 0.0f, "0.000000"},
        {28, 0.5f, 0.5f, "0.500000"},
    };
    for (const auto& c : cases) {
        // Writing the float bytes straight into the copy goes around the clamp in setParameter:
        // 1.5 lands at byte 108 and -0.25 at 28 + 4 * 33 = 160.
        std::memcpy(chunk.data() + 28 + 4 * c.param, &c.value, 4);
    }
    ASSERT_EQ(host.dispatch(effSetChunk, 1, 5164, chunk.data()), 1);
    for (const auto& c : cases) {
        EXPECT_EQ(host.param(c.param), c.read) << c.param;
        EXPECT_EQ(host.paramDisplay(c.param), c.display) << c.param;
    }
    ASSERT_EQ(host.dispatch(effGetChunk, 1, 0, &data), 5164);
    // Parameter 20 has just read as 1.0 while its bytes here still hold 1.5. Writing the clamped
    // value back into the program on load would break this.
    EXPECT_EQ(std::memcmp(data, chunk.data(), 5164), 0);
}

TEST(Programs, NamesAndSwitching) {
    PluginHost host;
    EXPECT_EQ(host.dispatch(effGetProgram), 0);
    // The name keeps its first 23 characters, which with the terminating zero fill 24 bytes.
    char name[64] = "A name that is far longer than twenty-three";
    host.dispatch(effSetProgramName, 0, 0, name);
    EXPECT_EQ(host.text(effGetProgramName), "A name that is far long");
    EXPECT_EQ(host.text(effGetProgramNameIndexed, 0, 0), "A name that is far long");
    // Program 31 is made current before the bad requests so that a wrong switch shows; from
    // program 0, a number truncated to 0 would go unnoticed.
    host.dispatch(effSetProgram, 0, 31);
    EXPECT_EQ(host.dispatch(effGetProgram), 31);
    // The last value has nothing in its low 32 bits where VstIntPtr is wider (a plug-in that
    // truncated it would switch to program 0) and is merely too large on 32-bit systems.
    const VstIntPtr high = VstIntPtr{1} << (8 * sizeof(VstIntPtr) - 2);
    // high sets the bit just below the sign bit, which keeps it positive: bit 62 for an 8-byte
    // VstIntPtr, bit 30 for a 4-byte one.
    for (VstIntPtr bad : {VstIntPtr{32}, VstIntPtr{-1}, high}) {
        host.dispatch(effSetProgram, 0, bad);
        EXPECT_EQ(host.dispatch(effGetProgram), 31) << bad;
    }
    char buffer[64];
    EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, 31, 0, buffer), 1);
    EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, 32, 0, buffer), 0);
    EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, -1, 0, buffer), 0);
    EXPECT_EQ(host.dispatch(effGetProgramNameIndexed, 0, 0, nullptr), 0);
    // These two calls have no result to compare; they pass by returning.
    host.dispatch(effSetProgramName, 0, 0, nullptr);
    host.dispatch(effGetProgramName, 0, 0, nullptr);
}

TEST(Programs, SwitchingToTheCurrentProgramDecodesItsValuesAgain) {
    PluginHost host;
    host.setParam(3, 1.0f);
    SynthModel& model = static_cast<Vornalux*>(host.effect()->object)->getModel();
    ASSERT_EQ(model.readChoice(3), 8);
    // Writing through the model goes around the plug-in's stored 1.0, so the two disagree: choice
    // 0 against a parameter that decodes to 8. Selecting the program that is already current has
    // to decode the stored value again; a shortcut that skips an unchanged number would leave 0 in
    // place.
    model.writeChoice(3, 0);
    host.dispatch(effSetProgram, 0, host.dispatch(effGetProgram));
    EXPECT_EQ(model.readChoice(3), 8);
    EXPECT_EQ(host.paramDisplay(3), "24dB lp");
}

TEST(Chunks, SizesAndTags) {
    PluginHost host;
    void* data = nullptr;
    // The bank is a 4-byte tag followed by 32 program chunks: 4 + 32 * 5164 = 165252. That puts
    // the first program's own tag at byte 4.
    EXPECT_EQ(host.dispatch(effGetChunk, 0, 0, &data), 165252);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(std::memcmp(data, "b300", 4), 0);
    EXPECT_EQ(std::memcmp(static_cast<char*>(data) + 4, "b300", 4), 0);
    EXPECT_EQ(host.dispatch(effGetChunk, 1, 0, &data), 5164);
    EXPECT_EQ(std::memcmp(data, "b300", 4), 0);
    EXPECT_EQ(host.dispatch(effGetChunk, 1, 0, nullptr), 0);
    EXPECT_EQ(host.dispatch(effSetChunk, 1, 5164, nullptr), 0);
    char junk[8] = "xxxxxxx";
    // A negative size and a block far too short are both turned down with 0; the junk also lacks
    // the leading tag.
    EXPECT_EQ(host.dispatch(effSetChunk, 1, -5, junk), 0);
    EXPECT_EQ(host.dispatch(effSetChunk, 1, 8, junk), 0);
}

TEST(Requests, NullPointersAreIgnored) {
    PluginHost host;
    // No answer is compared in this loop; it passes when each opcode returns despite the null
    // pointer.
    for (VstInt32 opcode :
         {effGetParamName, effGetParamLabel, effGetParamDisplay, effGetEffectName,
          effGetVendorString, effGetProductString, effProcessEvents, effGetChunk, effSetChunk,
          effEditGetRect, effEditOpen, effString2Parameter, effVendorSpecific}) {
        host.dispatch(opcode, 0, 0, nullptr);
    }
    EXPECT_EQ(host.dispatch(effEditGetRect, 0, 0, nullptr), 0);
    ERect* rect = nullptr;
    // The plug-in hands back a pointer to a rectangle it owns, so the test passes the address of a
    // pointer and frees nothing. With top and left at 0, the editor is 612 high and 627 wide.
    ASSERT_EQ(host.dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 612);
    EXPECT_EQ(rect->right, 627);
    EXPECT_EQ(host.dispatch(effVendorSpecific, 0x73744341, 0x57686565, nullptr, 1.0f), 0);
}

TEST(Requests, BadSampleRatesChangeNothing) {
    PluginHost host;
    // A good rate goes in first, so the bad ones have something valid to leave in place. A zero,
    // NaN or infinite rate that got through could spread into the sample arithmetic, which is why
    // the rendered note is checked for non-finite values.
    host.dispatch(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    for (float bad : {0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()}) {
        host.dispatch(effSetSampleRate, 0, 0, nullptr, bad);
    }
    std::vector<float> left, right;
    host.render({{0x90, 60, 100, 0}}, 256, left, right);
    for (float v : left) ASSERT_TRUE(std::isfinite(v));
}

}  // namespace
