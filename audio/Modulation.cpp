/*
 * Turns the model's route settings into control signals for a voice. Settings are read and limited
 * into a RouteSet first; sumRoutes then walks that set for one destination, gets each source
 * through signalOf and scales it by the route's amounts. filterInput builds on sumRoutes and adds
 * the limit to 0..1. Note and Velocity routes have no per-sample signal, so sumRoutes passes over
 * them.
 */
#include "audio/Modulation.h"

#include <algorithm>
#include <cmath>

#include "model/SynthModel.h"

namespace Audio {

// Any thread. Amounts outside 0..127 (possible in a foreign chunk) are limited, so that no
// route can scale a signal beyond the designed range.
Route readRoute(const SynthModel& model, int route) noexcept {
    // An unknown code becomes 0, not the nearest valid code, so a bad value cannot select an
    // unrelated source or destination.
    const auto code = [&](ModRow row, int count) {
        const int value = static_cast<int>(model.readModRow(row, route));
        return (value >= 0 && value < count) ? value : 0;
    };
    Route r;
    r.source = static_cast<ModSource>(code(ModRow::Source, kNumModSources));
    r.destination = static_cast<ModDestination>(code(ModRow::Destination, kNumModDestinations));
    r.startAmount = std::clamp<int>(model.readModRow(ModRow::StartAmount, route), 0, kMaxAmount);
    r.endAmount = std::clamp<int>(model.readModRow(ModRow::EndAmount, route), 0, kMaxAmount);
    r.index = route;
    return r;
}

// Any thread.
RouteSet readRoutes(const SynthModel& model) noexcept {
    RouteSet set;
    // Array position equals route number, which gives sumRoutes its order of addition.
    for (int i = 0; i < kNumRoutes; ++i) {
        set.routes[i] = readRoute(model, i);
    }
    return set;
}

// Any thread.
double responseAt(const SynthModel& model, const Route& route, int key) noexcept {
    // The key is limited before the lookup, so -1 reads entry 0.
    const double value = model.readModResponse(route.index, std::clamp(key, 0, kNumNotes - 1));
    return std::isfinite(value) ? value : 0.0;
}

// Any thread.
double routeValue(const Route& route, double s) noexcept {
    // Start may lie above end, which inverts the response: 127 and 0 give 1 at s = 0 and 0 at s =
    // 1.
    return (static_cast<double>(route.endAmount - route.startAmount) * s + route.startAmount) *
           kOneOver127;
}

// Any thread.
double lfoAmount(const Route& route) noexcept { return 1.0 - route.startAmount * kTwoOver127; }

// Any thread.
double pitchLfoAmount(const Route& route) noexcept { return route.startAmount * kTwoOver127 - 1.0; }

// Any thread.
const double* signalOf(const ModSignals& signals, ModSource source) noexcept {
    switch (source) {
    case ModSource::Lfo1:
        return signals.lfo[0];
    case ModSource::Lfo2:
        return signals.lfo[1];
    case ModSource::MasterLfo1:
        return signals.masterLfo[0];
    case ModSource::MasterLfo2:
        return signals.masterLfo[1];
    case ModSource::Eg1:
        return signals.eg[0];
    case ModSource::Eg2:
        return signals.eg[1];
    default:
        return nullptr;
    }
}

namespace {

// An LFO route's value is k s; written alone so that no offset is added. Audio thread.
void applyScaled(double* out, const double* s, int n, double gain, bool first,
                 double base) noexcept {
    // The first route stores instead of adding, so base enters the sum once and out needs no
    // clearing beforehand.
    if (first) {
        for (int j = 0; j < n; ++j) {
            out[j] = base + gain * s[j];
        }
    } else {
        for (int j = 0; j < n; ++j) {
            out[j] += gain * s[j];
        }
    }
}

}  // namespace

// Audio thread.
bool sumRoutes(const RouteSet& routes, ModDestination destination, const ModSignals& signals,
               RouteScale scale, double base, double* out, int n) noexcept {
    bool written = false;
    for (const Route& route : routes.routes) {
        if (route.destination != destination || !isSignalSource(route.source)) {
            continue;
        }
        const double* s = signalOf(signals, route.source);
        // Skipping here leaves written unchanged, so the next usable route still does the initial
        // store.
        if (s == nullptr) {
            continue;
        }
        if (isLfoSource(route.source)) {
            // Only startAmount sets an LFO's depth; endAmount has no effect. Amount 0 gives 1, or
            // -1 for pitch, and no whole amount gives exactly zero: 63 leaves about 0.008.
            const double k =
                (scale == RouteScale::Pitch) ? pitchLfoAmount(route) : lfoAmount(route);
            applyScaled(out, s, n, k, !written, base);
        } else if (scale == RouteScale::Level) {
            // E = (span s + start) / 127
            const double span = route.endAmount - route.startAmount;
            const double start = route.startAmount;
            if (!written) {
                for (int j = 0; j < n; ++j) {
                    out[j] = base + (span * s[j] + start) * kOneOver127;
                }
            } else {
                for (int j = 0; j < n; ++j) {
                    out[j] += (span * s[j] + start) * kOneOver127;
                }
            }
        } else {
            // Pan: 2 E - 1; pitch: E - 0.5.
            const double span = route.endAmount - route.startAmount;
            const double start = route.startAmount;
            // Moves E from 0..1 to -1..1 for pan or -0.5..0.5 for pitch, so E = 0.75 adds 0.5 or
            // 0.25. The shift belongs to each route, so every envelope route is centred by itself
            // before the sum.
            const double factor = (scale == RouteScale::Bipolar) ? 2.0 : 1.0;
            const double shift = (scale == RouteScale::Bipolar) ? 1.0 : 0.5;
            if (!written) {
                for (int j = 0; j < n; ++j) {
                    out[j] = base + (factor * ((span * s[j] + start) * kOneOver127) - shift);
                }
            } else {
                for (int j = 0; j < n; ++j) {
                    out[j] += factor * ((span * s[j] + start) * kOneOver127) - shift;
                }
            }
        }
        written = true;
    }
    return written;
}

// Audio thread. The sum of all routes is clamped, not each route.
bool filterInput(const RouteSet& routes, ModDestination destination, const ModSignals& signals,
                 double base, double* out, int n, double& constant) noexcept {
    // Set on both paths, though it describes the block only when false is returned.
    constant = std::clamp(base, 0.0, 1.0);
    // The unclamped base goes into the sum: base 1.2 with a route value of -0.5 gives 0.7, where
    // clamping first would give 0.5.
    if (!sumRoutes(routes, destination, signals, RouteScale::Level, base, out, n)) {
        return false;
    }
    // std::clamp's choices, written as selects so that the loop vectorises.
    for (int j = 0; j < n; ++j) {
        const double v = out[j];
        out[j] = v < 0.0 ? 0.0 : (1.0 < v ? 1.0 : v);
    }
    return true;
}

}  // namespace Audio
