#include "audio/Tone.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "audio/Simd.h"
#include "audio/VecMath.h"
#include "audio/VoiceMix.h"
#include "model/SynthModel.h"

using Audio::ModDestination;
using Audio::ModSource;
using Audio::Route;
using Audio::RouteScale;

namespace {

constexpr int kNumVelocityMapChoices = 3;
// Destinations of the two filter slots.
constexpr ModDestination kCutoffOf[Tone::kNumFilters] = {ModDestination::Filter1Cutoff,
                                                         ModDestination::Filter2Cutoff};
constexpr ModDestination kResonanceOf[Tone::kNumFilters] = {ModDestination::Filter1Resonance,
                                                            ModDestination::Filter2Resonance};

// Audio thread.
bool withinLimit(const double* x, int n) noexcept {
    std::uint64_t flags = 0;
    for (int j = 0; j < n; ++j) {
        flags |= Audio::limitFlag(x[j]);
    }
    return (flags >> 63) == 0;
}

// Any thread.
int velocityMap(const SynthModel& model, Param map) noexcept {
    return std::clamp(model.readChoice(index(map)), 0, kNumVelocityMapChoices - 1);
}

template <std::size_t... I>
std::array<Audio::Eg, sizeof...(I)> makeEgs(const SynthModel& model, std::index_sequence<I...>) {
    return {Audio::Eg(model, static_cast<int>(I))...};
}

template <std::size_t... I>
std::array<Audio::ToneLfo, sizeof...(I)> makeLfos(const SynthModel& model,
                                                  std::index_sequence<I...>) {
    return {Audio::ToneLfo(model, static_cast<int>(I))...};
}

template <std::size_t... I>
std::array<Audio::Oscillator, sizeof...(I)> makeOscs(const SynthModel& model, double* out,
                                                     std::index_sequence<I...>) {
    return {Audio::Oscillator(model, static_cast<int>(I), out)...};
}

}  // namespace

// Construction allocates (the volume envelope, the filter objects); never on the audio thread.
// The mix-out reads a block the Vol-EG holds at one level as that level.
Tone::Tone(const SynthModel& model, double* oscBuffer)
    : model(model), volEg(std::make_unique<Audio::VolEg>(model)),
      egs(makeEgs(model, std::make_index_sequence<kNumEgs>())),
      filterBanks{Audio::FilterBank(model, 0), Audio::FilterBank(model, 1)},
      lfos(makeLfos(model, std::make_index_sequence<kNumLfos>())),
      oscs(makeOscs(model, oscBuffer, std::make_index_sequence<kNumOscillators>())) {
    volEg->skipFlatBlocks(true);
}

Tone::~Tone() = default;

// Audio thread.
void Tone::start(int noteNumber, int noteVelocity, int offset) noexcept {
    note = std::clamp(noteNumber, 0, kNumNotes - 1);
    velocity = std::clamp(noteVelocity, 1, kNumNotes - 1);
    startOffset = std::clamp(offset, 0, Audio::kMaxBlock - 1);
    firstBlock = true;
    panOffset = 0.0;
    std::fill(std::begin(cutoffOffset), std::end(cutoffOffset), 0.0);
    std::fill(std::begin(resonanceOffset), std::end(resonanceOffset), 0.0);

    volEg->start(model.velocityValue(velocityMap(model, Param::VolEgVelocityMap), velocity),
                 startOffset);
    for (int i = 0; i < kNumEgs; ++i) {
        const Param map = paramAt(index(Param::Eg1VelocityMap) + i);
        egs[i].start(model.velocityValue(velocityMap(model, map), velocity), startOffset);
    }
    for (Audio::Oscillator& osc : oscs) {
        osc.start(note);
    }
    for (int i = 0; i < kNumLfos; ++i) {
        const Param map = paramAt(index(Param::Lfo1VelocityMap) + i);
        lfos[i].start(note, model.velocityValue(velocityMap(model, map), velocity));
    }
    // Only the selected filter of each slot starts afresh; the others keep their state.
    for (Audio::FilterBank& bank : filterBanks) {
        bank.selected().reset();
    }
    applyKeyRoutes();
}

// Audio thread.
void Tone::release(int offset) noexcept {
    const int at = std::clamp(offset, 0, Audio::kMaxBlock - 1);
    volEg->release(at);
    for (Audio::Eg& eg : egs) {
        eg.release(at);
    }
}

// Audio thread. T = the route's response at the note or velocity: pan 1 - 2T (T = 1 is fully
// left), cutoff and resonance + T; volume is applied per block, pitch has no key response.
void Tone::applyKeyRoutes() noexcept {
    const Audio::RouteSet routes = Audio::readRoutes(model);
    for (const Route& route : routes.routes) {
        if (!Audio::isKeySource(route.source)) {
            continue;
        }
        const int key = (route.source == ModSource::Note) ? note : velocity;
        const double t = Audio::responseAt(model, route, key);
        switch (route.destination) {
        case ModDestination::TonePan:
        case ModDestination::TonePanStart:
            panOffset += 1.0 - 2.0 * t;
            break;
        case ModDestination::Filter1Cutoff:
            cutoffOffset[0] += t;
            break;
        case ModDestination::Filter2Cutoff:
            cutoffOffset[1] += t;
            break;
        case ModDestination::Filter1Resonance:
            resonanceOffset[0] += t;
            break;
        case ModDestination::Filter2Resonance:
            resonanceOffset[1] += t;
            break;
        default:
            break;
        }
    }
}

// Audio thread. factor[j] = 2^(sum[j] / 3): an LFO bends by up to a third of an octave.
// Voices of the group with the same sums take the factors of the first of them.
bool Tone::pitchFactor(const Audio::RouteSet& routes, const Audio::ModSignals& signals, int n,
                       Audio::BlockShare& share) noexcept {
    const double* sum = buffers->pitchSum;
    double* factor = buffers->pitch;
    if (!Audio::sumRoutes(routes, ModDestination::TonePitch, signals, RouteScale::Pitch, 0.0,
                          buffers->pitchSum, n)) {
        return false;
    }
    if (const double* earlier = share.findPowers(sum, n)) {
        std::copy(earlier, earlier + n, factor);
        return true;
    }
    for (int j = 0; j < n; ++j) {
        factor[j] = sum[j] * Audio::kPitchOctavesPerUnit;
    }
    Audio::Math::exp2Array(factor, factor, n);
    share.addPowers({sum, factor, n});
    return true;
}

// Audio thread. Wavetable oscillators alone are rendered and mixed in one pass; with a noise
// oscillator among them each is rendered and mixed in turn (the same sums either way).
void Tone::renderOscillators(const double* factor, int n) noexcept {
    Audio::Oscillator* tables[kNumOscillators];
    int numTables = 0;
    bool noise = false;
    for (Audio::Oscillator& osc : oscs) {
        const int type = osc.type();
        noise = noise || type == kNoiseOscillator;
        if (type != Audio::kOscillatorOff && type != kNoiseOscillator) {
            tables[numTables++] = &osc;
        }
    }
    if (!noise) {
        Audio::Oscillator::mixTables(tables, numTables, factor, buffers->left, buffers->right, n);
        return;
    }
    std::fill(buffers->left, buffers->left + n, 0.0);
    std::fill(buffers->right, buffers->right + n, 0.0);
    for (Audio::Oscillator& osc : oscs) {
        const int type = osc.type();
        if (type == Audio::kOscillatorOff) {
            continue;  // phase frozen until the oscillator is switched on again
        }
        if (type == kNoiseOscillator) {
            osc.renderNoise(n);
        } else if (factor != nullptr) {
            osc.render(factor, n);
        } else {
            osc.render(n);
        }
        osc.panMix(buffers->left, buffers->right, n);
    }
}

// Audio thread.
bool Tone::settleTables(Audio::Oscillator::MixSetup& setup,
                        const Audio::Oscillator::Shared* shared) noexcept {
    if (!oscillatorsPending || oscillatorFactor != nullptr) {
        return false;
    }
    Audio::Oscillator* tables[kNumOscillators];
    int numTables = 0;
    for (Audio::Oscillator& osc : oscs) {
        const int type = shared[osc.number()].type;
        if (type == kNoiseOscillator) {
            return false;
        }
        if (type != Audio::kOscillatorOff) {
            tables[numTables++] = &osc;
        }
    }
    Audio::Oscillator::settleMix(tables, numTables, setup, shared);
    oscillatorsPending = false;
    return true;
}

// Audio thread.
void Tone::renderPendingOscillators() noexcept {
    if (oscillatorsPending) {
        renderOscillators(oscillatorFactor, blockCount);
        oscillatorsPending = false;
    }
}

// Audio thread. The calls of Filter 1 then Filter 2, in place on both sums; each gets constants
// unless a route modulates its cutoff or resonance.
void Tone::planFilters(const Audio::RouteSet& routes, const Audio::ModSignals& signals,
                       int n) noexcept {
    for (int f = 0; f < kNumFilters; ++f) {
        FilterCall& call = filterCalls[f];
        call.type = filterBanks[f].currentType();
        call.filter = nullptr;
        if (call.type == Audio::FilterType::Off) {
            continue;  // "off" leaves the sums as they are
        }
        const double cutoffBase =
            model.param(paramAt(index(Param::Filter1Cutoff) + f)) + cutoffOffset[f];
        const double resonanceBase =
            model.param(paramAt(index(Param::Filter1Resonance) + f)) + resonanceOffset[f];
        Audio::FilterJob& job = call.job;
        job = Audio::FilterJob{buffers->left, buffers->right, n, nullptr, nullptr, 0.0, 0.0};
        if (Audio::filterInput(routes, kCutoffOf[f], signals, cutoffBase, buffers->cutoff[f], n,
                               job.cutoff)) {
            job.cutoffs = buffers->cutoff[f];
        }
        if (Audio::filterInput(routes, kResonanceOf[f], signals, resonanceBase,
                               buffers->resonance[f], n, job.resonance)) {
            job.resonances = buffers->resonance[f];
        }
        call.filter = &filterBanks[f].byType(call.type);
    }
}

// Audio thread. The one-pole filters average their input and cannot run away.
bool Tone::resonantFiltered() const noexcept {
    bool resonant = false;
    for (const FilterCall& call : filterCalls) {
        const bool onePole =
            call.type == Audio::FilterType::OnePoleLP || call.type == Audio::FilterType::OnePoleHP;
        resonant = resonant || (call.filter != nullptr && !onePole);
    }
    return resonant;
}

// Audio thread. A run-away resonant filter silences this block of the voice and starts again
// from rest.
void Tone::silenceRunaway(int n) noexcept {
    std::fill(buffers->left, buffers->left + n, 0.0);
    std::fill(buffers->right, buffers->right + n, 0.0);
    for (const FilterCall& call : filterCalls) {
        if (call.filter != nullptr) {
            call.filter->reset();
        }
    }
}

// Audio thread.
void Tone::checkFiltered(int n) noexcept {
    if (resonantFiltered() && !(withinLimit(buffers->left, n) && withinLimit(buffers->right, n))) {
        silenceRunaway(n);
    }
}

// Audio thread. Vol-EG, then every "Tone Volume" gain in route order, then the pan; with no
// volume route and a static pan all three fold into one pass.
void Tone::mixOut(double* outLeft, double* outRight, int start, int n,
                  const Audio::RouteSet& routes, const Audio::ModSignals& signals) noexcept {
    double* left = buffers->left;
    double* right = buffers->right;
    double* dstLeft = outLeft + start;
    double* dstRight = outRight + start;
    const bool volumeRoutes = routes.reaches(ModDestination::ToneVolume);
    const bool panRoutes = routes.modulates(ModDestination::TonePan);

    if (!volumeRoutes && !panRoutes) {
        const Audio::PanGains gains = Audio::panLaw(panOffset);
        if (resonantFiltered()) {
            // The run-away check, then the mix; a voice that ran away is silenced and adds
            // nothing but zeros.
            const bool flat = volEg->lastBlockFlat();
            const Audio::VoiceMix mix{left,
                                      right,
                                      flat ? nullptr : buffers->volEg,
                                      volEg->flatBlockLevel(),
                                      gains.left,
                                      gains.right,
                                      dstLeft,
                                      dstRight,
                                      n};
            if (Audio::Simd::active().voiceMix(mix)) {
                return;
            }
            silenceRunaway(n);
        }
        const double* vol = volumeLevels(n);
        for (int j = 0; j < n; ++j) {
            dstLeft[j] += left[j] * vol[j] * gains.left;
            dstRight[j] += right[j] * vol[j] * gains.right;
        }
        return;
    }
    checkFiltered(n);

    const double* vol = volumeLevels(n);
    for (int j = 0; j < n; ++j) {
        left[j] *= vol[j];
        right[j] *= vol[j];
    }
    for (const Route& route : routes.routes) {
        if (route.destination != ModDestination::ToneVolume || route.source == ModSource::Off) {
            continue;
        }
        if (Audio::isLfoSource(route.source)) {
            // gain 1 + k s
            const double* s = Audio::signalOf(signals, route.source);
            const double k = Audio::lfoAmount(route);
            for (int j = 0; j < n; ++j) {
                const double gain = 1.0 + k * s[j];
                left[j] *= gain;
                right[j] *= gain;
            }
        } else if (Audio::isEgSource(route.source)) {
            // gain E = (span s + start) / 127
            const double* s = Audio::signalOf(signals, route.source);
            const double span = route.endAmount - route.startAmount;
            const double startAmount = route.startAmount;
            for (int j = 0; j < n; ++j) {
                const double gain = (span * s[j] + startAmount) * Audio::kOneOver127;
                left[j] *= gain;
                right[j] *= gain;
            }
        } else {
            // Note or Velocity: the response, read every block.
            const int key = (route.source == ModSource::Note) ? note : velocity;
            const double gain = Audio::responseAt(model, route, key);
            for (int j = 0; j < n; ++j) {
                left[j] *= gain;
                right[j] *= gain;
            }
        }
    }

    if (panRoutes) {
        double* p = buffers->pan;
        Audio::sumRoutes(routes, ModDestination::TonePan, signals, RouteScale::Bipolar, panOffset,
                         p, n);
        for (int j = 0; j < n; ++j) {
            const double x = std::clamp(p[j], -1.0, 1.0);
            left[j] *= (x >= 0.0) ? 1.0 - x : 1.0;
            right[j] *= (x >= 0.0) ? 1.0 : 1.0 + x;
        }
        for (int j = 0; j < n; ++j) {
            dstLeft[j] += left[j];
            dstRight[j] += right[j];
        }
        return;
    }
    const Audio::PanGains gains = Audio::panLaw(panOffset);
    for (int j = 0; j < n; ++j) {
        dstLeft[j] += left[j] * gains.left;
        dstRight[j] += right[j] * gains.right;
    }
}

// Audio thread. A block the Vol-EG held at one level is written out only for the passes that
// read it sample by sample.
const double* Tone::volumeLevels(int n) noexcept {
    if (volEg->lastBlockFlat()) {
        std::fill(buffers->volEg, buffers->volEg + n, volEg->flatBlockLevel());
    }
    return buffers->volEg;
}

// Audio thread.
Audio::ModSignals Tone::signalsOf(const double* const masterLfo[2]) const noexcept {
    Audio::ModSignals signals;
    for (int i = 0; i < 2; ++i) {
        signals.lfo[i] = buffers->lfo[i];
        signals.masterLfo[i] = masterLfo[i] + blockStart;
        signals.eg[i] = buffers->eg[i];
    }
    return signals;
}

// Audio thread.
void Tone::beginBlock(int frames, const Audio::RouteSet& routes, const double* const masterLfo[2],
                      Audio::ToneBuffers& lane, Audio::BlockShare& share) noexcept {
    buffers = &lane;
    for (FilterCall& call : filterCalls) {
        call.filter = nullptr;
    }
    if (firstBlock) {
        // A start announced beyond this block begins at its last frame.
        startOffset = std::clamp(startOffset, 0, frames - 1);
        volEg->limitStartOffset(startOffset);
        for (Audio::Eg& eg : egs) {
            eg.limitStartOffset(startOffset);
        }
        // Master LFO into "Tone Pan Start": the value at the note's own start frame.
        for (const Route& route : routes.routes) {
            if (route.destination == ModDestination::TonePanStart &&
                (route.source == ModSource::MasterLfo1 || route.source == ModSource::MasterLfo2)) {
                const int lfo = route.source == ModSource::MasterLfo1 ? 0 : 1;
                panOffset += Audio::routeValue(route, masterLfo[lfo][startOffset]);
            }
        }
        firstBlock = false;
    }

    const Audio::BlockRange range = volEg->render(buffers->volEg, frames);
    // An envelope that no route reads runs its stages without output.
    constexpr ModSource kEgSources[kNumEgs] = {ModSource::Eg1, ModSource::Eg2};
    for (int i = 0; i < kNumEgs; ++i) {
        egs[i].render(routes.reads(kEgSources[i]) ? buffers->eg[i] : nullptr, frames);
    }
    blockStart = range.start;
    blockCount = std::max(range.end - range.start, 0);
    const int n = blockCount;
    if (n == 0) {
        return;
    }
    // An LFO that no route reads only moves its phase on (a sine costs a sine per sample).
    constexpr ModSource kLfoSources[kNumLfos] = {ModSource::Lfo1, ModSource::Lfo2};
    for (int i = 0; i < kNumLfos; ++i) {
        if (routes.reads(kLfoSources[i])) {
            lfos[i].shareSines(&share, buffers->sines[i]);
            lfos[i].renderBlock(buffers->lfo[i], n);
            lfos[i].shareSines(nullptr, nullptr);
        } else {
            lfos[i].advance(n, &share);
        }
    }

    const Audio::ModSignals signals = signalsOf(masterLfo);
    const bool pitchModulated = pitchFactor(routes, signals, n, share);
    oscillatorFactor = pitchModulated ? buffers->pitch : nullptr;
    oscillatorsPending = true;
    planFilters(routes, signals, n);
}

// Audio thread.
void Tone::finishBlock(double* outLeft, double* outRight, const Audio::RouteSet& routes,
                       const double* const masterLfo[2]) noexcept {
    if (blockCount == 0) {
        return;
    }
    mixOut(outLeft, outRight, blockStart, blockCount, routes, signalsOf(masterLfo));
}
