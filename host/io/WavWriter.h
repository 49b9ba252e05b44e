// A WAV file written through libsndfile from blocks of per-channel float arrays. Windows builds
// have no libsndfile and write the file with our own RiffWavWriter.
#pragma once

#include <string>
#include <vector>

#include "host/io/AudioSink.h"
#include "host/io/SampleFormat.h"

#ifdef _WIN32

#include "host/io/RiffWavWriter.h"

namespace Host {
using WavWriter = RiffWavWriter;
} // namespace Host

#else

struct sf_private_tag;

namespace Host {

class WavWriter : public AudioSink {
public:
    // Creates the file; throws HostError when it cannot be written.
    WavWriter(const std::string& path, int channels, int sampleRate, SampleFormat format);
    ~WavWriter() override;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void write(const float* const* channels, int frames) override;
    // Flushes and closes; throws HostError on failure. The destructor closes silently.
    void close();

private:
    std::string filePath;
    sf_private_tag* stream = nullptr;
    int channelCount;
    std::vector<float> interleaved; // one block, frames × channels
};

} // namespace Host

#endif
