/*
 * Encodes blocks of float samples as 32-bit float, 24-bit or 16-bit PCM and streams them into a
 * WAV file. The constructor writes a header for zero frames, write() interleaves and appends, and
 * finish() pads the data and rewrites the header with the real sizes. dataBytes links these steps:
 * it advances with each block written, and the final sizes come from it. Both close() and the
 * destructor go through finish(), but only close() reports a failure.
 */
#include "host/io/RiffWavWriter.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>

#include "host/core/HostError.h"
#include "host/io/FileIo.h"

namespace Host {

namespace {

constexpr std::uint16_t kFormatPcm = 1;      // WAVE_FORMAT_PCM
constexpr std::uint16_t kFormatFloat = 3;    // WAVE_FORMAT_IEEE_FLOAT
constexpr std::uint32_t kPcmFmtSize = 16;    // PCM "fmt " body: no extension size field
constexpr std::uint32_t kFloatFmtSize = 18;  // other formats: extension size field, here 0
constexpr std::uint32_t kFactSize = 4;       // "fact" body: frames per channel
constexpr std::uint32_t kChunkHeader = 8;    // four-character id and 32-bit size
constexpr double kPcm24Scale = 8388608.0;    // 2^23: full scale of 24-bit samples
constexpr std::int32_t kPcm24Max = 8388607;
constexpr std::int32_t kPcm24Min = -8388608;
constexpr double kPcm16Scale = 32768.0;  // 2^15: full scale of 16-bit samples
constexpr std::int32_t kPcm16Max = 32767;
constexpr std::int32_t kPcm16Min = -32768;

int bytesPerSample(SampleFormat format) {
    switch (format) {
    case SampleFormat::Float32:
        return 4;
    case SampleFormat::Pcm24:
        return 3;
    case SampleFormat::Pcm16:
        return 2;
    }
    return 4;
}


// Low byte first by shifts, so the output is little-endian whatever the host's byte order: 0x1234
// is stored as 34 12.
void put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) {
        out.push_back(static_cast<std::uint8_t>(v >> shift));
    }
}

void putId(std::vector<std::uint8_t>& out, const char (&id)[5]) {
    out.insert(out.end(), id, id + 4);
}

// Rounded to the nearest step and clipped at full scale; non-finite samples become 0.
std::int32_t toPcm24(float sample) {
    if (!std::isfinite(sample)) {
        return 0;
    }
    // 0.5 becomes 4194304, while 1.0 gives 8388608, one step past the largest value, and is
    // clipped to 8388607. The limits are compared as doubles because casting an out-of-range
    // double to an integer is undefined.
    const double scaled = std::nearbyint(static_cast<double>(sample) * kPcm24Scale);
    if (scaled >= kPcm24Max) {
        return kPcm24Max;
    }
    if (scaled <= kPcm24Min) {
        return kPcm24Min;
    }
    return static_cast<std::int32_t>(scaled);
}

}  // namespace

std::optional<SampleFormat> sampleFormatNamed(std::string_view name) {
    if (name == "f32" || name == "float") {
        return SampleFormat::Float32;
    }
    if (name == "s24" || name == "pcm24") {
        return SampleFormat::Pcm24;
    }
    if (name == "s16") {
        return SampleFormat::Pcm16;
    }
    return std::nullopt;
}

RiffWavWriter::RiffWavWriter(const std::string& path, int channels, int sampleRate,
                             SampleFormat format)
    : filePath(path), channelCount(channels), rate(sampleRate), sampleFormat(format) {
    // Widened to 64 bits before multiplying so that the limit test sees the true rate: 48000 Hz, 2
    // channels and 4 bytes give 384000.
    const std::uint64_t byteRate =
        static_cast<std::uint64_t>(sampleRate) * channels * bytesPerSample(format);
    // The channel limit, 65535 / 4 = 16383, keeps the 16-bit frame size from wrapping even with
    // 4-byte samples. The byte-rate limit does the same for the 32-bit header field. Testing
    // before fopen() means refused parameters neither create nor truncate a file.
    if (channels < 1 || channels > std::numeric_limits<std::uint16_t>::max() / 4 ||
        sampleRate < 1 || byteRate > std::numeric_limits<std::uint32_t>::max()) {
        throw HostError("cannot write " + path + ": a WAV file cannot hold " +
                        std::to_string(channels) + " channels at " + std::to_string(sampleRate) +
                        " Hz");
    }
    requireFolderOf(path);
    stream = std::fopen(path.c_str(), "wb");
    if (!stream) {
        throw HostError("cannot write " + path + ": " + std::strerror(errno));
    }
    try {
        writeHeader();
    } catch (const HostError&) {
        // The destructor does not run for a refused constructor: close here.
        std::fclose(stream);
        stream = nullptr;
        throw;
    }
}

RiffWavWriter::~RiffWavWriter() {
    if (!stream) {
        return;
    }
    try {
        finish();
    } catch (const HostError&) {
        // Closing silently: the caller has already failed or never asked for close().
    }
    std::fclose(stream);
}

// The header's length depends on the format alone, 44 bytes for PCM and 58 for float, so rewriting
// it at the end covers the same bytes and leaves the samples untouched.
void RiffWavWriter::writeHeader() {
    const bool isFloat = sampleFormat == SampleFormat::Float32;
    const auto sampleBytes = static_cast<std::uint16_t>(bytesPerSample(sampleFormat));
    const auto frameBytes = static_cast<std::uint16_t>(sampleBytes * channelCount);
    const std::uint32_t fmtSize = isFloat ? kFloatFmtSize : kPcmFmtSize;
    const std::uint32_t factBytes = isFloat ? kChunkHeader + kFactSize : 0;
    const std::uint32_t pad = static_cast<std::uint32_t>(dataBytes & 1);  // chunks are word-aligned
    const auto data = static_cast<std::uint32_t>(dataBytes);

    std::vector<std::uint8_t> header;
    putId(header, "RIFF");
    // Counts everything after this field, pad byte included: 36 + data + pad for PCM, 50 + data +
    // pad for float. The data chunk's own size leaves the pad out.
    put32(header, 4 + kChunkHeader + fmtSize + factBytes + kChunkHeader + data + pad);
    putId(header, "WAVE");
    putId(header, "fmt ");
    put32(header, fmtSize);
    put16(header, isFloat ? kFormatFloat : kFormatPcm);
    put16(header, static_cast<std::uint16_t>(channelCount));
    put32(header, static_cast<std::uint32_t>(rate));
    put32(header, static_cast<std::uint32_t>(rate) * frameBytes);
    put16(header, frameBytes);
    put16(header, static_cast<std::uint16_t>(sampleBytes * 8));
    if (isFloat) {
        put16(header, 0);
        putId(header, "fact");
        put32(header, kFactSize);
        put32(header, data / frameBytes);
    }
    putId(header, "data");
    put32(header, data);

    if (std::fseek(stream, 0, SEEK_SET) != 0 ||
        std::fwrite(header.data(), 1, header.size(), stream) != header.size()) {
        fail(std::strerror(errno));
    }
    // Leaves the position at the end, where write() appends and finish() puts the pad byte.
    if (std::fseek(stream, 0, SEEK_END) != 0) {
        fail(std::strerror(errno));
    }
}

void RiffWavWriter::write(const float* const* channels, int frames) {
    if (!stream || frames <= 0) {
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(frames) *
                              static_cast<std::size_t>(channelCount) *
                              static_cast<std::size_t>(bytesPerSample(sampleFormat));
    // The RIFF size field counts everything after it: at most 4 GiB - 1 less the header.
    constexpr std::uint64_t kHeaderRoom = 64;
    // Checked before anything is encoded, so a refused block leaves the file and dataBytes as they
    // were. It also keeps the casts of dataBytes to 32 bits in writeHeader() lossless.
    if (dataBytes + bytes + kHeaderRoom > std::numeric_limits<std::uint32_t>::max()) {
        fail("a WAV file holds at most 4 GiB");
    }

    block.clear();
    block.reserve(bytes);
    for (int f = 0; f < frames; ++f) {
        for (int c = 0; c < channelCount; ++c) {
            const float sample = channels[c][f];
            if (sampleFormat == SampleFormat::Float32) {
                // The bit pattern is copied as it is: float files keep values beyond full scale
                // and non-finite ones.
                std::uint32_t bits = 0;
                std::memcpy(&bits, &sample, sizeof bits);
                put32(block, bits);
            } else if (sampleFormat == SampleFormat::Pcm16) {
                put16(block, static_cast<std::uint16_t>(toPcm16(sample)));
            } else {
                // Unsigned conversion keeps the two's complement bits, and the three low bytes are
                // stored: -1 becomes FF FF FF.
                const auto value = static_cast<std::uint32_t>(toPcm24(sample));
                block.push_back(static_cast<std::uint8_t>(value));
                block.push_back(static_cast<std::uint8_t>(value >> 8));
                block.push_back(static_cast<std::uint8_t>(value >> 16));
            }
        }
    }
    if (std::fwrite(block.data(), 1, block.size(), stream) != block.size()) {
        fail(std::strerror(errno));
    }
    // Advanced only after the whole block went out, so the header counts no partly written block.
    dataBytes += bytes;
}

// Rounded after adding triangular dither of one step (the sum of two uniform draws), clipped at
// full scale. Digital silence stays silent: an exact 0 is written as 0, undithered, so that the
// beginning and the tail of a render read as silence. Non-finite samples become 0.
std::int32_t RiffWavWriter::toPcm16(float sample) {
    if (!std::isfinite(sample) || sample == 0.0f) {
        return 0;
    }
    // The state starts at 1 and xorshift never turns a nonzero state into 0, so each draw lies
    // strictly between 0 and 1.
    auto uniform = [this]() {
        // xorshift32: fast, and the same sequence for every file
        ditherState ^= ditherState << 13;
        ditherState ^= ditherState >> 17;
        ditherState ^= ditherState << 5;
        return static_cast<double>(ditherState) / 4294967296.0;
    };
    const double dither = uniform() - uniform();  // -1..1 steps, triangular
    // Adding 0.5 before floor() rounds to nearest. A sample of 0.5 scales to 16384 and, with the
    // dither, comes out as 16383, 16384 or 16385.
    const double scaled = std::floor(static_cast<double>(sample) * kPcm16Scale + dither + 0.5);
    if (scaled >= kPcm16Max) {
        return kPcm16Max;
    }
    if (scaled <= kPcm16Min) {
        return kPcm16Min;
    }
    return static_cast<std::int32_t>(scaled);
}

void RiffWavWriter::close() {
    if (!stream) {
        return;
    }
    finish();
    // Cleared before fclose(), because the stream is gone even when that fails and the destructor
    // must not close it again. A later close() or write() then does nothing.
    std::FILE* file = stream;
    stream = nullptr;
    if (std::fclose(file) != 0) {
        throw HostError("cannot write " + filePath + ": " + std::strerror(errno));
    }
}

void RiffWavWriter::finish() {
    // Must come before writeHeader(), while the position is right after the samples. The pad is
    // needed only for 24-bit data with an odd number of samples, such as 3 bytes for one mono
    // frame.
    if ((dataBytes & 1) != 0 && std::fputc(0, stream) == EOF) {
        fail(std::strerror(errno));
    }
    writeHeader();
}

void RiffWavWriter::fail(const std::string& reason) {
    throw HostError("cannot write " + filePath + ": " + reason);
}

}  // namespace Host
