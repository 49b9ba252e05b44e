#include "audio/EgBase.h"

#include <algorithm>
#include <cmath>

namespace Audio {

// Audio thread.
void EgBase::start(double peakLevel, int offset) noexcept {
    stage = EgStage::Waiting;
    level = 0.0;
    peak = std::isfinite(peakLevel) ? peakLevel : 0.0;
    startOffset = std::max(0, offset);
    releasePending = false;
    releaseOffset = 0;
}

// Audio thread.
void EgBase::release(int offset) noexcept {
    releaseOffset = std::max(0, offset);
    releasePending = true;
}

// Audio thread.
void EgBase::limitStartOffset(int lastFrame) noexcept {
    if (stage == EgStage::Waiting) {
        startOffset = std::clamp(startOffset, 0, std::max(0, lastFrame));
    }
}

// Any thread.
int EgBase::rampSamples(double seconds, double x, double fs) noexcept {
    const double samples = std::floor(seconds * x * x * fs);
    if (!(samples < static_cast<double>(kMaxStageSamples))) {
        return kMaxStageSamples;
    }
    return 1 + static_cast<int>(std::max(0.0, samples));
}

// Any thread.
int EgBase::holdSamples(double samples) noexcept {
    if (!(samples < static_cast<double>(kMaxStageSamples))) {
        return kMaxStageSamples;
    }
    return static_cast<int>(std::max(0.0, samples));
}

// Audio thread: the level before each step is the sample, so a stage starts from its level.
// With no output buffer the levels are run on without being stored.
void EgBase::writeRamp(int k, double step) noexcept {
    double value = level;
    if (writePos == nullptr) {
        for (int i = 0; i < k; ++i) {
            value += step;
        }
        level = value;
        return;
    }
    double* out = writePos;
    for (int i = 0; i < k; ++i) {
        out[i] = value;
        value += step;
    }
    level = value;
    writePos = out + k;
}

// Audio thread.
void EgBase::writeFlat(int k) noexcept {
    if (writePos == nullptr) {
        return;
    }
    // A run over the whole block is the block's only write (the zero-length writes after it
    // change nothing).
    if (k > 0 && k == blockCount) {
        blockFlat = true;
        flatLevel = level;
        if (skipFlat) {
            writePos += k;
            return;
        }
    }
    std::fill(writePos, writePos + k, level);
    writePos += k;
}

// Audio thread.
void EgBase::writeExponential(int k, double factor) noexcept {
    double value = level;
    if (writePos == nullptr) {
        for (int i = 0; i < k; ++i) {
            value *= factor;
        }
        level = value;
        return;
    }
    double* out = writePos;
    for (int i = 0; i < k; ++i) {
        out[i] = value;
        value *= factor;
    }
    level = value;
    writePos = out + k;
}

// Audio thread. A release offset beyond the block (a caller that announced it early) is carried
// into the next block instead of being written past the end.
bool EgBase::runTimed(int& stageLeft, double step, bool flat) noexcept {
    const auto write = [&](int k) {
        if (flat) {
            writeFlat(k);
        } else {
            writeRamp(k, step);
        }
    };
    if (releasePending && releaseOffset <= stageLeft && releaseOffset <= blockLeft) {
        write(releaseOffset);
        blockLeft -= releaseOffset;
        stageLeft -= releaseOffset;
        releaseOffset = 0;
        startRelease();
        return false;
    }
    if (stageLeft > blockLeft) {
        write(blockLeft);
        stageLeft -= blockLeft;
        if (releasePending) {
            releaseOffset -= blockLeft;
        }
        blockLeft = 0;
        return false;
    }
    write(stageLeft);
    blockLeft -= stageLeft;
    if (releasePending) {
        releaseOffset -= stageLeft;
    }
    stageLeft = 0;
    return true;
}

// Audio thread.
void EgBase::runAttack() noexcept {
    if (runTimed(attackLeft, attackStep, false)) {
        startHold();
    }
}

// Audio thread.
void EgBase::runHold() noexcept {
    if (runTimed(holdLeft, 0.0, true)) {
        startDecay();
    }
}

// Audio thread.
void EgBase::runDecay() noexcept {
    if (runTimed(decayLeft, decayStep, false)) {
        stage = EgStage::Sustain;
    }
}

// Audio thread.
void EgBase::runSustain() noexcept {
    if (releasePending && releaseOffset <= blockLeft) {
        writeFlat(releaseOffset);
        blockLeft -= releaseOffset;
        releaseOffset = 0;
        startRelease();
        return;
    }
    writeFlat(blockLeft);
    if (releasePending) {
        releaseOffset -= blockLeft;
    }
    blockLeft = 0;
}

// Audio thread. One block may pass through several stages, always in this order.
void EgBase::runStages(double* out, int count) noexcept {
    blockFlat = false;
    writePos = out;
    blockCount = count;
    blockLeft = count;
    if (stage == EgStage::Waiting) {
        const int begin = std::clamp(startOffset, 0, count);
        blockLeft -= begin;
        if (releasePending) {
            releaseOffset = std::max(0, releaseOffset - begin);
        }
        startAttack();
    }
    if (stage == EgStage::Attack) {
        runAttack();
    }
    if (stage == EgStage::Hold) {
        runHold();
    }
    if (stage == EgStage::Decay) {
        runDecay();
    }
    if (stage == EgStage::Sustain) {
        runSustain();
    }
    if (stage == EgStage::Release) {
        runRelease();
    }
}

}  // namespace Audio
