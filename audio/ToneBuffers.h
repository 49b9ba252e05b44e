// The scratch buffers one voice uses while it renders a block; the engine owns one set per
// voice of a render group.
#pragma once

#include "audio/Processor.h"

namespace Audio {

struct ToneBuffers {
    alignas(64) double left[kMaxBlock];          // the voice's left sum
    alignas(64) double right[kMaxBlock];         // the voice's right sum
    alignas(64) double volEg[kMaxBlock];         // Vol-EG levels
    alignas(64) double eg[2][kMaxBlock];         // EG 1, EG 2 levels
    alignas(64) double lfo[2][kMaxBlock];        // LFO 1, LFO 2 values
    alignas(64) double pan[kMaxBlock];           // per-sample pan p[j]
    alignas(64) double pitchSum[kMaxBlock];      // pitch sum
    alignas(64) double pitch[kMaxBlock];         // pitch factor 2^(sum / 3)
    alignas(64) double sines[2][kMaxBlock];      // LFO 1, LFO 2 sines before the depth
    alignas(64) double cutoff[2][kMaxBlock];     // Filter1, Filter2 cutoff, clamped to [0, 1]
    alignas(64) double resonance[2][kMaxBlock];  // Filter1, Filter2 resonance, clamped to [0, 1]
};

}  // namespace Audio
