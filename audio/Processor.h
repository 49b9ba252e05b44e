// Common base of the per-voice processing blocks: envelopes, LFOs and filters.
#pragma once

namespace Audio {

class Processor {
public:
    virtual ~Processor() = default;
};

// Largest block any processing stage renders in one call; every scratch buffer holds this many.
constexpr int kMaxBlock = 4096;

}  // namespace Audio
