// A modulation envelope (EG 1 or EG 2): linear stages, a linear release to zero, and an all-zero
// block once it has finished.
#pragma once

#include "audio/EgBase.h"

namespace Audio {

class Eg : public EgBase {
public:
    Eg(const SynthModel& model, int egNumber) noexcept : EgBase(model), egNumber(egNumber) {}

    // Writes the block's levels from out[0]: count - startOffset samples in the note's first
    // block, count afterwards; all count samples are 0 when the envelope ends in or before this
    // block. With `out` null the stages run on without output (no route reads the envelope).
    // Audio thread.
    void render(double* out, int count) noexcept;

protected:
    void startAttack() noexcept override;
    void startHold() noexcept override;
    void startDecay() noexcept override;
    void startRelease() noexcept override;
    void runRelease() noexcept override;

private:
    int egNumber;  // 0 = EG 1, 1 = EG 2: selects the parameters and the velocity map
};

}  // namespace Audio
