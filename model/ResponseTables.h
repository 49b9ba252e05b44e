// The response tables of the four modulation routes: for the note and velocity sources, the
// route's amount over key 0..127, a B-spline from the start amount through the middle point to
// the end amount.
//
// Threads: the audio thread reads entries whole (relaxed atomics); render runs on one non-audio
// thread at a time (the model's edit lock), each entry written whole.
#pragma once

#include <array>
#include <cstdint>

#include "model/ProgramRecord.h"

constexpr int kResponseSize = 128;

// A route's rows that shape its response table, as stored (any values).
struct ResponseShape {
    std::int32_t startAmount;
    std::int32_t endAmount;
    std::int32_t midX;
    std::int32_t midY;
    std::int32_t midMultiplicity;
};

class ResponseTables {
public:
    // Entry key of route's table; 0 outside the routes and keys. Any thread.
    double at(int route, int key) const noexcept;
    // Renders route's table; fields outside their ranges are read at the nearest limit.
    void render(int route, const ResponseShape& shape) noexcept;

private:
    alignas(8) std::array<std::array<double, kResponseSize>, kNumRoutes> tables{};
};
