// One of a voice's three oscillators: reads the octave table of its note from a table slot with
// the instrument's interpolation rule, or plays the noise table, and pans into the voice's sums.
#pragma once

#include "model/SynthModel.h"

namespace Audio {

// How a table is read; the six "Interpolation Type" choices give none, linear, cubic twice.
enum class ReadRule : int {
    None = 0,    // s[k]
    Linear = 1,  // s[k] + f d[k]
    Cubic = 2,   // ((c3[k] f + c2[k]) f + c1[k]) f + s[k]
};
constexpr int kNumInterpolationTypes = 6;
constexpr int kNumReadRules = 3;

// Oscillator types 0..9: 0 off, 1..8 table slots, 9 noise.
constexpr int kOscillatorOff = 0;
constexpr int kNumOscillatorTypes = 10;

// Largest octave an oscillator plays (table of 8 samples) and the notes per octave.
constexpr int kTopOctave = 10;
constexpr int kSemitones = 12;

// Octave and semitone of a transposed note.
struct OscTuning {
    int octave;    // 0..10, selects the table of 8192 >> octave samples
    int semitone;  // 0..11, selects the phase step
};

class Oscillator {
public:
    Oscillator(const SynthModel& model, int oscNumber, double* out) noexcept
        : model(model), oscNumber(oscNumber), out(out) {}

    // Note start: phase and noise position 0. Audio thread.
    void start(int noteNumber) noexcept;

    // The oscillator type of the current program, limited to 0..9. Audio thread.
    int type() const noexcept;

    // Wavetable types: count samples into the oscillator buffer, without and with a per-sample
    // pitch factor. Audio thread.
    void render(int count) noexcept;
    void render(const double* pitchFactor, int count) noexcept;
    // Noise type: 0.1 * volume * noise table, from the position of the note. Audio thread.
    void renderNoise(int count) noexcept;
    // Adds the oscillator buffer into the voice's sums with the oscillator's pan. Audio thread.
    void panMix(double* left, double* right, int count) const noexcept;

    // Renders up to three wavetable oscillators (types 1..8, in voice order) in one pass into the
    // voice's sums, overwriting them: the same values, added in the same order, as clearing the
    // sums and then render and panMix of each in turn, without the trip through the oscillator
    // buffer. Audio thread.
    static void mixTables(Oscillator* const* oscs, int num, const double* pitchFactor, double* left,
                          double* right, int count) noexcept;
    static constexpr int kMaxMixed = 3;

    // The program's values that the oscillator of one number reads in every voice, read once
    // per block for all of them.
    struct Shared {
        int type;  // 0..9
        double pitch;
        double detune;
        double volume;
        double gainLeft;  // the pan law's gains
        double gainRight;
        ReadRule rule;
    };
    static Shared readShared(const SynthModel& model, int oscNumber) noexcept;
    int number() const noexcept { return oscNumber; }

    // mixTables in two steps: one voice's oscillators settled for the block (with the shared
    // values of oscillators 1..3, or reading them itself), then the mix.
    struct MixSetup;
    static void settleMix(Oscillator* const* oscs, int num, MixSetup& setup) noexcept;
    static void settleMix(Oscillator* const* oscs, int num, MixSetup& setup,
                          const Shared* shared) noexcept;
    static void runMix(MixSetup& setup, const double* pitchFactor, double* left, double* right,
                       int count) noexcept;
    // Settled voices without pitch modulation, each into its own sums over the same count:
    // those with the same oscillator count, read rule and pan layout run side by side, as many
    // as the kernels' lanes hold; the sums are those of runMix for each. Audio thread.
    static void mixVoices(MixSetup* const* setups, double* const* left, double* const* right,
                          int voices, int count) noexcept;

    // Note m = note + trunc(36 (2 pitch - 1)); below 0 plays octave 0 semitone 0, above 127 as
    // 127; octave = m div 12, semitone = m mod 12.
    static OscTuning tuning(int note, double pitch) noexcept;
    // 2^((detune - 0.5) / 6): one semitone up or down at the ends.
    static double detuneFactor(double detune) noexcept;

    double currentPhase() const noexcept { return phase; }
    int currentTableLength() const noexcept { return tableLength; }
    int noisePosition() const noexcept { return noisePos; }

private:
    // Samples whose read positions are worked out in one go before the mixing kernel reads them.
    static constexpr int kMixChunk = 256;

    // Per-block values of a wavetable oscillator.
    struct Block {
        OctaveTable table;
        double step;    // table samples per output sample
        double volume;  // linear gain
        ReadRule rule;
    };
    // One oscillator's settled values in the mixed pass.
    struct Lane {
        const float* s;
        const float* d;
        const float* records;
        double length;
        int mask;
        double step;
        double volume;
        double gainLeft;
        double gainRight;
        double phase;
    };

public:
    // One voice's wavetable oscillators as settled for a block.
    struct MixSetup {
        Lane lanes[kMaxMixed];
        Oscillator* owners[kMaxMixed];
        int used = 0;
        ReadRule rule = ReadRule::None;
        bool centred = true;
    };

private:
    // Reads the parameters and the octave table for this block and brings the phase into range
    // of the table; false when there is no playable table. Audio thread.
    bool settle(Block& block, const Shared& shared) noexcept;
    void renderTable(const double* pitchFactor, int count) noexcept;
    template <ReadRule rule, bool modulated>
    void run(const Block& block, const double* pitchFactor, int count) noexcept;
    // The read positions of samples 0..count-1 of `lanes` oscillators into positions[o], each
    // oscillator's phase advanced past them.
    template <bool modulated, int lanes>
    static void chains(Lane* lane, const double* pitchFactor, double (*positions)[kMixChunk + 4],
                       int count) noexcept;
    static void chainCount(int used, Lane* lane, const double* pitchFactor,
                           double (*positions)[kMixChunk + 4], int count) noexcept;

    Param own(Param osc1Param) const noexcept { return paramAt(index(osc1Param) + oscNumber); }

    const SynthModel& model;
    int oscNumber;             // 0..2: selects type, volume, pan, pitch and detune
    int note = 0;              // MIDI note of the voice
    double phase = 0.0;        // read position in the table, samples, always in [0, tableLength)
    int noisePos = 0;          // read position in the noise table, 0..16383
    int tableLength = 0;       // length of the table the phase counts in; 0 before the first block
    double lastDetune = -1.0;  // the detune of the last block (none at first)
    double lastDetuneFactor = 1.0;  // and its factor
    double lastPitch = -1.0;        // the pitch of the last block (none since the note's start)
    OscTuning lastTuning{0, 0};     // and the note's octave and semitone at it
    double* out;                    // the voice's shared oscillator buffer
};

}  // namespace Audio
