// Where rendered audio goes, one block of per-channel float arrays at a time.
#pragma once

namespace Host {

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // channels holds one array of `frames` samples per output channel.
    virtual void write(const float* const* channels, int frames) = 0;
};

}  // namespace Host
