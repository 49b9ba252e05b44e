// The host's WAV writer, the same on every system (RIFF chunks through stdio): "fmt ", for float
// samples a "fact" chunk, then "data"; every number little-endian. 16-bit files are dithered.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "host/io/AudioSink.h"
#include "host/io/SampleFormat.h"

namespace Host {

class RiffWavWriter : public AudioSink {
public:
    // Creates the file and writes a header for zero frames; throws HostError when it cannot
    // ("cannot write out/x.wav: folder out does not exist").
    RiffWavWriter(const std::string& path, int channels, int sampleRate, SampleFormat format);
    ~RiffWavWriter() override;
    RiffWavWriter(const RiffWavWriter&) = delete;
    RiffWavWriter& operator=(const RiffWavWriter&) = delete;

    // Appends one block; throws HostError when the disk refuses it or the file would pass 4 GiB.
    void write(const float* const* channels, int frames) override;
    // Writes the final chunk sizes and closes; throws HostError on failure. The destructor closes
    // silently (the sizes it leaves describe the frames written so far).
    void close();

private:
    void writeHeader();
    void finish();  // pad byte and final sizes
    std::int32_t toPcm16(float sample);
    [[noreturn]] void fail(const std::string& reason);

    std::string filePath;
    std::FILE* stream = nullptr;
    int channelCount;
    int rate;
    SampleFormat sampleFormat;
    std::uint64_t dataBytes = 0;      // bytes of samples written so far
    std::uint32_t ditherState = 1;    // the 16-bit dither's random generator, same for every file
    std::vector<std::uint8_t> block;  // one block, encoded and interleaved
};

}  // namespace Host
