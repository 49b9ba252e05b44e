// The factory bank as the module carries it: the resource is the bank compiled from the committed
// texts, the model starts with those programs, and every program plays a chord cleanly.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../tools/FactoryTexts.h"
#include "audio/ToneEngine.h"
#include "model/SynthModel.h"
#include "platform/resources/Resources.h"
#include "tools/bank/BankFile.h"
#include "tools/bank/ProgramText.h"

namespace {

// Compiles the factory texts afresh and compares the result byte for byte, once with the embedded
// resource and once with the records a new SynthModel holds. The last test instead renders each
// program of one shared model through ToneEngine and bounds its peak. The order of the texts sets
// the program numbers.
constexpr float kSampleRate = 44100.0f;
constexpr int kBlock = 256;
constexpr int kSecond = 44100;
constexpr std::array<int, 3> kChord = {60, 64, 67};
constexpr double kAudibleLevel = 0.05;  // a program quieter than this at its peak counts as silent

std::vector<ProgramRecord> compiledPrograms() {
    std::vector<ProgramRecord> programs;
    for (const auto& [path, text] : readFactoryTexts()) {
        // Value-initialised, so a member the parser leaves unset does not bring stray stack
        // contents into the byte comparisons.
        ProgramRecord program{};
        std::string error;
        // A text that fails to parse is reported but its record is still added, so later programs
        // keep their index.
        EXPECT_TRUE(parseProgramText(text, program, error)) << path << ": " << error;
        programs.push_back(program);
    }
    return programs;
}

struct Level {
    double peak = 0.0;
    bool finite = true;
};

// Switches as the plug-in does (the editor re-derives the enumerated choices), then plays the
// chord for one second.
Level playChord(SynthModel& model, int program, int velocity) {
    model.switchProgram(program);
    for (int i = 0; i < kNumEnumParams; ++i) model.applyEnumValue(i, model.storedParam(i));
    // A new engine for each call keeps voices and tails of the previous program out of this
    // measurement.
    auto engine = std::make_unique<ToneEngine>(model);
    for (const int note : kChord) engine->noteOn(note, velocity, 0);
    std::array<double, kBlock> left{};
    std::array<double, kBlock> right{};
    Level level;
    // Whole blocks only: 44100 / 256 is about 172.3, so 173 blocks or 44288 samples are rendered.
    for (int done = 0; done < kSecond; done += kBlock) {
        engine->render(left.data(), right.data(), kBlock);
        for (int i = 0; i < kBlock; ++i) {
            // Tracked apart from the peak because a NaN compares false in std::max and would leave
            // the peak unchanged.
            if (!std::isfinite(left[i]) || !std::isfinite(right[i])) level.finite = false;
            level.peak = std::max({level.peak, std::fabs(left[i]), std::fabs(right[i])});
        }
    }
    return level;
}

}  // namespace

TEST(FactoryBank, ResourceIsTheBankCompiledFromTheTexts) {
    const auto programs = compiledPrograms();
    // Must stop the test here: the fixed-extent span below requires exactly kNumPrograms elements.
    ASSERT_EQ(programs.size(), static_cast<std::size_t>(kNumPrograms));
    const auto expected = encodeBankFile(std::span<const ProgramRecord, kNumPrograms>(programs));

    const ResourceBytes resource = findResource(kBankResourceType, kFactoryBankId);
    ASSERT_NE(resource.data, nullptr);
    ASSERT_EQ(resource.size, expected.size());
    EXPECT_EQ(std::memcmp(resource.data, expected.data(), expected.size()), 0)
        << "the embedded bank is older than resources/factory";

    // The next id and another type under the same id must both find nothing, so the lookup has to
    // match type and id together.
    EXPECT_EQ(findResource(kBankResourceType, kFactoryBankId + 1).data, nullptr);
    EXPECT_EQ(findResource("BITMAP", kFactoryBankId).data, nullptr);
}

TEST(FactoryBank, ModelStartsWithTheCompiledPrograms) {
    const auto programs = compiledPrograms();
    // Fatal on a mismatch, since the loop below indexes programs up to kNumPrograms.
    ASSERT_EQ(programs.size(), static_cast<std::size_t>(kNumPrograms));
    const auto model = std::make_unique<SynthModel>();
    EXPECT_EQ(model->getCurrentProgram(), 0);
    for (int p = 0; p < kNumPrograms; ++p) {
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the records' bits must match
        EXPECT_EQ(std::memcmp(&model->program(p), &programs[p], sizeof(ProgramRecord)), 0)
            << "program " << p << " (" << programs[p].name << ")";
    }
}

TEST(FactoryBank, EveryProgramPlaysAChordAudiblyAndBelowFullScale) {
    const auto model = std::make_unique<SynthModel>();
    model->setSampleRate(kSampleRate);
    for (const int velocity : {100, 127}) {
        for (int p = 0; p < kNumPrograms; ++p) {
            SCOPED_TRACE(std::string(model->program(p).name) + " at velocity " +
                         std::to_string(velocity));
            const Level level = playChord(*model, p, velocity);
            EXPECT_TRUE(level.finite);
            EXPECT_GT(level.peak, kAudibleLevel);
            EXPECT_LT(level.peak, 1.0);
        }
    }
}
