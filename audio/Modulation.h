// The modulation routes as a voice applies them: source and destination codes, the value of a
// route, how routes into one destination combine, and the balance rule shared by every pan.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>

#include "model/ProgramRecord.h"
#include "model/Routes.h"

class SynthModel;

namespace Audio {

// The codes and amount scale are the model's (model/Routes.h).
using ::kMaxAmount;
using ::kNumModDestinations;
using ::kNumModSources;
using ::kOneOver127;
using ::ModDestination;
using ::ModSource;
// 2/127 in single precision widened to double, the scale of an LFO depth.
constexpr double kTwoOver127 = static_cast<double>(2.0f / 127.0f);
// Octaves of pitch per unit of the pitch sum.
constexpr double kPitchOctavesPerUnit = 0.3333333333333333;

// One route of the current program, its codes and amounts limited to their ranges (codes out of
// range read as "off").
struct Route {
    ModSource source = ModSource::Off;
    ModDestination destination = ModDestination::Off;
    int startAmount = 0;  // 0..127
    int endAmount = 0;    // 0..127
    int index = 0;        // route number 0..3, for its response table
};

// The four routes, read once per block (or at a note start).
struct RouteSet {
    std::array<Route, kNumRoutes> routes{};

    // True when a route with an LFO or EG source goes to `destination`.
    bool modulates(ModDestination destination) const noexcept;
    // True when a route reads `source` per sample in this block (or, for a Master LFO, at a
    // note's start into "Tone Pan Start").
    bool reads(ModSource source) const noexcept;
    // True when any route goes to `destination`.
    bool reaches(ModDestination destination) const noexcept;
};

// The per-sample source signals of one voice for one block, at the voice's positions j = 0..n-1
// (the Master-LFO pointers already offset to the voice's first frame).
struct ModSignals {
    const double* lfo[2] = {nullptr, nullptr};
    const double* masterLfo[2] = {nullptr, nullptr};
    const double* eg[2] = {nullptr, nullptr};
};

// How a destination uses an envelope's route value E and an LFO's depth.
enum class RouteScale : int {
    Level,    // cutoff, resonance: E; LFO k s
    Bipolar,  // pan: 2 E - 1; LFO k s
    Pitch,    // pitch: E - 0.5; LFO k' s
};

// Any thread.
Route readRoute(const SynthModel& model, int route) noexcept;
RouteSet readRoutes(const SynthModel& model) noexcept;
// The route's response at a note or velocity 0..127; a non-finite entry reads as 0.
double responseAt(const SynthModel& model, const Route& route, int key) noexcept;

constexpr bool isLfoSource(ModSource s) {
    return s >= ModSource::Lfo1 && s <= ModSource::MasterLfo2;
}
constexpr bool isEgSource(ModSource s) { return s == ModSource::Eg1 || s == ModSource::Eg2; }
constexpr bool isSignalSource(ModSource s) { return isLfoSource(s) || isEgSource(s); }

// Any thread.
inline bool RouteSet::modulates(ModDestination destination) const noexcept {
    return std::any_of(routes.begin(), routes.end(), [destination](const Route& r) {
        return r.destination == destination && isSignalSource(r.source);
    });
}

// Any thread.
inline bool RouteSet::reads(ModSource source) const noexcept {
    const bool master = source == ModSource::MasterLfo1 || source == ModSource::MasterLfo2;
    return std::any_of(routes.begin(), routes.end(), [source, master](const Route& r) {
        return r.source == source && r.destination != ModDestination::Off &&
               (master || r.destination != ModDestination::TonePanStart);
    });
}

// Any thread.
inline bool RouteSet::reaches(ModDestination destination) const noexcept {
    return std::any_of(routes.begin(), routes.end(), [destination](const Route& r) {
        return r.destination == destination && r.source != ModSource::Off;
    });
}

constexpr bool isKeySource(ModSource s) { return s == ModSource::Note || s == ModSource::Velocity; }

// E = ((endAmount - startAmount) s + startAmount) / 127.
double routeValue(const Route& route, double s) noexcept;
// k = 1 - 2 startAmount / 127: the depth of an LFO into volume, pan, cutoff and resonance.
double lfoAmount(const Route& route) noexcept;
// k' = 2 startAmount / 127 - 1: the depth of an LFO into pitch (the opposite sign).
double pitchLfoAmount(const Route& route) noexcept;

// The signal of a per-sample source (null for "off", Note and Velocity).
const double* signalOf(const ModSignals& signals, ModSource source) noexcept;

// Sums the routes with an LFO or EG source into `destination`, in route order: the first writes
// out[j] = base + value[j], later ones add value[j]. Returns false (out untouched) when no route
// contributed. Audio thread.
bool sumRoutes(const RouteSet& routes, ModDestination destination, const ModSignals& signals,
               RouteScale scale, double base, double* out, int n) noexcept;

// A filter's cutoff or resonance for one block: when modulated, the clamped per-sample values
// are written to `out` and true is returned; otherwise `constant` is the clamped base.
// Audio thread.
bool filterInput(const RouteSet& routes, ModDestination destination, const ModSignals& signals,
                 double base, double* out, int n, double& constant) noexcept;

// Balance rule of the oscillator pan and the tone pan: p clamped to [-1, 1]; p >= 0 scales the
// left channel by 1 - p, p < 0 the right channel by 1 + p.
struct PanGains {
    double left;
    double right;
};
// Any thread.
inline PanGains panLaw(double p) noexcept {
    const double x = std::isnan(p) ? 0.0 : std::clamp(p, -1.0, 1.0);
    return PanGains{x >= 0.0 ? 1.0 - x : 1.0, x >= 0.0 ? 1.0 : 1.0 + x};
}

}  // namespace Audio
