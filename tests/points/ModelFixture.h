// A model started with the initial programs, and helpers to look at its points and tables.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "model/SynthModel.h"

using PointTuple = std::tuple<std::int32_t, float, std::int32_t>;

inline std::vector<PointTuple> pointsOf(const PointSet& set) {
    std::vector<PointTuple> out;
    for (const Point* p : set) out.emplace_back(p->x, p->y, p->multiplicity);
    return out;
}

inline std::vector<float> levelOf(const SynthModel& m, int wavetable) {
    const float* level = m.level0(wavetable + 1);
    return {level, level + Wavetable::kLevel0Size};
}

// The initial cycle: (0, 0, 3), (2047, 1, 1), (4095, 0, 3), (6143, -1, 1), (8192, 0, 3).
const std::vector<PointTuple> kInitialCycle = {  // one copy per test file
    {0, 0.0f, 3},
    {2047, 1.0f, 1},
    {4095, 0.0f, 3},
    {6143, -1.0f, 1},
    {8192, 0.0f, 3}};

class ModelTest : public ::testing::Test {
protected:
    std::unique_ptr<SynthModel> m =
        std::make_unique<SynthModel>(SynthModel::Start::WithInitialPrograms);

    void edit(int wavetable) { m->writeChoice(index(Param::VisibleWavetable), wavetable); }
    PointSet& set(int wavetable) { return m->editablePoints(wavetable); }
};
