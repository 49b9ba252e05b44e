// Shared set-up of the audio tests: a model with the initial program and every choice at its
// first entry, parameter and route setters, and block rendering into vectors.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/Modulation.h"
#include "audio/ToneEngine.h"
#include "model/SynthModel.h"

namespace AudioTest {

constexpr float kRate = 44100.0f;

// The initial program, all choices 0, all routes off, note tables at `rate`.
inline std::unique_ptr<SynthModel> makeModel(float rate = kRate) {
    auto model = std::make_unique<SynthModel>();
    model->initProgram(model->getCurrentProgram());
    model->loadPoints();
    for (int i = 0; i < kNumEnumParams; ++i) {
        model->writeChoice(i, 0);
    }
    model->setSampleRate(rate);
    model->updateNoteTables();
    for (int r = 0; r < kNumRoutes; ++r) {
        model->renderModResponse(r);
    }
    return model;
}

inline void set(SynthModel& model, Param p, float value) { model.storeParam(index(p), value); }
inline void choose(SynthModel& model, Param p, int choice) { model.writeChoice(index(p), choice); }

// Route r with its response table rendered (middle point multiplicity `mid`).
inline void setRoute(SynthModel& model, int r, Audio::ModSource source,
                     Audio::ModDestination destination, int startAmount = 0, int endAmount = 127,
                     int mid = 1) {
    model.writeModRow(ModRow::Source, r, static_cast<int>(source));
    model.writeModRow(ModRow::Destination, r, static_cast<int>(destination));
    model.writeModRow(ModRow::StartAmount, r, startAmount);
    model.writeModRow(ModRow::EndAmount, r, endAmount);
    model.writeModRow(ModRow::MidMultiplicity, r, mid);
    model.renderModResponse(r);
}

inline void clearRoute(SynthModel& model, int r) {
    setRoute(model, r, Audio::ModSource::Off, Audio::ModDestination::Off);
}

// A plain voice: oscillator 1 at `type` (full volume, centred), the others off, no filters,
// attack 0, hold 0, decay 0 and full sustain: the voice sounds at once at level 1.
inline void plainVoice(SynthModel& model, int type = static_cast<int>(Slot::Sine)) {
    choose(model, Param::Osc1Type, type);
    choose(model, Param::Osc2Type, 0);
    choose(model, Param::Osc3Type, 0);
    choose(model, Param::Filter1Type, 0);
    choose(model, Param::Filter2Type, 0);
    set(model, Param::Osc1Volume, 1.0f);
    set(model, Param::VolEgAttack, 0.0f);
    set(model, Param::VolEgHold, 0.0f);
    set(model, Param::VolEgDecay, 0.0f);
    set(model, Param::VolEgSustain, 1.0f);
    set(model, Param::MasterVolume, 1.0f);
}

struct Stereo {
    std::vector<double> left;
    std::vector<double> right;
};

inline Stereo render(ToneEngine& engine, int frames) {
    Stereo out{std::vector<double>(frames), std::vector<double>(frames)};
    engine.render(out.left.data(), out.right.data(), frames);
    return out;
}

inline bool allFinite(const std::vector<double>& x) {
    return std::ranges::all_of(x, [](double v) { return std::isfinite(v); });
}

inline double peakOf(const std::vector<double>& x) {
    double peak = 0.0;
    for (double v : x) {
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}

}  // namespace AudioTest
