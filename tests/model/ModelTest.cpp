// The model's start-up tables, initial programs, program switching and decoded values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "model/SynthModel.h"

namespace {

// Gives each test its own model with the initial programs, so edits do not carry over between
// tests.
std::unique_ptr<SynthModel> makeModel() {
    return std::make_unique<SynthModel>(SynthModel::Start::WithInitialPrograms);
}

// Note 9 lies five octaves below note 69, hence 440 / 32 = 13.75 Hz. The step is measured in units
// of an 8192-unit cycle, about 81.7 per sample for 440 Hz at 44100. A new sample rate changes the
// steps but not the frequencies.
TEST(StartUp, NoteTablesFollowTheSampleRate) {
    auto m = makeModel();
    EXPECT_NEAR(m->readNoteFrequency(69), 440.0, 1e-9);
    EXPECT_NEAR(m->readNoteFrequency(0), 8.175798915643707, 1e-9);
    EXPECT_NEAR(m->readNotePhaseStep(69), 8192.0 * 440.0 / 44100.0, 1e-9);
    EXPECT_NEAR(m->readNotePhaseStep(9), 8192.0 * 13.75 / 44100.0, 1e-9);
    const double before = m->readNoteFrequency(60);
    m->setSampleRate(48000.0f);
    EXPECT_EQ(m->readNoteFrequency(60), before);
    EXPECT_NEAR(m->readNotePhaseStep(69), 8192.0 * 440.0 / 48000.0, 1e-9);
}

// Map 0 ignores velocity, map 1 rises with it and map 2 falls: velocity 100 gives 127 - 100 = 27
// steps of 1/127. The comparison is exact, so the expected values multiply by the reciprocal
// instead of dividing, which could round differently.
TEST(StartUp, VelocityMaps) {
    auto m = makeModel();
    const struct {
        int map, velocity;
        double value;
    } cases[] = {{0, 0, 1.0},
                 {0, 127, 1.0},
                 {1, 127, 1.0},
                 {1, 0, 0.0},
                 {2, 0, 1.0},
                 {2, 127, 0.0},
                 {1, 64, 64 * 0.007874015748031496},
                 {2, 100, 27 * 0.007874015748031496}};
    for (const auto& c : cases) {
        EXPECT_EQ(m->velocityValue(c.map, c.velocity), c.value) << c.map << " " << c.velocity;
    }
}

// Level zero holds one cycle of 32768 samples, so 8192 is a quarter and 16384 the half. The saw's
// last sample stays below 1 because the cycle then wraps to -1.
TEST(StartUp, BasicWaveformsAtLevelZero) {
    auto m = makeModel();
    const float* saw = m->level0(index(Slot::Saw));
    const float* square = m->level0(index(Slot::Square));
    const float* triangle = m->level0(index(Slot::Triangle));
    const float* sine = m->level0(index(Slot::Sine));
    EXPECT_EQ(saw[0], -1.0f);
    EXPECT_EQ(saw[16384], 0.0f);
    EXPECT_LT(saw[32767], 1.0f);
    EXPECT_EQ(square[16383], -1.0f);
    EXPECT_EQ(square[16384], 1.0f);
    EXPECT_EQ(triangle[0], 0.0f);
    EXPECT_EQ(triangle[8192], 1.0f);
    EXPECT_EQ(triangle[16384], 0.0f);
    EXPECT_EQ(triangle[24576], -1.0f);
    EXPECT_EQ(sine[8192], 1.0f);
    for (int k = 0; k < 32768; ++k) ASSERT_EQ(m->level0(index(Slot::Silence))[k], 0.0f);
}

// Returns a copy, since callers pass a temporary model that is gone by the end of the statement.
std::vector<float> noiseOf(const SynthModel& m) { return {m.noise(), m.noise() + kNoiseSize}; }

// New threads are used because the noise sequence continues from model to model within a thread.
// Two models on one thread therefore differ, while the first model on any new thread gets the same
// samples. Each thread is joined before its results are read.
TEST(StartUp, NoiseIsGaussianAndRepeatsPerThread) {
    std::vector<float> firstOnThread, secondOnThread, firstOnOtherThread;
    std::thread([&] {
        firstOnThread = noiseOf(*makeModel());
        secondOnThread = noiseOf(*makeModel());
    }).join();
    std::thread([&] { firstOnOtherThread = noiseOf(*makeModel()); }).join();
    EXPECT_EQ(firstOnThread, firstOnOtherThread);
    EXPECT_NE(firstOnThread, secondOnThread);
    double sum = 0, squares = 0;
    for (float v : firstOnThread) {
        ASSERT_TRUE(std::isfinite(v));
        sum += v;
        squares += static_cast<double>(v) * v;
    }
    const double mean = sum / kNoiseSize;
    EXPECT_NEAR(mean, 0.0, 0.02);
    // The variance is the mean square less the squared mean; its root must be 0.5 within 0.02.
    EXPECT_NEAR(std::sqrt(squares / kNoiseSize - mean * mean), 0.5, 0.02);
}

TEST(Programs, InitialProgram) {
    auto m = makeModel();
    for (int p : {0, 17, 31}) {
        const ProgramRecord& r = m->program(p);
        EXPECT_EQ(r.tag, kCurrentTag);
        EXPECT_STREQ(r.name, "Init");
        for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(r.params[i], paramInfo(i).defaultValue);
        for (int c = 0; c < kNumRoutes; ++c) {
            // One initial value per row, the same for every route.
            const int expected[kNumModRows] = {0, 0, 0, 127, 64, 64, 1};
            for (int row = 0; row < kNumModRows; ++row) EXPECT_EQ(r.modRows[row][c], expected[row]);
        }
        for (int t = 0; t < kNumWavetables; ++t) {
            ASSERT_EQ(r.pointCounts[t], 5);
            // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the points' bits must match
            EXPECT_EQ(std::memcmp(r.points[t], r.points[0], 5 * sizeof(StoredPoint)), 0);
        }
    }
    // These literals pin some defaults independently of paramInfo, which the loop above compares
    // against and which could change along with the records.
    const float defaults[] = {0.5f, 0.5f, 0.0f, 0.0f, 0.1f, 0.5f, 0.1f, 0.75f};
    const int indices[] = {16, 31, 32, 33, 34, 35, 36, 51};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(m->program(0).params[indices[k]], defaults[k]);
    EXPECT_EQ(m->wholeBank().bankTag, kCurrentTag);
    EXPECT_EQ(m->getCurrentProgram(), 0);
}

TEST(Programs, SwitchStoresEditedPointsAndLoadsTheNewOnes) {
    auto m = makeModel();
    // The edit belongs to program 0 but reaches its record only when the switch below stores it.
    m->presetSquare();
    m->switchProgram(5);
    EXPECT_EQ(m->getCurrentProgram(), 5);
    EXPECT_EQ(m->program(0).pointCounts[0], 6);  // the square's points were stored
    EXPECT_EQ(m->points(0).size(), 5);           // program 5 still has its initial points
    m->switchProgram(0);
    EXPECT_EQ(m->points(0).size(), 6);
    // Rejected indices leave the current program alone; 32 is the first one past the end.
    for (int bad : {-1, 32, 1 << 30}) {
        m->switchProgram(bad);
        EXPECT_EQ(m->getCurrentProgram(), 0);
    }
}

// The cut leaves room for a terminator in a 24-byte field. Copying also respects the caller's
// buffer: size 4 gives three characters and a zero. An index outside the bank writes an empty
// string, so the earlier text does not remain.
TEST(Programs, NamesAreCutToTwentyThreeCharacters) {
    auto m = makeModel();
    m->setProgramName("123456789012345678901234567890");
    char out[64];
    m->copyProgramName(0, out, sizeof out);
    EXPECT_STREQ(out, "12345678901234567890123");
    m->copyProgramName(0, out, 4);
    EXPECT_STREQ(out, "123");
    m->copyProgramName(40, out, sizeof out);
    EXPECT_STREQ(out, "");
}

TEST(Parameters, StoredValuesAndTheirPlayableReading) {
    auto m = makeModel();
    m->storeParam(51, 0.25f);
    EXPECT_EQ(m->storedParam(51), 0.25f);
    EXPECT_EQ(m->param(Param::MasterVolume), 0.25);
    m->storeParam(51, 3.0f);
    EXPECT_EQ(m->storedParam(51), 3.0f);  // stored as it came
    EXPECT_EQ(m->param(Param::MasterVolume), 1.0);
    m->storeParam(51, -2.0f);
    EXPECT_EQ(m->param(Param::MasterVolume), 0.0);
    m->storeParam(52, 0.5f);
    EXPECT_EQ(m->storedParam(52), 0.0f);
    EXPECT_EQ(m->storedParam(-1), 0.0f);
}

// Choices are not plain positions in the list: 9.5 / 13 falls in step 9 of 13, counted from 0, yet
// gives choice 7. The value 1.0 must also decode, although scaling it by 13 would land one past
// the last step.
TEST(Parameters, EnumValuesDecodeIntoChoices) {
    auto m = makeModel();
    const struct {
        int param;
        float value;
        int choice;
    } cases[] = {{0, 1.0f, 9},  {0, 0.0f, 0},      {0, 0.1f, 0},      {3, 0.5f, 4},
                 {8, 0.99f, 4}, {8, 0.2f, 0},      {14, 0.6f, 2},     {15, 1.0f, 5},
                 {5, 0.5f, 1},  {0, 9.5f / 13, 7}, {3, 5.5f / 12, 3}, {2, 7.5f / 13, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(m->applyEnumValue(c.param, c.value).choice, c.choice)
            << c.param << " " << c.value;
        // applyEnumValue both returns the decoded choice and keeps it for later reads.
        EXPECT_EQ(m->readChoice(c.param), c.choice);
    }
}

TEST(Levels, InterpolationTypeSelectsTheBuild) {
    auto m = makeModel();
    // Averaging keeps the square exactly at -1 and +1 at every octave; the spectral build does not.
    auto squareIsExact = [&] {
        // All but the smallest table are scanned. Lengths halve with each octave, from 8192 at 0
        // to 8 at 10.
        for (int octave = 0; octave < 11; ++octave) {
            const OctaveTable t = m->octaveTable(index(Slot::Square), octave);
            for (int j = 0; j < t.length; ++j) {
                if (std::fabs(t.samples[j]) != 1.0f) return false;
            }
        }
        return true;
    };
    EXPECT_TRUE(squareIsExact());
    // Changing the type has to rebuild existing tables, here and again on the way back, since no
    // waveform is edited in between.
    m->applyEnumValue(15, 1.0f);
    EXPECT_FALSE(squareIsExact());
    m->applyEnumValue(15, 0.2f);  // "linear with aliasing"
    EXPECT_TRUE(squareIsExact());
}

TEST(Levels, ARebuildPublishesANewCopyAndKeepsTheOldOneReadable) {
    auto m = makeModel();
    // Octave 5 has 8192 / 32 = 256 samples. The pointer is kept across the rebuild and read
    // afterwards, so the previous copy must stay allocated while a reader may still hold it.
    const OctaveTable before = m->octaveTable(index(Slot::Wavetable1), 5);
    EXPECT_EQ(before.length, 256);
    m->presetSaw();
    const OctaveTable after = m->octaveTable(index(Slot::Wavetable1), 5);
    EXPECT_NE(before.samples, after.samples);
    EXPECT_EQ(after.length, 256);
    for (int j = 0; j < before.length; ++j) ASSERT_TRUE(std::isfinite(before.samples[j]));
    EXPECT_EQ(m->levelTable(index(Slot::Wavetable1), 5), after.samples);
    // Octaves outside 0..11 and slots outside 0..8 read the nearest valid table.
    EXPECT_EQ(m->octaveTable(99, 99).length, 4);
    EXPECT_EQ(m->octaveTable(-5, -5).length, 8192);
}

TEST(Levels, DisplaySpectrumFollowsTheVisibleWavetable) {
    auto m = makeModel();
    m->applyEnumValue(14, 0.0f);
    m->presetSaw();  // wavetable 1 is a saw, the others keep the initial cycle
    // Copied at once, because later calls change what displaySpectrum() shows.
    std::vector<float> sawSpectrum(m->displaySpectrum(), m->displaySpectrum() + 256);
    m->applyEnumValue(14, 0.3f);  // "2"
    std::vector<float> initialSpectrum(m->displaySpectrum(), m->displaySpectrum() + 256);
    EXPECT_NE(sawSpectrum, initialSpectrum);
    // The 256 values form two halves of 128, and the initial cycle leaves the upper 64 of each at
    // exactly zero.
    for (int k = 64; k < 128; ++k) {
        EXPECT_EQ(initialSpectrum[static_cast<std::size_t>(k)], 0.0f);
        EXPECT_EQ(initialSpectrum[static_cast<std::size_t>(k + 128)], 0.0f);
    }
    // Program 1 still has the initial points, so its wavetable 2 has the same spectrum. A display
    // that followed the last table rendered, not the visible one, would pass here too if that
    // table were equal.
    m->switchProgram(1);  // renders all four wavetables; the spectrum still shows wavetable 2
    EXPECT_EQ(std::vector<float>(m->displaySpectrum(), m->displaySpectrum() + 256),
              initialSpectrum);
}

}  // namespace
