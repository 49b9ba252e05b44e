// State through the state interface: exactly the VST 2 program chunk both ways, and anything
// else refused whole, with a message in the host's log.
#include <gtest/gtest.h>

#include <lv2/atom/atom.h>
#include <lv2/state/state.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "Fixtures.h"

namespace {

// Looks for the part inside each line, so callers need not know a message's full wording or its
// place in the log.
bool logged(const Lv2Instance& instance, const std::string& part) {
    return std::ranges::any_of(instance.log, [&part](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

TEST(Lv2State, FreshInstanceSavesTheInitialProgramAsAChunk) {
    auto lv2 = newLv2(44100.0);
    ASSERT_TRUE(lv2->valid());
    LV2_URID type = 0;
    const std::vector<unsigned char> saved = lv2->saveProgram(&type);
    ASSERT_EQ(saved.size(), static_cast<std::size_t>(kProgramChunkSize));
    EXPECT_EQ(type, world().map(LV2_ATOM__Chunk));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(saved.data()) + 4), "Init");
    for (int i = 0; i < kNumParams; ++i) {
        // No block has run and no port was set, so this compares the ports' defaults with the
        // initial program. They must be the same floats, or a fresh instance would disagree with
        // its own ports.
        EXPECT_EQ(chunkParam(saved, i), lv2->control(i)) << "port " << i << " default";
    }
}

// One instance takes the programs in turn, so anything a restore failed to replace would show up
// as a leftover of the program before.
TEST(Lv2State, EveryFactoryProgramRoundTripsByteForByte) {
    auto lv2 = newLv2(44100.0);
    for (int p = 0; p < kNumPrograms; ++p) {
        const std::vector<unsigned char> chunk = factoryChunk(p);
        ASSERT_EQ(lv2->restoreProgram(chunk.data(), chunk.size(), world().map(LV2_ATOM__Chunk)),
                  LV2_STATE_SUCCESS);
        EXPECT_EQ(lv2->saveProgram(), chunk) << "program " << p;
    }
    EXPECT_TRUE(lv2->log.empty());
}

TEST(Lv2State, StateMovesBetweenTheFormats) {
    auto lv2 = newLv2(44100.0);
    auto vst = newVst2(44100.0);
    const std::vector<unsigned char> chunk = factoryChunk(5);
    ASSERT_EQ(lv2->restoreProgram(chunk.data(), chunk.size(), world().map(LV2_ATOM__Chunk)), 0);
    std::vector<float> l, r;
    // This block runs with the port still at its default, so the change below is a move between
    // two blocks.
    lv2->run(64, {}, l, r);
    lv2->setControl(28, 0.25f);  // an automated cutoff ends up in the saved program
    lv2->run(64, {}, l, r);
    const std::vector<unsigned char> saved = lv2->saveProgram();
    ASSERT_TRUE(vst->setProgramChunk(saved));
    // 0.25 has an exact binary form, so equality also shows that the value was not rescaled on its
    // way from the port through the chunk to the other format.
    EXPECT_EQ(vst->param(28), 0.25f);
    EXPECT_EQ(vst->programChunk(), saved);
}

// One way to spoil a restore: damage edits a valid chunk in place and may resize it, type is the
// URI the property is sent with, and message is a part of the log line expected.
struct Refusal {
    const char* name;
    std::function<void(std::vector<unsigned char>&)> damage;
    const char* type;  // the property's type
    const char* message;
};

// Overwrites the four tag bytes at the start of the chunk, without the string's terminator, so the
// name behind them stays intact.
void setTag(std::vector<unsigned char>& c, const char* tag) { std::memcpy(c.data(), tag, 4); }

std::vector<Refusal> refusals() {
    // The chunk ends with four 32-bit point counts, 16 bytes in all; this is the offset of the
    // first.
    const std::size_t countsOffset = kProgramChunkSize - 4 * sizeof(std::int32_t);
    return {
        {"newer_tag", [](auto& c) { setTag(c, "b400"); }, LV2_ATOM__Chunk, "newer version"},
        {"foreign_tag", [](auto& c) { setTag(c, "XXXX"); }, LV2_ATOM__Chunk, "damaged"},
        {"short", [](auto& c) { c.resize(100); }, LV2_ATOM__Chunk, "damaged"},
        {"one_byte_long", [](auto& c) { c.push_back(0); }, LV2_ATOM__Chunk, "damaged"},
        {"empty", [](auto& c) { c.clear(); }, LV2_ATOM__Chunk, "damaged"},
        {"point_count_above_100",
         [countsOffset](auto& c) {
             // One past 100, so a bound that is off by one would let it through.
             const std::int32_t count = 101;
             std::memcpy(c.data() + countsOffset, &count, sizeof count);
         },
         LV2_ATOM__Chunk, "damaged"},
        {"negative_point_count",
         [countsOffset](auto& c) {
             // Eight bytes on is the third count, so the check has to look beyond the first. A
             // negative count passes a test for the upper limit alone.
             const std::int32_t count = -1;
             std::memcpy(c.data() + countsOffset + 8, &count, sizeof count);
         },
         LV2_ATOM__Chunk, "damaged"},
        {"not_a_chunk", [](auto&) {}, LV2_ATOM__String, "not a chunk"},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Refusal;
// failures then show the case's name instead of the struct's bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class Lv2StateRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(Lv2StateRefusal, ChangesNothingAndSaysSoInTheLog) {
    const Refusal& r = GetParam();
    auto lv2 = newLv2(44100.0);
    // The instance holds program 3 and the damaged chunk comes from program 9, so even a partly
    // applied restore would differ from good.
    const std::vector<unsigned char> good = factoryChunk(3);
    ASSERT_EQ(lv2->restoreProgram(good.data(), good.size(), world().map(LV2_ATOM__Chunk)), 0);
    std::vector<unsigned char> bad = factoryChunk(9);
    r.damage(bad);
    // Any error status will do; the case named not_a_chunk leaves the bytes valid and is refused
    // for its type alone.
    EXPECT_NE(lv2->restoreProgram(bad.data(), bad.size(), world().map(r.type)), LV2_STATE_SUCCESS);
    EXPECT_EQ(lv2->saveProgram(), good);
    EXPECT_TRUE(logged(*lv2, r.message)) << (lv2->log.empty() ? "nothing logged" : lv2->log.back());
    EXPECT_TRUE(logged(*lv2, "nothing was changed"));
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Lv2, Lv2StateRefusal, ::testing::ValuesIn(refusals()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Lv2State, AStateWithoutAProgramChangesNothingQuietly) {
    // jalv restores the plug-in's empty default state at start-up.
    auto lv2 = newLv2(44100.0);
    // A factory program goes in first, so that a reset to the initial program would be noticed.
    const std::vector<unsigned char> chunk = factoryChunk(7);
    ASSERT_EQ(lv2->restoreProgram(chunk.data(), chunk.size(), world().map(LV2_ATOM__Chunk)), 0);
    EXPECT_EQ(lv2->restoreNothing(), LV2_STATE_SUCCESS);
    EXPECT_EQ(lv2->saveProgram(), chunk);
    EXPECT_TRUE(lv2->log.empty());
}

TEST(Lv2State, RestoredProgramIsNotUndoneByPortsTheHostLeftAlone) {
    // A session from the other format: the host restores the chunk but its ports stay at their
    // defaults; the program must keep its own values.
    auto lv2 = newLv2(44100.0);
    std::vector<float> l, r;
    // The plug-in has seen the ports at their defaults before the restore, so in the block after
    // it the ports have not moved, though they differ from the program.
    lv2->run(64, {}, l, r);
    const std::vector<unsigned char> chunk = factoryChunk(20);
    ASSERT_EQ(lv2->restoreProgram(chunk.data(), chunk.size(), world().map(LV2_ATOM__Chunk)), 0);
    lv2->run(64, {}, l, r);
    EXPECT_EQ(lv2->saveProgram(), chunk);
    // A port the host moves afterwards still reaches the program.
    lv2->setControl(51, 0.125f);
    lv2->run(64, {}, l, r);
    EXPECT_EQ(chunkParam(lv2->saveProgram(), 51), 0.125f);
}

TEST(Lv2State, RestoreWhileTheAudioRunsKeepsTheWholeProgram) {
    // Hosts load presets on their interface thread while blocks run, from the very first block
    // on; the ports, still at their defaults, must not overwrite the program being read.
    const std::vector<unsigned char> chunk = factoryChunk(0);
    // Each attempt needs a new instance, since the first block happens once in an instance's life.
    // Even attempts restore after at least one finished block; odd ones restore at once, possibly
    // before or during the first.
    for (int attempt = 0; attempt < 20; ++attempt) {
        auto lv2 = std::make_unique<Lv2Instance>(world(), vornaluxPlugin(), 44100.0);
        std::atomic<bool> started{false}, stop{false};
        std::thread audio([&] {
            std::vector<float> l, r;
            while (!stop.load()) {
                lv2->run(32, {}, l, r);
                started.store(true);
                // run() appends its output, so without clearing, the buffers would grow for as
                // long as the thread runs.
                l.clear();
                r.clear();
            }
        });
        if (attempt % 2 == 0) {
            while (!started.load()) std::this_thread::yield();
        }
        ASSERT_EQ(lv2->restoreProgram(chunk.data(), chunk.size(), world().map(LV2_ATOM__Chunk)),
                  LV2_STATE_SUCCESS);
        stop.store(true);
        audio.join();
        std::vector<float> l, r;
        // The audio thread has been joined, so this block runs alone; ports that were going to
        // overwrite the program get one more chance before the comparison.
        lv2->run(32, {}, l, r);
        ASSERT_EQ(lv2->saveProgram(), chunk) << "attempt " << attempt;
    }
}

TEST(Lv2State, NonFiniteControlValuesAreRefused) {
    auto lv2 = newLv2(44100.0);
    std::vector<float> l, r;
    // NaN compares unequal even to itself, so a plain comparison with the last value would see
    // this port move in every block.
    lv2->setControl(30, std::numeric_limits<float>::quiet_NaN());
    lv2->setControl(31, std::numeric_limits<float>::infinity());
    lv2->run(256, {{0x90, 60, 100, 0}}, l, r);
    const std::vector<unsigned char> saved = lv2->saveProgram();
    EXPECT_EQ(chunkParam(saved, 30), 0.5f);
    EXPECT_EQ(chunkParam(saved, 31), 0.5f);
    // The note at frame 0 makes the voice sound with these ports set, so a value that slipped
    // through could reach the samples.
    for (float x : l) ASSERT_TRUE(std::isfinite(x));
}

}  // namespace
