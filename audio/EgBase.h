// Attack-hold-decay-sustain-release stage machine shared by the volume envelope and the two
// modulation envelopes of a voice. Each block it writes one level per sample into a buffer.
#pragma once

#include "audio/Processor.h"

class SynthModel;

namespace Audio {

enum class EgStage : int {
    Waiting = 1,  // started by a note-on, not yet rendered
    Attack = 2,   // linear rise from 0 to peak
    Hold = 3,     // constant
    Decay = 4,    // linear fall from peak to sustain * peak
    Sustain = 5,  // constant until the release
    Release = 6,  // fall to zero (EG) or to the silence threshold (Vol-EG)
    Idle = 7,     // finished; for the Vol-EG the voice is free
};

// Level below which a release is not worth running: 2^-14.
constexpr double kSilenceThreshold = 0.00006103515625;

// Longest stage we count, in samples; far beyond the 8 s release at any real sample rate.
constexpr int kMaxStageSamples = 1 << 30;

class EgBase : public Processor {
public:
    explicit EgBase(const SynthModel& model) noexcept : model(model) {}

    // Note start: Waiting at level 0, `offset` frames into the next block, rising to `peakLevel`.
    // Audio thread.
    void start(double peakLevel, int offset) noexcept;
    // Note-off `offset` frames into the next block (or from the current position). Audio thread.
    void release(int offset) noexcept;

    EgStage currentStage() const noexcept { return stage; }
    bool isIdle() const noexcept { return stage == EgStage::Idle; }
    bool isReleasePending() const noexcept { return releasePending; }
    double currentLevel() const noexcept { return level; }
    double peakLevel() const noexcept { return peak; }
    int noteStartOffset() const noexcept { return startOffset; }
    // Moves a first-block start that lies beyond the block to its last frame. Audio thread.
    void limitStartOffset(int lastFrame) noexcept;
    // Whether the last block stayed at one level throughout (flatBlockLevel()); with
    // `skipFlatBlocks` such a block is not written out, its owner reads the one level instead.
    bool lastBlockFlat() const noexcept { return blockFlat; }
    double flatBlockLevel() const noexcept { return flatLevel; }
    void skipFlatBlocks(bool skip) noexcept { skipFlat = skip; }

protected:
    // The five stage operations every envelope kind provides. Audio thread.
    virtual void startAttack() noexcept {}
    virtual void startHold() noexcept {}
    virtual void startDecay() noexcept {}
    virtual void startRelease() noexcept {}
    virtual void runRelease() noexcept {}

    // Runs the stages of one block into `out` from position 0: the note start of the first block,
    // then attack, hold, decay, sustain and release, each in turn if current. Audio thread.
    void runStages(double* out, int count) noexcept;
    void runAttack() noexcept;
    void runHold() noexcept;
    void runDecay() noexcept;
    void runSustain() noexcept;

    // Writes k samples: out = level, then level += step (ramp), unchanged (flat) or
    // level *= factor (exponential). Audio thread.
    void writeRamp(int k, double step) noexcept;
    void writeFlat(int k) noexcept;
    void writeExponential(int k, double factor) noexcept;
    // Frame of the block reached so far (samples written plus the first-block start).
    int positionInBlock() const noexcept { return blockCount - blockLeft; }

    // Stage lengths from a parameter x in 0..1: 1 + floor(seconds * x^2 * fs) for the ramps,
    // trunc(value) for a hold, both limited to kMaxStageSamples.
    static int rampSamples(double seconds, double x, double fs) noexcept;
    static int holdSamples(double samples) noexcept;

    const SynthModel& model;  // sample rate and the current program's parameters
    double peak = 0.0;        // level the attack reaches (velocity-map value)
    int startOffset = 0;      // frame of the first block at which the note starts
    int releaseOffset = 0;    // samples from the current position to the pending release
    bool releasePending = false;
    EgStage stage = EgStage::Idle;
    double attackStep = 0.0;   // peak / A, per sample
    double decayStep = 0.0;    // (S - 1) * peak / D, per sample
    double releaseStep = 0.0;  // EG: -level / R per sample; Vol-EG: factor per sample
    int attackLeft = 0;        // samples left in each stage
    int holdLeft = 0;
    int decayLeft = 0;
    int releaseLeft = 0;
    double level = 0.0;          // current output value
    double* writePos = nullptr;  // next position in the block's output buffer
    int blockLeft = 0;           // samples still to produce in this block
    int blockCount = 0;          // length of the block being rendered
    bool blockFlat = false;      // the block is one flat run at flatLevel
    double flatLevel = 0.0;
    bool skipFlat = false;  // whole flat blocks are not written

private:
    // The common part of attack, hold and decay: writes up to the pending release, the end of
    // the stage or the end of the block, whichever comes first. Returns true when the stage ended
    // (not by a release). Audio thread.
    bool runTimed(int& stageLeft, double step, bool flat) noexcept;
};

}  // namespace Audio
