// The host's own WAV writer (Windows builds have no libsndfile): the exact bytes of the header and
// the samples, 24-bit rounding and clipping, and, where libsndfile exists, that it reads our
// files back sample for sample.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "host/core/HostError.h"
#include "host/io/RiffWavWriter.h"

#ifndef _WIN32
#include <sndfile.h>
#endif

namespace {

using Host::RiffWavWriter;
using Host::SampleFormat;
using Bytes = std::vector<std::uint8_t>;

// Gives each test its own file in the temporary folder, named after the test, so tests running
// side by side do not overwrite each other's output.
class RiffWav : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path = (std::filesystem::temp_directory_path() /
                (std::string("vornalux-riff-") + test->name() + ".wav"))
                   .string();
    }
    // Removing a file that was never created is not an error, so tests whose writer refuses to
    // open need no special case.
    void TearDown() override { std::filesystem::remove(path); }

    // Call it once the writer is closed or out of scope; before that, bytes may still be buffered
    // or the header sizes unfinished.
    Bytes fileBytes() const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string path;
};

// Little-endian, independent of the machine's own byte order: 80 BB 00 00 gives 0xBB80 = 48000.
// The top byte is widened before its shift, since 0x80 or more shifted by 24 would not fit a
// signed int.
std::uint32_t u32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t u16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::string id(const Bytes& b, std::size_t at) {
    return {reinterpret_cast<const char*>(&b[at]), 4};
}
// Moves the sample's sign bit up to bit 31, then shifts back down arithmetically to extend it:
// bytes 00 00 E0 become 0xE0000000, then -2097152.
std::int32_t int24(const Bytes& b, std::size_t at) {
    const std::uint32_t raw = b[at] | b[at + 1] << 8 | b[at + 2] << 16;
    return static_cast<std::int32_t>(raw << 8) >> 8;
}

// The samples include a negative zero, the smallest denormal and values beyond full scale, which
// must be neither normalised nor clipped in a float file.
TEST_F(RiffWav, FloatFileHasFmtFactAndDataWithTheSamplesBitForBit) {
    const float left[] = {0.5f, -0.0f, 3.0f};
    const float right[] = {std::numeric_limits<float>::denorm_min(), -1.25f, 1e-30f};
    const float* channels[] = {left, right};
    {
        RiffWavWriter wav(path, 2, 48000, SampleFormat::Float32);
        wav.write(channels, 2);
        // The second call passes pointers advanced by two frames: write takes its samples from the
        // start of the given pointers and appends them to the file.
        const float* rest[] = {left + 2, right + 2};
        wav.write(rest, 1);
        wav.close();
    }
    const Bytes b = fileBytes();
    // The header is 12 bytes of RIFF and WAVE, 26 of fmt, 12 of fact and 8 of data heading, 58 in
    // all; 3 frames of 2 channels at 4 bytes add 24.
    ASSERT_EQ(b.size(), 58u + 24u);
    EXPECT_EQ(id(b, 0), "RIFF");
    // The RIFF size leaves out its own id and size field: 82 - 8 = 74.
    EXPECT_EQ(u32(b, 4), b.size() - 8);
    EXPECT_EQ(id(b, 8), "WAVE");
    EXPECT_EQ(id(b, 12), "fmt ");
    EXPECT_EQ(u32(b, 16), 18u);
    EXPECT_EQ(u16(b, 20), 3);           // IEEE float
    EXPECT_EQ(u16(b, 22), 2);           // channels
    EXPECT_EQ(u32(b, 24), 48000u);      // frames per second
    EXPECT_EQ(u32(b, 28), 48000u * 8);  // bytes per second
    EXPECT_EQ(u16(b, 32), 8);           // bytes per frame
    EXPECT_EQ(u16(b, 34), 32);          // bits per sample
    EXPECT_EQ(u16(b, 36), 0);           // no format extension
    EXPECT_EQ(id(b, 38), "fact");
    EXPECT_EQ(u32(b, 42), 4u);
    EXPECT_EQ(u32(b, 46), 3u);          // frames
    EXPECT_EQ(id(b, 50), "data");
    EXPECT_EQ(u32(b, 54), 24u);
    for (int f = 0; f < 3; ++f) {
        for (int c = 0; c < 2; ++c) {
            // Frames are interleaved, so frame 1 of the right channel sits at 58 + 8 + 4 = 70.
            const std::uint32_t stored = u32(b, 58 + 8 * f + 4 * c);
            std::uint32_t expected = 0;
            // Bits are compared rather than values, because -0.0f == 0.0f would hide a lost sign.
            std::memcpy(&expected, &channels[c][f], sizeof expected);
            EXPECT_EQ(stored, expected) << "frame " << f << " channel " << c;
        }
    }
}

// Samples are scaled by 2^23 = 8388608, so 0.5 becomes 4194304. Finite values beyond full scale
// clip to the nearest end of the range, while NaN and infinity are stored as silence.
TEST_F(RiffWav, Pcm24RoundsClipsAndPadsTheOddDataChunk) {
    struct Case {
        float sample;
        std::int32_t stored;
    };
    const Case cases[] = {
        {0.0f, 0},
        {0.5f, 4194304},
        {-0.25f, -2097152},
        {1e-7f, 1},        // 0.84 steps
        {-4e-8f, 0},       // -0.34 steps
        {1.0f, 8388607},   // full scale is one step short of 2^23
        {-1.0f, -8388608},
        {7.5f, 8388607},
        {-7.5f, -8388608},
        {std::nanf(""), 0},
        {-std::numeric_limits<float>::infinity(), 0},
    };
    constexpr int kFrames = static_cast<int>(std::size(cases));
    std::vector<float> mono;
    for (const Case& c : cases) mono.push_back(c.sample);
    const float* channels[] = {mono.data()};
    {
        RiffWavWriter wav(path, 1, 44100, SampleFormat::Pcm24);
        wav.write(channels, kFrames);
        wav.close();
    }
    const Bytes b = fileBytes();
    const std::size_t data = 3 * kFrames; // 33 bytes: odd, so one pad byte follows
    // PCM needs no fact chunk and a fmt body of only 16 bytes, so the header is 12 + 24 + 8 = 44
    // bytes and the file 44 + 33 + 1 = 78.
    ASSERT_EQ(b.size(), 44 + data + 1);
    EXPECT_EQ(u32(b, 4), b.size() - 8);
    EXPECT_EQ(u32(b, 16), 16u);
    EXPECT_EQ(u16(b, 20), 1); // PCM
    EXPECT_EQ(u32(b, 28), 44100u * 3);
    EXPECT_EQ(u16(b, 32), 3);
    EXPECT_EQ(u16(b, 34), 24);
    EXPECT_EQ(id(b, 36), "data");
    // The data size stays at 33 without the pad byte, whereas the RIFF size above counts it: 78 -
    // 8 = 70.
    EXPECT_EQ(u32(b, 40), data);
    for (int f = 0; f < kFrames; ++f) {
        EXPECT_EQ(int24(b, 44 + 3 * f), cases[f].stored) << "sample " << cases[f].sample;
    }
    EXPECT_EQ(b.back(), 0);
}

// Leaving the scope without close must still complete the RIFF, fact and data sizes, so the
// destructor has to finish the header.
TEST_F(RiffWav, FileLeftWithoutCloseStillDescribesWhatWasWritten) {
    const float samples[] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float* channels[] = {samples};
    {
        RiffWavWriter wav(path, 1, 22050, SampleFormat::Float32);
        wav.write(channels, 4);
    }
    const Bytes b = fileBytes();
    ASSERT_EQ(b.size(), 58u + 16u);
    EXPECT_EQ(u32(b, 4), b.size() - 8);
    EXPECT_EQ(u32(b, 46), 4u);
    EXPECT_EQ(u32(b, 54), 16u);
}

TEST_F(RiffWav, RefusesWhatAWavFileCannotHoldAndPathsItCannotWrite) {
    const std::string missing =
        (std::filesystem::temp_directory_path() / "vornalux-no-such-folder" / "x.wav").string();
    // Caught by hand instead of with EXPECT_THROW because the message matters too: it must begin
    // with the path, followed by a reason whose wording is left open.
    try {
        RiffWavWriter wav(missing, 2, 44100, SampleFormat::Float32);
        FAIL() << "a file in a missing folder was opened";
    } catch (const Host::HostError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("cannot write " + missing + ": ", 0), 0u) << e.what();
    }
    EXPECT_THROW(RiffWavWriter(path, 0, 44100, SampleFormat::Float32), Host::HostError);
    // 20000 channels of 4 bytes make 80000 bytes per frame, more than the header's 16-bit field
    // can hold (65535).
    EXPECT_THROW(RiffWavWriter(path, 20000, 44100, SampleFormat::Float32), Host::HostError);
    EXPECT_THROW(RiffWavWriter(path, 2, 0, SampleFormat::Pcm24), Host::HostError);
}

#ifndef _WIN32
// libsndfile, the Linux build's writer, reads our files as we wrote them.
TEST_F(RiffWav, LibsndfileReadsTheSameSamples) {
    constexpr int kFrames = 1001;
    std::vector<float> left(kFrames), right(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        // The sine peaks just under 1, at sin(1.57) = 0.9999997, so no 24-bit sample clips and the
        // half-step tolerance holds throughout.
        left[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(i * 0.01));
        right[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * std::cos(i * 0.003));
    }
    const float* channels[] = {left.data(), right.data()};
    for (const SampleFormat format : {SampleFormat::Float32, SampleFormat::Pcm24}) {
        {
            // Both formats use the same path, so the second writer must replace the first file's
            // contents.
            RiffWavWriter wav(path, 2, 96000, format);
            wav.write(channels, kFrames);
            wav.close();
        }
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.samplerate, 96000);
        // Fatal, because the buffer and the comparisons below are sized for exactly kFrames
        // frames.
        ASSERT_EQ(info.frames, kFrames);
        std::vector<float> read(2 * kFrames);
        EXPECT_EQ(sf_readf_float(file, read.data(), kFrames), kFrames);
        sf_close(file);
        // 24-bit samples come back within half a step of 2^-23.
        const float tolerance = format == SampleFormat::Float32 ? 0.0f : 0.5f / 8388608.0f;
        for (int i = 0; i < kFrames; ++i) {
            const auto at = static_cast<std::size_t>(i);
            // libsndfile returns interleaved samples: the left channel at even positions, the
            // right at odd ones.
            ASSERT_NEAR(read[2 * at], left[at], tolerance) << i;
            ASSERT_NEAR(read[2 * at + 1], right[at], tolerance) << i;
        }
    }
}
#endif

} // namespace
