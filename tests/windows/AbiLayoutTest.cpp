// The binary interface's records as a host built by another compiler lays them out: every field
// offset and size, for 32-bit (4-byte VstIntPtr) and 64-bit systems alike, and the floating-point
// unit the build computes with.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "platform/vst2/Vst2Abi.h"

namespace {

constexpr bool kIs32Bit = sizeof(void*) == 4;

struct Field {
    const char* name;
    std::size_t offset;    // as this build lays it out
    std::size_t offset32;  // the interface's offset on 32-bit systems
    std::size_t offset64;  // and on 64-bit systems
};

#define VORNALUX_FIELD(record, field, at32, at64)                                                  \
    { #field, offsetof(record, field), at32, at64 }

void expectLayout(const std::vector<Field>& fields) {
    for (const Field& f : fields) {
        EXPECT_EQ(f.offset, kIs32Bit ? f.offset32 : f.offset64) << f.name;
    }
}

TEST(AbiLayout, AEffectFieldsSitWhereHostsReadThem) {
    expectLayout({
        VORNALUX_FIELD(AEffect, magic, 0, 0),
        VORNALUX_FIELD(AEffect, dispatcher, 4, 8),
        VORNALUX_FIELD(AEffect, process, 8, 16),
        VORNALUX_FIELD(AEffect, setParameter, 12, 24),
        VORNALUX_FIELD(AEffect, getParameter, 16, 32),
        VORNALUX_FIELD(AEffect, numPrograms, 20, 40),
        VORNALUX_FIELD(AEffect, numParams, 24, 44),
        VORNALUX_FIELD(AEffect, numInputs, 28, 48),
        VORNALUX_FIELD(AEffect, numOutputs, 32, 52),
        VORNALUX_FIELD(AEffect, flags, 36, 56),
        VORNALUX_FIELD(AEffect, resvd1, 40, 64),
        VORNALUX_FIELD(AEffect, resvd2, 44, 72),
        VORNALUX_FIELD(AEffect, initialDelay, 48, 80),
        VORNALUX_FIELD(AEffect, realQualities, 52, 84),
        VORNALUX_FIELD(AEffect, offQualities, 56, 88),
        VORNALUX_FIELD(AEffect, ioRatio, 60, 92),
        VORNALUX_FIELD(AEffect, object, 64, 96),
        VORNALUX_FIELD(AEffect, user, 68, 104),
        VORNALUX_FIELD(AEffect, uniqueID, 72, 112),
        VORNALUX_FIELD(AEffect, version, 76, 116),
        VORNALUX_FIELD(AEffect, processReplacing, 80, 120),
        VORNALUX_FIELD(AEffect, processDoubleReplacing, 84, 128),
        VORNALUX_FIELD(AEffect, future, 88, 136),
    });
    EXPECT_EQ(sizeof(AEffect), kIs32Bit ? 144u : 192u);
    EXPECT_EQ(sizeof(VstIntPtr), sizeof(void*));
}

TEST(AbiLayout, EventRecordsAreTheInterfacesBytes) {
    expectLayout({
        VORNALUX_FIELD(VstEvents, numEvents, 0, 0),
        VORNALUX_FIELD(VstEvents, reserved, 4, 8),
        VORNALUX_FIELD(VstEvents, events, 8, 16),
        VORNALUX_FIELD(VstEvent, type, 0, 0),
        VORNALUX_FIELD(VstEvent, byteSize, 4, 4),
        VORNALUX_FIELD(VstEvent, deltaFrames, 8, 8),
        VORNALUX_FIELD(VstEvent, flags, 12, 12),
        VORNALUX_FIELD(VstEvent, data, 16, 16),
        VORNALUX_FIELD(VstMidiEvent, type, 0, 0),
        VORNALUX_FIELD(VstMidiEvent, byteSize, 4, 4),
        VORNALUX_FIELD(VstMidiEvent, deltaFrames, 8, 8),
        VORNALUX_FIELD(VstMidiEvent, flags, 12, 12),
        VORNALUX_FIELD(VstMidiEvent, noteLength, 16, 16),
        VORNALUX_FIELD(VstMidiEvent, noteOffset, 20, 20),
        VORNALUX_FIELD(VstMidiEvent, midiData, 24, 24),
        VORNALUX_FIELD(VstMidiEvent, detune, 28, 28),
        VORNALUX_FIELD(VstMidiEvent, noteOffVelocity, 29, 29),
    });
    EXPECT_EQ(sizeof(VstEvents), kIs32Bit ? 16u : 32u);
    EXPECT_EQ(sizeof(VstEvent), 32u);
    EXPECT_EQ(sizeof(VstMidiEvent), 32u);
}

TEST(AbiLayout, PinPropertiesAndEditorRectangle) {
    expectLayout({
        VORNALUX_FIELD(VstPinProperties, label, 0, 0),
        VORNALUX_FIELD(VstPinProperties, flags, 64, 64),
        VORNALUX_FIELD(VstPinProperties, arrangementType, 68, 68),
        VORNALUX_FIELD(VstPinProperties, shortLabel, 72, 72),
        VORNALUX_FIELD(ERect, top, 0, 0),
        VORNALUX_FIELD(ERect, left, 2, 2),
        VORNALUX_FIELD(ERect, bottom, 4, 4),
        VORNALUX_FIELD(ERect, right, 6, 6),
    });
    EXPECT_EQ(sizeof(VstPinProperties), 128u);
    EXPECT_EQ(sizeof(ERect), 8u);
}

// Double arithmetic rounds to double after every operation (SSE2, not the x87 unit's extended
// precision), so a 32-bit build renders the same samples as a 64-bit one.
TEST(FloatingPoint, ArithmeticRoundsToItsOwnType) {
    EXPECT_EQ(FLT_EVAL_METHOD, 0);
    volatile double big = 1e308;
    EXPECT_EQ(big * 10.0 / 10.0, HUGE_VAL);  // no wider exponent range in between
    volatile double third = 1.0 / 3.0;
    EXPECT_EQ(third * 3.0 - 1.0, 0.0);  // the product rounds to 1 before the subtraction
}

}  // namespace
