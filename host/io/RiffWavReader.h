// Reads the samples of a WAV file block by block, as floats: integer PCM of 8 to 32 bits, IEEE
// float of 32 or 64 bits, plain or WAVE_FORMAT_EXTENSIBLE. Used by `analyze`; the same on every
// system.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace Host {

class RiffWavReader {
public:
    // Opens the file and reads its "fmt " chunk; throws HostError when the file cannot be read or
    // is no WAV file this reader knows ("bad WAV file x.wav: ...").
    explicit RiffWavReader(const std::string& path);
    RiffWavReader(const RiffWavReader&) = delete;
    RiffWavReader& operator=(const RiffWavReader&) = delete;

    int channels() const { return channelCount; }
    int sampleRate() const { return rate; }
    std::uint64_t frames() const { return totalFrames; }

    // Reads up to `frames` frames into one array per channel (resized to fit); returns how many
    // were read, 0 at the end. Throws HostError when the file ends early or cannot be read.
    int read(std::vector<std::vector<float>>& channels, int frames);

private:
    [[noreturn]] void fail(const std::string& reason) const;
    float decode(const std::uint8_t* bytes) const;

    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };

    std::string filePath;
    std::unique_ptr<std::FILE, FileCloser> stream;  // closed also when the constructor refuses
    int channelCount = 0;
    int rate = 0;
    int bitsPerSample = 0;
    int bytesPerSample = 0;
    bool isFloat = false;
    std::uint64_t totalFrames = 0;
    std::uint64_t framesLeft = 0;
    std::vector<std::uint8_t> raw;  // one block as read
};

}  // namespace Host
