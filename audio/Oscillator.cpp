#include "audio/Oscillator.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

#include "audio/Modulation.h"
#include "audio/OscillatorLanes.h"
#include "audio/Simd.h"
#include "audio/VecMath.h"

namespace Audio {

namespace {

constexpr int kTranspositionRange = 36;                // semitones each way
constexpr double kDetuneOctaves = 0.1666666716337204;  // 1/6 octave in single precision
constexpr double kNoiseGain = 0.1;                     // noise table scale at volume 1

}  // namespace

// Audio thread.
void Oscillator::start(int noteNumber) noexcept {
    note = std::clamp(noteNumber, 0, kNumNotes - 1);
    phase = 0.0;
    noisePos = 0;
    tableLength = 0;
    lastPitch = -1.0;
}

// Audio thread.
int Oscillator::type() const noexcept {
    return std::clamp(model.readChoice(index(Param::Osc1Type) + oscNumber), 0,
                      kNumOscillatorTypes - 1);
}

// Any thread.
OscTuning Oscillator::tuning(int note, double pitch) noexcept {
    const int m = note + static_cast<int>(std::trunc(kTranspositionRange * (2.0 * pitch - 1.0)));
    if (m < 0) {
        return OscTuning{0, 0};
    }
    const int clamped = std::min(m, kNumNotes - 1);
    return OscTuning{clamped / kSemitones, clamped % kSemitones};
}

// Any thread.
double Oscillator::detuneFactor(double detune) noexcept {
    return Math::exp2((detune - 0.5) * kDetuneOctaves);
}

// Audio thread. The table set is fetched once per block: a rebuild publishes a new set whole and
// the old one stays readable until the block ends.
bool Oscillator::settle(Block& block, const Shared& shared) noexcept {
    // The octave and semitone are worked out again only when the pitch has changed.
    if (!(shared.pitch == lastPitch)) {
        lastPitch = shared.pitch;
        lastTuning = tuning(note, shared.pitch);
    }
    const OscTuning t = lastTuning;
    const int slot = std::clamp(shared.type, 0, kNumSlots - 1);
    block.table = model.octaveTable(slot, std::min(t.octave, kTopOctave));
    block.rule = shared.rule;
    const OctaveTable& table = block.table;
    const bool complete = table.samples != nullptr &&
                          (block.rule != ReadRule::Linear || table.delta != nullptr) &&
                          (block.rule != ReadRule::Cubic || table.cubicRecords != nullptr);
    // A power of two, tested without the library's population count.
    const unsigned size = static_cast<unsigned>(table.length);
    if (!complete || table.length <= 0 || (size & (size - 1)) != 0) {
        return false;
    }

    const double length = table.length;
    // An octave change during a note keeps the position within the cycle.
    if (tableLength > 0 && tableLength != table.length) {
        phase *= length / tableLength;
    }
    tableLength = table.length;
    if (!(phase >= 0.0)) {
        phase = 0.0;
    } else if (phase >= length) {
        phase = std::fmod(phase, length);
    }

    // The power of two is worked out again only when the detune has changed.
    const double detune = shared.detune;
    if (!(detune == lastDetune)) {
        lastDetune = detune;
        lastDetuneFactor = detuneFactor(detune);
    }
    const double step = lastDetuneFactor * model.readNotePhaseStep(t.semitone);
    block.step = (std::isfinite(step) && step > 0.0) ? step : 0.0;
    block.volume = shared.volume;
    return true;
}

// Audio thread.
Oscillator::Shared Oscillator::readShared(const SynthModel& model, int oscNumber) noexcept {
    const auto own = [oscNumber](Param osc1Param) noexcept {
        return paramAt(index(osc1Param) + oscNumber);
    };
    const int interpolation = std::clamp(model.readChoice(index(Param::InterpolationType)), 0,
                                         kNumInterpolationTypes - 1);
    const PanGains gains = panLaw(2.0 * model.param(own(Param::Osc1Pan)) - 1.0);
    return Shared{std::clamp(model.readChoice(index(Param::Osc1Type) + oscNumber), 0,
                             kNumOscillatorTypes - 1),
                  model.param(own(Param::Osc1Pitch)),
                  model.param(own(Param::Osc1Detune)),
                  model.param(own(Param::Osc1Volume)),
                  gains.left,
                  gains.right,
                  static_cast<ReadRule>(interpolation % kNumReadRules)};
}

namespace {

// One table read at phase p by the rule. Audio thread.
template <ReadRule rule>
inline double readAt(double p, int mask, const float* s, const float* d,
                     const float* records) noexcept {
    const int whole = static_cast<int>(p);
    // The index stays in the table whatever the phase; unsigned, it needs no sign extension.
    const unsigned k = static_cast<unsigned>(whole) & static_cast<unsigned>(mask);
    const double f = p - whole;
    if constexpr (rule == ReadRule::None) {
        (void)f, (void)d, (void)records;
        return s[k];
    } else if constexpr (rule == ReadRule::Linear) {
        (void)records;
        return s[k] + f * d[k];
    } else {
        (void)d, (void)s;
        const float* r = records + std::size_t{4} * k;  // {c3, c2, c1, s}
        return ((r[0] * f + r[1]) * f + r[2]) * f + r[3];
    }
}

// One compare and one subtraction keep the phase in [0, length); a step longer than the table
// falls back to a remainder. Audio thread.
inline double wrapped(double p, double length) noexcept {
    if (p >= length) {
        p -= length;
        if (p >= length) {
            p = std::fmod(p, length);
        }
    }
    return p;
}

}  // namespace

// Audio thread. The sample is read before the phase advances; the oscillators' phase chains run
// side by side in one loop. The steps are never negative (a NaN step fails every comparison), so
// a phase only grows until it wraps: when the last of a run of samples stays inside the table,
// none of them wrapped, and the run needs one comparison instead of one per sample. A run that
// wraps is stepped again sample by sample from its start.
template <bool modulated, int lanes>
void Oscillator::chains(Lane* lane, const double* pitchFactor, double (*positions)[kMixChunk + 4],
                        int count) noexcept {
    constexpr int kRun = 4;
    // Local copies: the stores into the positions cannot alias them. The phases are separate
    // variables so that they stay in registers.
    double step[lanes];
    double length[lanes];
    for (int o = 0; o < lanes; ++o) {
        step[o] = lane[o].step;
        length[o] = lane[o].length;
    }
    double phase0 = lane[0].phase;
    double phase1 = lanes > 1 ? lane[1 % lanes].phase : 0.0;
    double phase2 = lanes > 2 ? lane[2 % lanes].phase : 0.0;
    const auto increment = [&](int o, int i) noexcept {
        if constexpr (modulated) {
            return step[o] * pitchFactor[i];
        } else {
            (void)i;
            return step[o];
        }
    };
    const auto run = [&](double& phase, int o, int i) noexcept {
        double* const at = positions[o] + i;
        double p = phase;
#pragma GCC unroll 4
        for (int k = 0; k < kRun; ++k) {
            at[k] = p;
            p = p + increment(o, i + k);
        }
        if (__builtin_expect(!(p < length[o]), 0)) {
            p = phase;
            for (int k = 0; k < kRun; ++k) {
                at[k] = p;
                p = wrapped(p + increment(o, i + k), length[o]);
            }
        }
        phase = p;
    };
    const auto single = [&](double& phase, int o, int i) noexcept {
        positions[o][i] = phase;
        phase = wrapped(phase + increment(o, i), length[o]);
    };
    int i = 0;
    for (; i + kRun <= count; i += kRun) {
        run(phase0, 0, i);
        if constexpr (lanes > 1) {
            run(phase1, 1, i);
        }
        if constexpr (lanes > 2) {
            run(phase2, 2, i);
        }
    }
    for (; i < count; ++i) {
        single(phase0, 0, i);
        if constexpr (lanes > 1) {
            single(phase1, 1, i);
        }
        if constexpr (lanes > 2) {
            single(phase2, 2, i);
        }
    }
    lane[0].phase = phase0;
    if constexpr (lanes > 1) {
        lane[1].phase = phase1;
    }
    if constexpr (lanes > 2) {
        lane[2].phase = phase2;
    }
}

// Audio thread.
void Oscillator::chainCount(int used, Lane* lane, const double* pitchFactor,
                            double (*positions)[kMixChunk + 4], int count) noexcept {
    const bool modulated = pitchFactor != nullptr;
    switch (used) {
    case 1:
        modulated ? chains<true, 1>(lane, pitchFactor, positions, count)
                  : chains<false, 1>(lane, pitchFactor, positions, count);
        break;
    case 2:
        modulated ? chains<true, 2>(lane, pitchFactor, positions, count)
                  : chains<false, 2>(lane, pitchFactor, positions, count);
        break;
    default:
        modulated ? chains<true, 3>(lane, pitchFactor, positions, count)
                  : chains<false, 3>(lane, pitchFactor, positions, count);
        break;
    }
}

// Audio thread.
void Oscillator::settleMix(Oscillator* const* oscs, int num, MixSetup& setup) noexcept {
    Shared shared[kMaxMixed];
    for (int o = 0; o < num && o < kMaxMixed; ++o) {
        shared[oscs[o]->oscNumber] = readShared(oscs[o]->model, oscs[o]->oscNumber);
    }
    settleMix(oscs, num, setup, shared);
}

// Audio thread.
void Oscillator::settleMix(Oscillator* const* oscs, int num, MixSetup& setup,
                           const Shared* shared) noexcept {
    setup.used = 0;
    setup.rule = ReadRule::None;
    for (int o = 0; o < num && o < kMaxMixed; ++o) {
        Block block;
        const Shared& own = shared[oscs[o]->oscNumber];
        if (!oscs[o]->settle(block, own)) {
            continue;  // no table: silence, as render would give
        }
        const PanGains gains{own.gainLeft, own.gainRight};
        setup.rule = block.rule;  // one interpolation type for the whole instrument
        setup.lanes[setup.used] = Lane{block.table.samples,
                                       block.table.delta,
                                       block.table.cubicRecords,
                                       static_cast<double>(block.table.length),
                                       block.table.length - 1,
                                       block.step,
                                       block.volume,
                                       gains.left,
                                       gains.right,
                                       oscs[o]->phase};
        setup.owners[setup.used] = oscs[o];
        ++setup.used;
    }
    setup.centred = true;
    for (int o = 0; o < setup.used; ++o) {
        setup.centred =
            setup.centred && setup.lanes[o].gainLeft == 1.0 && setup.lanes[o].gainRight == 1.0;
    }
}

// Audio thread.
void Oscillator::mixTables(Oscillator* const* oscs, int num, const double* pitchFactor,
                           double* left, double* right, int count) noexcept {
    if (count <= 0) {
        return;
    }
    MixSetup setup;
    settleMix(oscs, num, setup);
    runMix(setup, pitchFactor, left, right, count);
}

// Audio thread.
void Oscillator::runMix(MixSetup& setup, const double* pitchFactor, double* left, double* right,
                        int count) noexcept {
    if (count <= 0) {
        return;
    }
    const int used = setup.used;
    Lane* const lanes = setup.lanes;
    if (used == 0) {
        std::fill(left, left + count, 0.0);
        std::fill(right, right + count, 0.0);
        return;
    }
    // The phase chains a chunk ahead, then the reads and the mix of the chunk side by side; each
    // sample's sums are added in oscillator order (the order of render and panMix). With every
    // oscillator centred both gains are 1: the products equal the outputs themselves and both
    // sums are the same, so one sum serves both channels.
    const OscillatorKernel kernel =
        Simd::active().mix[static_cast<std::size_t>(setup.rule)][setup.centred ? 1 : 0]
                          [static_cast<std::size_t>(used - 1)];
    alignas(32) double positions[kMaxMixed][kMixChunk + 4];
    OscillatorMix mix{};
    for (int o = 0; o < used; ++o) {
        const Lane& l = lanes[o];
        mix.osc[o] = OscillatorRead{
            positions[o], l.s,        l.d,        l.records, static_cast<unsigned>(l.mask),
            l.volume,     l.gainLeft, l.gainRight};
    }
    for (int from = 0; from < count; from += kMixChunk) {
        const int n = count - from < kMixChunk ? count - from : kMixChunk;
        chainCount(used, lanes, pitchFactor != nullptr ? pitchFactor + from : nullptr, positions,
                   n);
        // Whole vectors past the end read position 0.
        for (int o = 0; o < used; ++o) {
            std::fill(positions[o] + n, positions[o] + n + 4, 0.0);
        }
        mix.left = left + from;
        mix.right = right + from;
        mix.count = n;
        kernel(mix);
    }
    for (int o = 0; o < used; ++o) {
        setup.owners[o]->phase = lanes[o].phase;
    }
}

// Audio thread. Voices are taken in order; a voice that starts no run of alike voices as long
// as the kernels' lanes mixes alone.
void Oscillator::mixVoices(MixSetup* const* setups, double* const* left, double* const* right,
                           int voices, int count) noexcept {
    const Simd::Kernels& kernels = Simd::active();
    const auto alike = [](const MixSetup& a, const MixSetup& b) noexcept {
        return a.used == b.used && a.rule == b.rule && a.centred == b.centred;
    };
    // The lanes of the widest kernel whose voices from v on all mix alike, or 1 for none.
    const auto lanesAt = [&](int v) noexcept {
        const MixSetup& first = *setups[v];
        if (first.used == 0 || count <= 0) {
            return 1;
        }
        int same = 1;
        while (same < kernels.mixVoices && v + same < voices && alike(first, *setups[v + same])) {
            ++same;
        }
        return same == kernels.mixVoices        ? same
               : same >= kernels.fewerMixVoices ? kernels.fewerMixVoices
                                                : 1;
    };
    int v = 0;
    while (v < voices) {
        const MixSetup& first = *setups[v];
        const int width = lanesAt(v);
        if (width == 1) {
            runMix(*setups[v], nullptr, left[v], right[v], count);
            ++v;
            continue;
        }
        // Left uninitialised: the kernel reads only the lanes and oscillators filled below, and
        // clearing the whole record costs more than a short block's mix.
        OscillatorVoices m;
        for (int w = 0; w < width; ++w) {
            const MixSetup& setup = *setups[v + w];
            for (int o = 0; o < setup.used; ++o) {
                const Lane& l = setup.lanes[o];
                OscillatorVoiceLanes& lanes = m.osc[o];
                lanes.s[w] = l.s;
                lanes.d[w] = l.d;
                lanes.records[w] = l.records;
                lanes.phase[w] = l.phase;
                lanes.length[w] = l.length;
                lanes.step[w] = l.step;
                lanes.mask[w] = l.mask;
                lanes.volume[w] = l.volume;
                lanes.gainLeft[w] = l.gainLeft;
                lanes.gainRight[w] = l.gainRight;
            }
            m.left[w] = left[v + w];
            m.right[w] = right[v + w];
        }
        m.count = count;
        const Simd::Kernels::VoicesTable& table =
            width == kernels.mixVoices ? kernels.voices : kernels.fewerVoices;
        table[static_cast<std::size_t>(first.rule)][first.centred ? 1 : 0]
             [static_cast<std::size_t>(first.used - 1)](m);
        for (int w = 0; w < width; ++w) {
            const MixSetup& setup = *setups[v + w];
            for (int o = 0; o < setup.used; ++o) {
                setup.owners[o]->phase = m.osc[o].phase[w];
            }
        }
        v += width;
    }
}

// Audio thread. The sample is read before the phase advances.
template <ReadRule rule, bool modulated>
void Oscillator::run(const Block& block, const double* pitchFactor, int count) noexcept {
    const float* s = block.table.samples;
    const float* d = block.table.delta;
    const float* records = block.table.cubicRecords;
    const double length = block.table.length;
    const int mask = block.table.length - 1;
    const double step = block.step;
    const double volume = block.volume;
    double* const dst = out;
    double p = phase;
    for (int i = 0; i < count; ++i) {
        dst[i] = volume * readAt<rule>(p, mask, s, d, records);
        if constexpr (modulated) {
            p = wrapped(p + step * pitchFactor[i], length);
        } else {
            p = wrapped(p + step, length);
        }
    }
    phase = p;
}

// Audio thread.
void Oscillator::renderTable(const double* pitchFactor, int count) noexcept {
    if (count <= 0) {
        return;
    }
    Block block;
    if (!settle(block, readShared(model, oscNumber))) {
        std::fill(out, out + count, 0.0);
        return;
    }
    const bool modulated = pitchFactor != nullptr;
    switch (block.rule) {
    case ReadRule::None:
        modulated ? run<ReadRule::None, true>(block, pitchFactor, count)
                  : run<ReadRule::None, false>(block, pitchFactor, count);
        break;
    case ReadRule::Linear:
        modulated ? run<ReadRule::Linear, true>(block, pitchFactor, count)
                  : run<ReadRule::Linear, false>(block, pitchFactor, count);
        break;
    case ReadRule::Cubic:
        modulated ? run<ReadRule::Cubic, true>(block, pitchFactor, count)
                  : run<ReadRule::Cubic, false>(block, pitchFactor, count);
        break;
    }
}

// Audio thread.
void Oscillator::render(int count) noexcept { renderTable(nullptr, count); }

// Audio thread.
void Oscillator::render(const double* pitchFactor, int count) noexcept {
    renderTable(pitchFactor, count);
}

// Audio thread. Pitch and interpolation do not apply; every note plays the same sequence.
void Oscillator::renderNoise(int count) noexcept {
    const float* noise = model.noise();
    if (count <= 0) {
        return;
    }
    if (noise == nullptr) {
        std::fill(out, out + count, 0.0);
        return;
    }
    const double gain = kNoiseGain * model.param(own(Param::Osc1Volume));
    constexpr int wrap = kNoiseSize - 1;
    static_assert(std::has_single_bit(static_cast<unsigned>(kNoiseSize)));
    int pos = noisePos & wrap;
    for (int i = 0; i < count; ++i) {
        out[i] = gain * noise[pos];
        pos = (pos + 1) & wrap;
    }
    noisePos = pos;
}

// Audio thread. x = 2 pan - 1: left gain 1 - x for x > 0, right gain 1 + x for x < 0.
void Oscillator::panMix(double* left, double* right, int count) const noexcept {
    const PanGains gains = panLaw(2.0 * model.param(own(Param::Osc1Pan)) - 1.0);
    const double* src = out;
    for (int i = 0; i < count; ++i) {
        left[i] += src[i] * gains.left;
        right[i] += src[i] * gains.right;
    }
}

}  // namespace Audio
