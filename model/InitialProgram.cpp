/*
 * Builds the starting record in one pass: zeroed bytes first, then the tag and name, parameter
 * defaults and route rows from their tables, and one shared cycle copied into each wavetable.
 */
#include "model/InitialProgram.h"

#include <algorithm>
#include <cstring>

#include "model/Parameters.h"
#include "model/Routes.h"

ProgramRecord initialProgram() {
    ProgramRecord program{};
    program.tag = kCurrentTag;
    // Copies the four letters without a terminator.
    std::memcpy(program.name, "Init", 4);
    for (int p = 0; p < kNumParams; ++p) program.params[p] = paramInfo(p).defaultValue;
    for (int r = 0; r < kNumModRows; ++r) {
        for (int c = 0; c < kNumRoutes; ++c) {
            program.modRows[r][c] = kRouteRows[static_cast<std::size_t>(r)].initial;
        }
    }
    for (int t = 0; t < kNumWavetables; ++t) {
        std::copy(kInitialPoints.begin(), kInitialPoints.end(), program.points[t]);
        program.pointCounts[t] = static_cast<std::int32_t>(kInitialPoints.size());
    }
    return program;
}
