// The volume envelope of a voice: linear attack and decay, an exponential release down to the
// silence threshold, and the range of the block in which the voice sounds.
#pragma once

#include "audio/EgBase.h"

namespace Audio {

// Frames [start, end) of a block in which a voice produces samples.
struct BlockRange {
    int start;
    int end;
};

class VolEg : public EgBase {
public:
    explicit VolEg(const SynthModel& model) noexcept : EgBase(model) {}

    // Writes the voice's levels of this block from out[0] and returns where they lie in the
    // block: start = the note's offset in its first block, else 0; end = count, or the frame
    // after the last release sample in the block in which the envelope becomes Idle (also when a
    // release finds the level already below the threshold). Audio thread.
    BlockRange render(double* out, int count) noexcept;

protected:
    void startAttack() noexcept override;
    void startHold() noexcept override;
    void startDecay() noexcept override;
    void startRelease() noexcept override;
    void runRelease() noexcept override;

private:
    int renderEnd = 0;  // the end frame the current render reports
};

}  // namespace Audio
