#include "audio/ToneEngine.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "audio/Modulation.h"
#include "audio/Simd.h"
#include "model/SynthModel.h"

namespace {

Tone makeTone(const SynthModel& model, double* oscBuffer, std::size_t) {
    return Tone(model, oscBuffer);
}

// Any thread.
[[maybe_unused]] bool allFinite(const double* x, int n) noexcept {
    return std::all_of(x, x + n, [](double v) { return std::isfinite(v); });
}

}  // namespace

// Construction allocates every buffer and voice; never on the audio thread.
template <std::size_t... I>
ToneEngine::ToneEngine(SynthModel& model, std::unique_ptr<Buffers> scratch,
                       std::index_sequence<I...>)
    : model(model), buffers(std::move(scratch)), tones{makeTone(model, buffers->osc, I)...},
      masterLfos{Audio::MasterLfo(model, 0), Audio::MasterLfo(model, 1)} {}

ToneEngine::ToneEngine(SynthModel& model)
    : ToneEngine(model, std::make_unique<Buffers>(), std::make_index_sequence<kNumTones>()) {}

ToneEngine::~ToneEngine() = default;

// Any thread.
int ToneEngine::busyTones() const noexcept {
    return static_cast<int>(
        std::count_if(tones.begin(), tones.end(), [](const Tone& t) { return !t.isFree(); }));
}

// Audio thread. No voice stealing: with every voice busy the note is dropped.
void ToneEngine::noteOn(int note, int velocity, int offset) noexcept {
    for (Tone& t : tones) {
        if (t.isFree()) {
            t.start(note, velocity, std::clamp(offset, 0, Audio::kMaxBlock - 1));
            return;
        }
    }
}

// Audio thread.
void ToneEngine::noteOff(int note, int offset) noexcept {
    for (Tone& t : tones) {
        if (!t.isFree() && !t.isReleasePending() && t.noteNumber() == note) {
            t.release(std::clamp(offset, 0, Audio::kMaxBlock - 1));
            return;
        }
    }
}

// Audio thread.
void ToneEngine::allNotesOff(int offset) noexcept {
    for (Tone& t : tones) {
        if (!t.isFree() && !t.isReleasePending()) {
            t.release(std::clamp(offset, 0, Audio::kMaxBlock - 1));
        }
    }
}

// Audio thread. Voices whose wavetable oscillators can run side by side do, in runs of the same
// frame count; the others render alone. Each voice's sums are the same either way.
void ToneEngine::renderOscillators(Tone* const* group, int num) noexcept {
    Audio::Oscillator::MixSetup setups[kLanes];
    Audio::Oscillator::MixSetup* settled[kLanes];
    double* left[kLanes];
    double* right[kLanes];
    int counts[kLanes];
    int numSettled = 0;
    Audio::Oscillator::Shared shared[Tone::kNumOscillators];
    for (int o = 0; o < Tone::kNumOscillators; ++o) {
        shared[o] = Audio::Oscillator::readShared(model, o);
    }
    for (int a = 0; a < num; ++a) {
        if (group[a]->settleTables(setups[a], shared)) {
            settled[numSettled] = &setups[a];
            left[numSettled] = group[a]->sumLeft();
            right[numSettled] = group[a]->sumRight();
            counts[numSettled] = group[a]->blockFrames();
            ++numSettled;
        } else {
            group[a]->renderPendingOscillators();
        }
    }
    for (int first = 0; first < numSettled;) {
        int end = first + 1;
        while (end < numSettled && counts[end] == counts[first]) {
            ++end;
        }
        Audio::Oscillator::mixVoices(settled + first, left + first, right + first, end - first,
                                     counts[first]);
        first = end;
    }
}

// Audio thread. Each voice up to its filters, then the filters slot by slot with the voices of
// one filter type side by side, then each voice's mix in index order: the same sums as one voice
// after another.
void ToneEngine::renderGroup(Tone* const* group, int num, double* outLeft, double* outRight,
                             int frames, const Audio::RouteSet& routes,
                             const double* const master[2]) noexcept {
    buffers->share.clear();
    for (int a = 0; a < num; ++a) {
        group[a]->beginBlock(frames, routes, master, buffers->lanes[a].tone, buffers->share);
    }
    renderOscillators(group, num);
    // One set of jobs for every slot and type: each run overwrites the entries it passes on.
    Audio::Filter* filters[kLanes];
    Audio::FilterJob jobs[kLanes];
    for (int slot = 0; slot < Tone::kNumFilters; ++slot) {
        // The type is read per voice, and the model may change between two voices' reads.
        bool done[kLanes] = {};
        for (int a = 0; a < num; ++a) {
            if (done[a] || group[a]->blockFilter(slot) == nullptr) {
                continue;
            }
            const Audio::FilterType type = group[a]->blockFilterType(slot);
            int same = 0;
            for (int b = a; b < num; ++b) {
                if (!done[b] && group[b]->blockFilter(slot) != nullptr &&
                    group[b]->blockFilterType(slot) == type) {
                    filters[same] = group[b]->blockFilter(slot);
                    jobs[same] = group[b]->blockJob(slot);
                    ++same;
                    done[b] = true;
                }
            }
            filters[0]->processGroup(filters, jobs, same);
        }
    }
    for (int a = 0; a < num; ++a) {
        group[a]->finishBlock(outLeft, outRight, routes, master);
    }
    lastLane = num - 1;
}

// Audio thread. Master LFOs first (every voice reads the same values), then the busy voices in
// index order, then "Master Volume".
void ToneEngine::render(double* outLeft, double* outRight, int frames) noexcept {
    if (frames <= 0 || outLeft == nullptr || outRight == nullptr) {
        return;
    }
    frames = std::min(frames, Audio::kMaxBlock);
    model.beginAudioBlock();

    const Audio::RouteSet routes = Audio::readRoutes(model);
    // A Master LFO that no route reads only moves its phase on.
    constexpr Audio::ModSource kMasterSources[kNumMasterLfos] = {Audio::ModSource::MasterLfo1,
                                                                 Audio::ModSource::MasterLfo2};
    for (int i = 0; i < kNumMasterLfos; ++i) {
        if (routes.reads(kMasterSources[i])) {
            masterLfos[i].renderBlock(buffers->masterLfo[i], frames);
        } else {
            masterLfos[i].advance(frames);
        }
    }
    std::fill(outLeft, outLeft + frames, 0.0);
    std::fill(outRight, outRight + frames, 0.0);

    const double* const master[kNumMasterLfos] = {buffers->masterLfo[0], buffers->masterLfo[1]};
    Tone* busy[kNumTones];
    int numBusy = 0;
    for (Tone& t : tones) {
        if (!t.isFree()) {
            busy[numBusy++] = &t;
        }
    }
    const int lanes = std::clamp(Audio::Simd::active().groupVoices, 1, kLanes);
    for (int first = 0; first < numBusy; first += lanes) {
        renderGroup(busy + first, std::min(lanes, numBusy - first), outLeft, outRight, frames,
                    routes, master);
    }

    const double volume = model.param(Param::MasterVolume);
    for (int i = 0; i < frames; ++i) {
        outLeft[i] *= volume;
        outRight[i] *= volume;
    }
    model.endAudioBlock();
    assert(allFinite(outLeft, frames) && allFinite(outRight, frames));
}
