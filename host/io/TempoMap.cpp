/*
 * Turns MIDI ticks into time, and time into quarter notes and tempo, using integer units of 1/den
 * microseconds so that rounding does not build up over tempo changes. The constructor builds a
 * list of constant-tempo segments, each with its start time worked out from the ones before it.
 * Ticks are looked up by a segment's first tick, seconds by its start time. SMPTE files get one
 * segment and a ticksPerQuarter of 0, which the quarter and tempo queries test first.
 */
#include "host/io/TempoMap.h"

#include <algorithm>

namespace Host {

namespace {

constexpr std::uint64_t kMicrosPerSecond = 1000000;
constexpr std::uint64_t kUnitsMax = std::numeric_limits<std::uint64_t>::max();
constexpr std::uint64_t kDropFrameMicros = 100100;  // 29.97 fps: one frame is 100100/3 µs
constexpr std::uint64_t kDropFrameDivisor = 3;
constexpr double kSmpteBpm = 120.0;  // shown for SMPTE files, which have no tempo

std::uint64_t saturatingMul(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r = 0;
    return __builtin_mul_overflow(a, b, &r) ? kUnitsMax : r;
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r = 0;
    return __builtin_add_overflow(a, b, &r) ? kUnitsMax : r;
}

}  // namespace

TempoMap::TempoMap(const MidiDivision& division, const std::vector<TempoChange>& changes) {
    if (division.smpte) {
        // Fixed tick length: 1 / (frames per second × ticks per frame) seconds.
        const std::uint64_t tpf = division.ticksPerFrame ? division.ticksPerFrame : 1;
        if (division.framesPerSecond == 29) {
            // Kept as a fraction because 100100/3 µs is no whole number: the 3 goes into den, the
            // 100100 into num.
            den = kDropFrameDivisor * tpf;
            segments.push_back({0, 0, kDropFrameMicros});
        } else {
            // 25 frames of 40 ticks give den 1000 and num 1000000, so one tick lasts 1000 µs.
            den = std::max<std::uint64_t>(division.framesPerSecond, 1) * tpf;
            segments.push_back({0, 0, kMicrosPerSecond});
        }
        return;
    }
    // A tick lasts microsPerQuarter / den µs; the lower bound of 1 keeps later divisions by den
    // from hitting zero.
    den = std::max<std::uint64_t>(division.ticksPerQuarter, 1);
    ticksPerQuarter = static_cast<double>(den);
    segments.push_back({0, 0, kDefaultMicrosPerQuarter});
    for (const TempoChange& change : changes) {
        // Uses the segments built so far, so the changes must come in ascending tick order; the
        // binary searches rely on it as well.
        const std::uint64_t start = unitsAt(change.tick);
        if (segments.back().tick == change.tick) {
            segments.back().num = change.microsPerQuarter;  // the later change at a tick wins
        } else {
            segments.push_back({change.tick, start, change.microsPerQuarter});
        }
    }
}

std::uint64_t TempoMap::unitsAt(std::uint64_t tick) const {
    // Finds the last segment starting at or before the tick. The first starts at tick 0, so after
    // - 1 always exists.
    auto after = std::upper_bound(segments.begin(), segments.end(), tick,
                                  [](std::uint64_t t, const Segment& s) { return t < s.tick; });
    const Segment& s = *(after - 1);
    return saturatingAdd(s.units, saturatingMul(tick - s.tick, s.num));
}

std::int64_t TempoMap::frameAt(std::uint64_t tick, std::uint32_t sampleRate) const {
    const std::uint64_t units = unitsAt(tick);
    if (units == kUnitsMax) {
        return kSaturated;
    }
    // frame = round(units × rate / (den × 10^6)), split so that no product overflows.
    const std::uint64_t perSecond = den * kMicrosPerSecond;
    // With den 480, 500000 µs per quarter and 48000 Hz, tick 480 is 240000000 units: no whole
    // second, and the rest gives frame 24000.
    const std::uint64_t seconds = units / perSecond;
    const std::uint64_t rest = units % perSecond;
    const std::uint64_t whole = saturatingMul(seconds, sampleRate);
    const std::uint64_t part = (rest * sampleRate + perSecond / 2) / perSecond;
    const std::uint64_t frame = saturatingAdd(whole, part);
    if (frame >= static_cast<std::uint64_t>(kSaturated)) {
        return kSaturated;
    }
    return static_cast<std::int64_t>(frame);
}

double TempoMap::secondsAt(std::uint64_t tick) const {
    return static_cast<double>(unitsAt(tick)) / static_cast<double>(den) /
           static_cast<double>(kMicrosPerSecond);
}

const TempoMap::Segment& TempoMap::segmentAtSeconds(double seconds) const {
    const double units = seconds * static_cast<double>(kMicrosPerSecond) * static_cast<double>(den);
    auto after =
        std::upper_bound(segments.begin(), segments.end(), units, [](double u, const Segment& s) {
            return u < static_cast<double>(s.units);
        });
    // Only a negative time comes before the first segment, and it is given that segment.
    return after == segments.begin() ? segments.front() : *(after - 1);
}

double TempoMap::quartersAt(double seconds) const {
    if (ticksPerQuarter <= 0.0) {
        return seconds * kSmpteBpm / 60.0;
    }
    const Segment& s = segmentAtSeconds(seconds);
    const double units = seconds * static_cast<double>(kMicrosPerSecond) * static_cast<double>(den);
    // A tempo of 0 µs per quarter takes no time, so the position stays at the segment's first tick
    // instead of dividing by zero.
    const double ticks =
        static_cast<double>(s.tick) +
        (s.num ? (units - static_cast<double>(s.units)) / static_cast<double>(s.num) : 0.0);
    return ticks / ticksPerQuarter;
}

double TempoMap::bpmAt(double seconds) const {
    if (ticksPerQuarter <= 0.0) {
        return kSmpteBpm;
    }
    const Segment& s = segmentAtSeconds(seconds);
    return s.num ? 60.0 * static_cast<double>(kMicrosPerSecond) / static_cast<double>(s.num)
                 : kSmpteBpm;
}

}  // namespace Host
