// The pieces the checks are built from: the guarded buffer, the fault list, the probe indices and
// the table of known faults.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>

#include "host/validate/ValidateChecks.h"
#include "host/validate/ValidateGuard.h"
#include "host/validate/ValidateKnownFaults.h"
#include "host/validate/ValidateRunner.h"
#include "platform/vst2/Vst2Abi.h"

namespace {

using Host::GuardedBuffer;

// Each case fills the start of a 256-byte room and expects overrun() to give the distance past its
// end: 300 bytes written leave 44 outside, while exactly 256 still fit and count as 0. The last
// case writes 4096 bytes beyond the room, so the buffer has to own at least that much guard space
// behind it, or the memset itself would leave the allocation.
TEST(GuardedBuffer, SeesWritesPastTheRoomAndHowFar) {
    const struct {
        std::size_t written;  // bytes written from the start
        std::size_t overrun;
    } cases[] = {{0, 0}, {1, 0}, {256, 0}, {257, 1}, {300, 44}, {256 + 4096, 4096}};
    for (const auto& c : cases) {
        // A new buffer for each case keeps the guard bytes changed by one write from being counted
        // in the next.
        GuardedBuffer buffer(256);
        std::memset(buffer.data(), 'x', c.written);
        EXPECT_EQ(buffer.overrun(), c.overrun) << c.written << " bytes written";
    }
}

// The guard works by comparing the bytes behind the room with a fixed value, so a stray write of
// that same value leaves no trace.
TEST(GuardedBuffer, WriteOfTheCanaryValueIsNotSeenButAnyOtherIs) {
    GuardedBuffer buffer(8);
    buffer.chars()[8 + 10] = static_cast<char>(GuardedBuffer::kCanary);
    EXPECT_EQ(buffer.overrun(), 0u);
    buffer.chars()[8 + 10] = 0;
    // The overrun reaches to the furthest changed byte and does not count changed bytes: a single
    // byte at offset 18 of an 8-byte room is the 11th past the end, so the result is 11 even
    // though the ten before it are intact.
    EXPECT_EQ(buffer.overrun(), 11u);
    // reset() has to restore the guard bytes, otherwise a reused buffer would report the earlier
    // overrun again.
    buffer.reset();
    EXPECT_EQ(buffer.overrun(), 0u);
}

TEST(GuardedBuffer, TextAndTerminator) {
    GuardedBuffer buffer(8);
    // A fresh buffer already holds a terminator, so a call that writes nothing reads as an empty
    // text and not as a missing terminator.
    EXPECT_TRUE(buffer.terminated());
    std::strcpy(buffer.chars(), "abc");
    EXPECT_EQ(buffer.text(), "abc");
    // All 8 bytes are filled with no zero among them: text() must stop at the end of the room, and
    // a full room without a terminator is still no overrun.
    std::memset(buffer.data(), 'y', 8);
    EXPECT_FALSE(buffer.terminated());
    EXPECT_EQ(buffer.text(), "yyyyyyyy");
    EXPECT_EQ(buffer.overrun(), 0u);
}

TEST(FaultList, NamesTheFirstThreeAndCountsTheRest) {
    Host::FaultList faults;
    // With no fault added, the outcome passes and carries the given text as its detail. Asking for
    // it does not use the list up, as the same list is filled and asked again below.
    EXPECT_EQ(faults.outcome("fine").status, Host::CheckStatus::Pass);
    EXPECT_EQ(faults.outcome("fine").detail, "fine");
    for (const char* f : {"one", "two", "three", "four", "five"}) faults.add(f);
    const Host::CheckOutcome outcome = faults.outcome("fine");
    EXPECT_TRUE(outcome.failed());
    // Five faults give three names joined by semicolons and a remainder of 5 - 3 = 2.
    EXPECT_EQ(outcome.detail, "one; two; three (and 2 more)");
}

// shielded() runs the call and returns whether it came back normally. What it catches goes into
// the list under the call's name, so a throwing plug-in ends up as a fault in the outcome and does
// not end the run.
TEST(FaultList, ExceptionsLeavingACallBecomeFaults) {
    Host::FaultList faults;
    EXPECT_TRUE(Host::shielded(faults, "quiet", [] {}));
    EXPECT_FALSE(Host::shielded(faults, "effCanDo", [] { throw std::runtime_error("boom"); }));
    // A thrown int has no what() text, so its fault ends without the part in parentheses.
    EXPECT_FALSE(Host::shielded(faults, "effIdle", [] { throw 3; }));
    EXPECT_EQ(faults.outcome().detail,
              "effCanDo: an exception left the plug-in (boom); effIdle: an exception left the "
              "plug-in");
}

// For a count of 3 the valid indices 0 to 2 come first, then -1 and the smallest integer, then 3
// and 4 just past the end, then the largest. The vectors are compared in order, so a reordering
// fails too.
TEST(ProbeIndices, EveryValidOneThenNegativePastTheEndAndHuge) {
    const std::vector<VstInt32> indices = Host::probeIndices(3);
    const std::vector<VstInt32> expected = {0,
                                            1,
                                            2,
                                            -1,
                                            std::numeric_limits<VstInt32>::min(),
                                            3,
                                            4,
                                            std::numeric_limits<VstInt32>::max()};
    EXPECT_EQ(indices, expected);
    // With nothing valid to probe, the five out-of-range indices remain.
    EXPECT_EQ(Host::probeIndices(0).size(), 5u);
}

TEST(KnownFaults, EveryEntryNamesARealCheckAndGivesAReason) {
    const std::vector<std::string> names = Host::validateCheckNames();
    ASSERT_FALSE(Host::knownFaults().empty());
    for (const Host::KnownFault& fault : Host::knownFaults()) {
        // Faults are looked up by check name, so an entry with a misspelt or since renamed check
        // would never match anything.
        EXPECT_NE(std::find(names.begin(), names.end(), fault.check), names.end())
            << "no check is named " << fault.check;
        EXPECT_FALSE(fault.reason.empty()) << fault.check;
        // Each entry is a plug-in's (name and ID) or a maker's (its vendors and the one fault that
        // its framework gives all its plug-ins).
        if (fault.ofMaker()) {
            EXPECT_FALSE(fault.vendors.empty()) << fault.check;
            EXPECT_FALSE(fault.faultPattern.empty()) << fault.check;
        } else {
            EXPECT_TRUE(fault.vendors.empty()) << fault.effectName;
        }
    }
}

TEST(KnownFaults, NameAndIdMustBothMatch) {
    constexpr VstInt32 kAmsynth = fourCharCode('a', 'm', 's', 'y');
    const Host::KnownFault& any = Host::knownFaults().front();
    // The cases below lean on the table's first entry being the amsynth one; putting another entry
    // in front of it stops the test here.
    ASSERT_EQ(any.uniqueId, kAmsynth);
    const auto find = [](std::string_view name, VstInt32 id, std::string_view check) {
        return Host::findKnownFault({name, "Nick Dowell", id}, check, {"any fault"});
    };
    // Pointers are compared: the lookup returns the table's own entry, not a copy.
    EXPECT_EQ(find(any.effectName, any.uniqueId, any.check), &any);
    EXPECT_EQ(find("amsynth2", kAmsynth, any.check), nullptr);
    EXPECT_EQ(find(any.effectName, kAmsynth + 1, any.check), nullptr);
    // The plug-in matches here, but the table lists no fault of it for this check.
    EXPECT_EQ(find(any.effectName, kAmsynth, "instances-serial"), nullptr);
}

// A maker's entry: any plug-in with one of its vendor strings, but only while every fault the
// check found is the one the entry names.
TEST(KnownFaults, MakerEntryExplainsOnlyItsOwnFault) {
    const std::string missing = "effGetProgramNameIndexed index -1 answers 1 for a program that "
                                "does not exist";
    // 2147483647 is the largest VstInt32, the last index that probeIndices gives. The entry's
    // pattern has to cover the fault text whatever the index in it.
    const std::string pastEnd = "effGetProgramNameIndexed index 2147483647 answers 1 for a "
                                "program that does not exist";
    // The name and ID are made up, since a maker's entry goes by the vendor string alone.
    const Host::PluginIdentity dpf{"Any Effect", "DISTRHO", 1234};
    const Host::KnownFault* known =
        Host::findKnownFault(dpf, "query-program-names", {missing, pastEnd});
    ASSERT_NE(known, nullptr);
    EXPECT_TRUE(known->ofMaker());
    EXPECT_NE(known->reason.find("DPF"), std::string_view::npos);
    // A second vendor string leads to the very same entry, with another name and ID.
    EXPECT_EQ(Host::findKnownFault({"Kars", "falkTX", 1}, "query-program-names", {missing}), known);
    // Another fault in the same check is not explained.
    EXPECT_EQ(
        Host::findKnownFault(dpf, "query-program-names",
                             {missing, "effGetProgramNameIndexed index 0 left no terminator"}),
        nullptr);
    // A crash in the listed check is a different failure, so it must not be excused by the entry.
    EXPECT_EQ(Host::findKnownFault(dpf, "query-program-names",
                                   {"crashed: signal 11 (Segmentation fault)"}),
              nullptr);
    // Another maker, or another check, is not either.
    EXPECT_EQ(
        Host::findKnownFault({"Any Effect", "Test Bench", 1234}, "query-program-names", {missing}),
        nullptr);
    EXPECT_EQ(Host::findKnownFault(dpf, "query-parameter-names", {missing}), nullptr);
}

// A plug-in's entry with a pattern explains the failure it names, not another of the same check.
TEST(KnownFaults, PluginEntryWithAPatternExplainsOnlyThatFailure) {
    const Host::PluginIdentity sampler{"Sampler Mono", "LSP VST", fourCharCode('c', 'a', '4', 'r')};
    // Here name and ID pick the entry, and the fault text must also fit its pattern: the abort at
    // this block size is explained, the nan sample below is not.
    const Host::KnownFault* known = Host::findKnownFault(
        sampler, "block-size-8192", {"crashed: signal 6 (Aborted) at: blocks of 8192"});
    ASSERT_NE(known, nullptr);
    EXPECT_FALSE(known->ofMaker());
    EXPECT_EQ(Host::findKnownFault(sampler, "block-size-8192",
                                   {"blocks of 8192: output 0 frame 3 is nan"}),
              nullptr);
}

TEST(KnownInstruments, OursIsListedAndNameAndIdMustBothMatch) {
    constexpr VstInt32 kVornalux = fourCharCode('W', 'm', 't', 'r');
    const Host::KnownInstrument* ours = Host::findKnownInstrument("Vornalux", kVornalux);
    ASSERT_NE(ours, nullptr);
    EXPECT_FALSE(ours->why.empty());
    // Either half alone is not enough: first the right name with an ID one too high, then the
    // right ID under another name.
    EXPECT_EQ(Host::findKnownInstrument("Vornalux", kVornalux + 1), nullptr);
    EXPECT_EQ(Host::findKnownInstrument("Faulty", kVornalux), nullptr);
    for (const Host::KnownInstrument& instrument : Host::knownInstruments()) {
        EXPECT_FALSE(instrument.effectName.empty());
        EXPECT_FALSE(instrument.why.empty()) << instrument.effectName;
    }
}

TEST(ValidateChecks, NamesAreUniqueAndLoadComesFirst) {
    std::vector<std::string> names = Host::validateCheckNames();
    // Stops before names[1] is read from a list too short to have it.
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names.front(), "load");
    // note-response stands right after load because its result decides whether the later checks
    // judge silence and sound after a note-off.
    EXPECT_EQ(names[1], "note-response");
    // Sorting puts equal names side by side for adjacent_find, and must come after the order has
    // been checked. Results are looked up by name, so of two checks with one name only the first
    // would be found.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

}  // namespace
