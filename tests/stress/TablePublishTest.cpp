// A slot's levels are published whole: a reader bracketed like an audio block sees, for the whole
// block, one complete build of the slot, never a build being written and never an older one than
// before. The builder cycles through seven constant cycles whose complete levels are known, so
// that the copy being rewritten always held another shape than the one written into it.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "StressSupport.h"

namespace {

using Stress::Budget;

constexpr auto kRunTime = std::chrono::milliseconds(2000);
constexpr long kBuildFloor = 60;
constexpr long kBuildCeiling = 100000;
constexpr int kShapes = 7;  // builds cycle through constant cycles 1/8 .. 7/8
constexpr float kShapeStep = 0.125f;
constexpr int kWavetable = 0;  // drawn wavetable 1, table slot 1
constexpr int kSlot = 1;
constexpr int kPassesPerBlock = 4;  // a block reads its tables this often, yielding between

using Octaves = std::array<OctaveTable, Wavetable::kNumOctaves>;
// Samples and slopes of one octave.
struct Level {
    std::vector<float> samples, delta;
};
using Levels = std::array<Level, Wavetable::kNumOctaves>;

// The octaves of the slot, fetched one by one as oscillators do (each may come from another
// build if a rebuild lands between two fetches).
Octaves fetch(const SynthModel& model) {
    Octaves octaves;
    for (int b = 0; b < Wavetable::kNumOctaves; ++b) octaves[b] = model.octaveTable(kSlot, b);
    return octaves;
}

Levels copyOf(const Octaves& octaves) {
    Levels out;
    for (int b = 0; b < Wavetable::kNumOctaves; ++b) {
        const OctaveTable& t = octaves[b];
        out[b] = {{t.samples, t.samples + t.length}, {t.delta, t.delta + t.length}};
    }
    return out;
}

bool equals(const OctaveTable& t, const Level& reference) {
    for (int j = 0; j < t.length; ++j) {
        if (t.samples[j] != reference.samples[j] || t.delta[j] != reference.delta[j]) return false;
    }
    return true;
}

// Build k renders shape k % kShapes: a constant cycle.
int shapeOf(long k) { return static_cast<int>(k % kShapes); }

struct ReaderFindings {
    long blocks = 0;
    long failures = 0;
    long changes = 0;  // blocks that saw another build than the block before
    std::string first;
};

TEST(TablePublish, ReaderSeesOneWholeBuildPerBlockWhileSlotIsRebuilt) {
    auto model = std::make_unique<SynthModel>(SynthModel::Start::WithInitialPrograms);
    model->applyEnumValue(index(Param::InterpolationType), 0.2f);  // "linear with aliasing"
    model->writeChoice(index(Param::VisibleWavetable), kWavetable);

    auto build = [&](long k) {
        const float value = static_cast<float>(shapeOf(k) + 1) * kShapeStep;
        SynthModel::Edit edit = model->edit();
        PointSet& set = edit.editablePoints(kWavetable);
        set.clear();
        set.add(0, value, 3);
        set.add(kPointXMax, value, 3);
        edit.renderWavetable(kWavetable);
    };
    // The complete levels of every shape, as the model builds them.
    std::vector<Levels> reference;
    for (int s = 0; s < kShapes; ++s) {
        build(s);
        reference.push_back(copyOf(fetch(*model)));
    }
    // Which shape an octave holds, told by a sample in the middle of the cycle; -1 if none.
    auto shapeAt = [&](const OctaveTable& t, int b) {
        const int probe = t.length / 2;
        for (int s = 0; s < kShapes; ++s) {
            if (t.samples[probe] == reference[s][b].samples[probe]) return s;
        }
        return -1;
    };
    for (int s = 1; s < kShapes; ++s) {
        for (int b = 0; b < Wavetable::kNumOctaves; ++b) {
            const std::size_t probe = reference[s][b].samples.size() / 2;
            ASSERT_NE(reference[s][b].samples[probe], reference[s - 1][b].samples[probe]);
        }
    }

    const long firstBuild = kShapes;         // build numbers go on from the references
    std::atomic<long> started{kShapes - 1};  // builds begun: the newest the reader may see
    std::atomic<bool> done{false};
    ReaderFindings found;
    Stress::StartGate gate(2);

    std::thread reader([&] {
        gate.arriveAndWait();
        long seen = kShapes - 1;  // the build the last block played
        while (!done.load()) {
            model->beginAudioBlock();
            // Like oscillators: the tables are fetched once at the start of the block.
            const Octaves octaves = fetch(*model);
            const long newest = started.load();
            std::array<int, Wavetable::kNumOctaves> shapes;
            bool whole = true;
            for (int b = 0; b < Wavetable::kNumOctaves; ++b) {
                shapes[b] = shapeAt(octaves[b], b);
                whole = whole && shapes[b] >= 0;
            }
            for (int pass = 0; whole && pass < kPassesPerBlock; ++pass) {
                for (int b = 0; whole && b < Wavetable::kNumOctaves; ++b) {
                    whole = equals(octaves[b], reference[static_cast<std::size_t>(shapes[b])][b]);
                }
                std::this_thread::yield();
            }
            model->endAudioBlock();
            // Each octave plays the first build at or after the one before with its shape; none
            // may be newer than the builds begun.
            long build = seen;
            bool inOrder = whole;
            for (int b = 0; inOrder && b < Wavetable::kNumOctaves; ++b) {
                while (shapeOf(build) != shapes[b]) ++build;
                inOrder = build <= newest;
            }
            if (!inOrder && found.failures++ == 0) {
                found.first =
                    "block " + std::to_string(found.blocks) +
                    (whole ? " played an older build than before" : " played a build not whole");
            }
            if (inOrder && build != seen) ++found.changes;
            if (inOrder) seen = build;
            ++found.blocks;
        }
    });

    gate.arriveAndWait();
    const Budget budget(kRunTime, kBuildFloor, kBuildCeiling);
    long k = firstBuild;
    for (; budget.more(k - firstBuild); ++k) {
        started.store(k);
        build(k);
    }
    done.store(true);
    reader.join();

    EXPECT_EQ(found.failures, 0) << found.first;
    EXPECT_GT(found.changes, 1) << "the reader never saw a rebuild land";
    std::printf("builds %ld, reader blocks %ld, changes seen %ld\n", k - firstBuild, found.blocks,
                found.changes);
}

}  // namespace
