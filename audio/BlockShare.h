// Per-sample results that one voice of a render group worked out and a later voice of the group
// with the same inputs copies instead of working out again: the sines of an LFO (voices whose
// LFOs started together at one rate) and the pitch factors (voices with the same pitch sums).
// The values stay in the first voice's scratch buffers, which stay untouched until the group
// ends; the engine clears the record at the start of each group. Audio thread.
#pragma once

#include <cstdint>
#include <cstring>

#include "audio/Processor.h"
#include "audio/SameBits.h"

namespace Audio {

struct BlockShare {
    static constexpr int kMaxEntries = 16;

    // sin(phase + j increment) for j < count, as the phase chain gives them (or nullptr), and the
    // phase after.
    struct Sines {
        double phase;
        double increment;
        int count;
        const double* values;
        double endPhase;
    };
    // 2^(sum[j] / 3) for j < count.
    struct Powers {
        const double* sums;
        const double* values;
        int count;
    };

    Sines sines[kMaxEntries];
    Powers powers[kMaxEntries];
    int numSines = 0;
    int numPowers = 0;

    void clear() noexcept {
        numSines = 0;
        numPowers = 0;
    }

    // An earlier voice's phase chain with the same phase, increment and count (bit for bit),
    // with its sines when `values` (an LFO that only moved on has none).
    const Sines* findSines(double phase, double increment, int count, bool values) const noexcept {
        for (int i = 0; i < numSines; ++i) {
            const Sines& s = sines[i];
            if (s.count == count && (!values || s.values != nullptr) && sameBits(s.phase, phase) &&
                sameBits(s.increment, increment)) {
                return &s;
            }
        }
        return nullptr;
    }
    void addSines(const Sines& s) noexcept {
        if (numSines < kMaxEntries) {
            sines[numSines++] = s;
        }
    }

    // The factors of an earlier voice whose pitch sums hold the same bits.
    const double* findPowers(const double* sums, int count) const noexcept {
        for (int i = 0; i < numPowers; ++i) {
            const Powers& p = powers[i];
            if (p.count == count &&
                Audio::sameBits(p.sums, sums, static_cast<std::size_t>(count))) {
                return p.values;
            }
        }
        return nullptr;
    }
    void addPowers(const Powers& p) noexcept {
        if (numPowers < kMaxEntries) {
            powers[numPowers++] = p;
        }
    }

private:
    static bool sameBits(double a, double b) noexcept {
        std::uint64_t x;
        std::uint64_t y;
        std::memcpy(&x, &a, sizeof x);
        std::memcpy(&y, &b, sizeof y);
        return x == y;
    }
};

}  // namespace Audio
