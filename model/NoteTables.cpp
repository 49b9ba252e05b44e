/*
 * Fills lookup tables by note and velocity. The constructor sets the velocity maps once, while the
 * note tables are rebuilt by update() at construction and after each accepted rate change.
 */
#include "model/NoteTables.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "model/Routes.h"

namespace {

constexpr double kNote0Base = 6.875;                       // three semitones below note 0
constexpr double kSemitoneExponent = 0.08333333333333333;  // 1/12

}  // namespace

static_assert(std::atomic_ref<double>::is_always_lock_free);

NoteTables::NoteTables() noexcept {
    for (int v = 0; v < kNumNotes; ++v) {
        velocityMap[0][static_cast<std::size_t>(v)] = 1.0;
        velocityMap[1][static_cast<std::size_t>(v)] = v * kOneOver127;
        // The falling map mirrors the rising one: velocity 0 takes the factor 127, velocity 127
        // takes 0.
        velocityMap[2][static_cast<std::size_t>(v)] = (kNumNotes - 1 - v) * kOneOver127;
    }
    update();
}

void NoteTables::setSampleRate(float newRate) noexcept {
    // The negated comparison also rejects NaN.
    if (!(newRate > 0.0f) || !std::isfinite(newRate)) return;
    rate.store(newRate, std::memory_order_relaxed);
    // The rate must be stored first, because update() reads it back.
    update();
}

void NoteTables::update() noexcept {
    const double a = std::pow(2.0, kSemitoneExponent);
    // Three semitone steps lead to note 0 at about 8.18 Hz; note 69 then lands on 440 Hz.
    double f = kNote0Base * a * a * a;
    const double k = 8192.0 / static_cast<double>(sampleRate());
    for (std::size_t n = 0; n < kNumNotes; ++n) {
        std::atomic_ref<double>(noteFrequency[n]).store(f, std::memory_order_relaxed);
        std::atomic_ref<double>(notePhaseStep[n]).store(k * f, std::memory_order_relaxed);
        f *= a;
    }
}

double NoteTables::velocityValue(int map, int velocity) const noexcept {
    return velocityMap[static_cast<std::size_t>(std::clamp(map, 0, kNumVelocityMaps - 1))]
                      [static_cast<std::size_t>(std::clamp(velocity, 0, kNumNotes - 1))];
}
