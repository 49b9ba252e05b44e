/*
 * Reads a WAV file as blocks of float samples, one array per channel. The constructor walks the
 * chunks, takes the format from "fmt " and stops at the first byte of "data"; read then continues
 * from that position, so successive calls return successive blocks. framesLeft links the two: it
 * starts at the frame count of the data chunk and falls with every block until read returns 0.
 * Faults in the file throw a HostError naming the path.
 */
#include "host/io/RiffWavReader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "host/core/HostError.h"

namespace Host {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
constexpr std::uint32_t kMinFmtSize = 16;
constexpr std::uint32_t kExtensibleFmtSize = 40;  // with the sub-format GUID at byte 24

std::uint32_t le32(const std::uint8_t* b) {
    // The top byte is made unsigned before the shift, because as an int a value of 0x80 or more
    // would be shifted into the sign bit.
    return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

std::uint16_t le16(const std::uint8_t* b) { return static_cast<std::uint16_t>(b[0] | b[1] << 8); }

}  // namespace

RiffWavReader::RiffWavReader(const std::string& path) : filePath(path) {
    stream.reset(std::fopen(path.c_str(), "rb"));
    if (!stream) {
        throw HostError("cannot read " + path + ": " + std::strerror(errno));
    }
    std::uint8_t riff[12];
    if (std::fread(riff, 1, sizeof riff, stream.get()) != sizeof riff ||
        std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) {
        fail("no RIFF WAVE header");
    }
    bool haveFormat = false;
    // Ends only by returning at the "data" chunk or by throwing; chunks of other types are
    // skipped.
    for (;;) {
        std::uint8_t header[8];
        if (std::fread(header, 1, sizeof header, stream.get()) != sizeof header) {
            fail(haveFormat ? "no \"data\" chunk" : "no \"fmt \" chunk");
        }
        const std::uint32_t size = le32(header + 4);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            // The upper bound keeps a damaged size field from causing a huge allocation.
            if (size < kMinFmtSize || size > 1024) {
                fail("a \"fmt \" chunk of " + std::to_string(size) + " bytes");
            }
            // RIFF chunks are padded to an even length: a size of 17 takes 18 bytes. Without
            // reading the pad byte, the next chunk header would be read one byte off.
            std::vector<std::uint8_t> fmt(size + (size & 1));
            if (std::fread(fmt.data(), 1, fmt.size(), stream.get()) != fmt.size()) {
                fail("the \"fmt \" chunk is cut short");
            }
            std::uint16_t tag = le16(fmt.data());
            if (tag == kFormatExtensible) {
                if (size < kExtensibleFmtSize) {
                    fail("an extensible \"fmt \" chunk without its sub-format");
                }
                // The sub-format GUID begins with the ordinary format tag, so from here on
                // extensible files are handled like plain ones.
                tag = le16(&fmt[24]);
            }
            channelCount = le16(&fmt[2]);
            // Capped so that the unsigned 32-bit field stays positive as an int.
            rate = static_cast<int>(std::min<std::uint32_t>(le32(&fmt[4]), 1u << 30));
            bitsPerSample = le16(&fmt[14]);
            isFloat = tag == kFormatFloat;
            const bool knownFloat = isFloat && (bitsPerSample == 32 || bitsPerSample == 64);
            const bool knownPcm = tag == kFormatPcm && bitsPerSample >= 8 && bitsPerSample <= 32 &&
                                  bitsPerSample % 8 == 0;
            if (!knownFloat && !knownPcm) {
                fail("samples of format " + std::to_string(tag) + " with " +
                     std::to_string(bitsPerSample) +
                     " bits (integer PCM of 8 to 32 bits and float of 32 or 64 are read)");
            }
            // Together with the format check this makes the frame size at least 1, which the
            // division below depends on.
            if (channelCount < 1 || rate < 1) {
                fail(std::to_string(channelCount) + " channels at " + std::to_string(rate) + " Hz");
            }
            bytesPerSample = bitsPerSample / 8;
            haveFormat = true;
        } else if (std::memcmp(header, "data", 4) == 0) {
            if (!haveFormat) {
                fail("the \"data\" chunk comes before the \"fmt \" chunk");
            }
            const std::uint64_t frameBytes = static_cast<std::uint64_t>(channelCount) *
                                             static_cast<std::uint64_t>(bytesPerSample);
            // Rounds down to whole frames: 1002 bytes of 16-bit stereo, 4 bytes a frame, are 250
            // frames, and the last 2 bytes are not read.
            totalFrames = size / frameBytes;
            framesLeft = totalFrames;
            return;
        } else if (const long skip = static_cast<long>(size) + static_cast<long>(size & 1);
                   std::fseek(stream.get(), skip, SEEK_CUR) != 0) {
            fail("a chunk runs past the end of the file");
        }
    }
}

float RiffWavReader::decode(const std::uint8_t* b) const {
    if (isFloat) {
        if (bytesPerSample == 4) {
            const std::uint32_t bits = le32(b);
            float value = 0.0f;
            std::memcpy(&value, &bits, sizeof value);
            return value;
        }
        const std::uint64_t bits = le32(b) | static_cast<std::uint64_t>(le32(b + 4)) << 32;
        double value = 0.0;
        std::memcpy(&value, &bits, sizeof value);
        return static_cast<float>(value);
    }
    if (bytesPerSample == 1) {
        // The midpoint 128 is silence: 0 gives -1, 128 gives 0 and 255 gives 0.9921875.
        return static_cast<float>((static_cast<int>(b[0]) - 128) / 128.0);  // 8-bit is unsigned
    }
    // Little-endian, sign in the top byte: placed at the top of 32 bits, then scaled.
    std::uint32_t raw = 0;
    // Moving each width to the top of the word puts its sign bit at bit 31, so one divisor serves
    // 16, 24 and 32 bits. For 16 bits, 00 40 is shifted by 16 and 24 to 0x40000000, which scales
    // to 0.5.
    for (int i = 0; i < bytesPerSample; ++i) {
        raw |= static_cast<std::uint32_t>(b[i]) << (8 * (4 - bytesPerSample + i));
    }
    return static_cast<float>(static_cast<std::int32_t>(raw) / 2147483648.0);
}

// Returns the number of frames delivered, fewer than asked for at the end, and resizes the channel
// arrays to match. A negative frames counts as 0.
int RiffWavReader::read(std::vector<std::vector<float>>& channels, int frames) {
    channels.resize(static_cast<std::size_t>(channelCount));
    const auto n = static_cast<std::size_t>(
        std::min<std::uint64_t>(framesLeft, static_cast<std::uint64_t>(std::max(frames, 0))));
    const std::size_t frameBytes =
        static_cast<std::size_t>(channelCount) * static_cast<std::size_t>(bytesPerSample);
    raw.resize(n * frameBytes);
    // The block must be complete: if the file holds less than its header promised, nothing of the
    // block is decoded.
    if (n > 0 && std::fread(raw.data(), 1, raw.size(), stream.get()) != raw.size()) {
        fail(std::ferror(stream.get()) ? std::strerror(errno) : "the samples are cut short");
    }
    for (std::size_t c = 0; c < channels.size(); ++c) {
        channels[c].resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            // Samples are interleaved by frame. In 16-bit stereo, frame 3 of the second channel is
            // at 3 * 4 + 1 * 2 = 14.
            const std::size_t at = i * frameBytes + c * static_cast<std::size_t>(bytesPerSample);
            channels[c][i] = decode(&raw[at]);
        }
    }
    framesLeft -= n;
    return static_cast<int>(n);
}

void RiffWavReader::fail(const std::string& reason) const {
    throw HostError("bad WAV file " + filePath + ": " + reason);
}

}  // namespace Host
