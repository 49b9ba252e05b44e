// The host's WAV writer and reader: the exact bytes of the header and the samples, 24-bit
// rounding and clipping, 16-bit dither, the format names, files our reader and (where it exists)
// libsndfile read back sample for sample, and the errors for what cannot be written or read.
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
#include "host/io/RiffWavReader.h"
#include "host/io/RiffWavWriter.h"

#ifndef _WIN32
#include <sndfile.h>
#endif

namespace {

using Host::RiffWavWriter;
using Host::SampleFormat;
using Bytes = std::vector<std::uint8_t>;

// Names the file after the running test, so tests of this fixture do not overwrite each other's
// output. TearDown also runs when an ASSERT has ended the test early.
class RiffWav : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        path = (std::filesystem::temp_directory_path() /
                (std::string("vornalux-riff-") + test->name() + ".wav"))
                   .string();
    }
    void TearDown() override { std::filesystem::remove(path); }

    // Binary mode matters where text mode would translate line ends. The writer must be closed or
    // destroyed before this is called, or buffered data and final sizes may be absent. A file that
    // cannot be opened gives an empty vector, which the size checks then catch.
    Bytes fileBytes() const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::string path;
};

// WAV numbers are little-endian: 80 BB 00 00 is 0xBB80 = 48000. The top byte is made unsigned
// before the shift, because a byte of 0x80 or more moved up by 24 would not fit a signed int.
// There is no bounds check, so tests assert the file size first.
std::uint32_t u32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::uint16_t u16(const Bytes& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}
std::string id(const Bytes& b, std::size_t at) {
    return {reinterpret_cast<const char*>(&b[at]), 4};
}
// Moves bit 23 into the sign bit and shifts back, which copies the sign into the upper byte: 00 00
// C0 is 0xC00000, becomes 0xC0000000 and ends as -4194304.
std::int32_t int24(const Bytes& b, std::size_t at) {
    const std::uint32_t raw = b[at] | b[at + 1] << 8 | b[at + 2] << 16;
    return static_cast<std::int32_t>(raw << 8) >> 8;
}

TEST_F(RiffWav, FloatFileHasFmtFactAndDataWithTheSamplesBitForBit) {
    // The values are ones that a conversion or clean-up step would alter: negative zero, a
    // denormal, and 3.0 beyond full scale.
    const float left[] = {0.5f, -0.0f, 3.0f};
    const float right[] = {std::numeric_limits<float>::denorm_min(), -1.25f, 1e-30f};
    const float* channels[] = {left, right};
    {
        RiffWavWriter wav(path, 2, 48000, SampleFormat::Float32);
        wav.write(channels, 2);
        // The third frame goes out in a second call, so the sizes in the header must add up over
        // calls.
        const float* rest[] = {left + 2, right + 2};
        wav.write(rest, 1);
        wav.close();
    }
    const Bytes b = fileBytes();
    // 12 bytes of RIFF header, 8 + 18 of "fmt ", 12 of "fact" and 8 of data header make 58; three
    // frames of two 4-byte samples make 24. Being an ASSERT, it also guards the indexing below.
    ASSERT_EQ(b.size(), 58u + 24u);
    EXPECT_EQ(id(b, 0), "RIFF");
    // The RIFF size leaves out the id and the size field themselves: 82 - 8 = 74.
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
    EXPECT_EQ(u32(b, 46), 3u);  // frames
    EXPECT_EQ(id(b, 50), "data");
    EXPECT_EQ(u32(b, 54), 24u);
    for (int f = 0; f < 3; ++f) {
        for (int c = 0; c < 2; ++c) {
            const std::uint32_t stored = u32(b, 58 + 8 * f + 4 * c);
            std::uint32_t expected = 0;
            // Compares bit patterns, since as floats -0.0 and 0.0 would count as equal.
            std::memcpy(&expected, &channels[c][f], sizeof expected);
            EXPECT_EQ(stored, expected) << "frame " << f << " channel " << c;
        }
    }
}

TEST_F(RiffWav, Pcm24RoundsClipsAndPadsTheOddDataChunk) {
    struct Case {
        float sample;
        std::int32_t stored;
    };
    // Samples are scaled by 2^23, rounded to the nearest step and limited to -8388608..8388607.
    // Non-finite input becomes 0 instead: negative infinity must not end up at the lower limit as
    // -7.5 does.
    const Case cases[] = {
        {0.0f, 0},
        {0.5f, 4194304},
        {-0.25f, -2097152},
        {1e-7f, 1},       // 0.84 steps
        {-4e-8f, 0},      // -0.34 steps
        {1.0f, 8388607},  // full scale is one step short of 2^23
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
    const std::size_t data = 3 * std::size_t{kFrames};  // 33 bytes: odd, so one pad byte follows
    // PCM has a 16-byte "fmt " and no "fact" chunk, so the samples start at 12 + 24 + 8 = 44. The
    // file has 44 + 33 + 1 = 78 bytes; the RIFF size counts the pad byte (70), while the data size
    // does not (33).
    ASSERT_EQ(b.size(), 44 + data + 1);
    EXPECT_EQ(u32(b, 4), b.size() - 8);
    EXPECT_EQ(u32(b, 16), 16u);
    EXPECT_EQ(u16(b, 20), 1);  // PCM
    EXPECT_EQ(u32(b, 28), 44100u * 3);
    EXPECT_EQ(u16(b, 32), 3);
    EXPECT_EQ(u16(b, 34), 24);
    EXPECT_EQ(id(b, 36), "data");
    EXPECT_EQ(u32(b, 40), data);
    for (int f = 0; f < kFrames; ++f) {
        EXPECT_EQ(int24(b, 44 + 3 * f), cases[f].stored) << "sample " << cases[f].sample;
    }
    EXPECT_EQ(b.back(), 0);
}

TEST_F(RiffWav, FileLeftWithoutCloseStillDescribesWhatWasWritten) {
    const float samples[] = {0.1f, 0.2f, 0.3f, 0.4f};
    const float* channels[] = {samples};
    {
        // Only the end of the scope finishes this file: the destructor has to leave the RIFF,
        // frame and data sizes correct without a call to close().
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
    const std::string folder =
        (std::filesystem::temp_directory_path() / "vornalux-no-such-folder").string();
    try {
        RiffWavWriter wav(missing, 2, 44100, SampleFormat::Float32);
        FAIL() << "a file in a missing folder was opened";
    } catch (const Host::HostError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "cannot write " + missing + ": folder " + folder + " does not exist");
    }
    // A file where the folder should be.
    const std::string underFile = path + ".dir/x.wav";
    { std::ofstream(path + ".dir") << "a file"; }
    try {
        RiffWavWriter wav(underFile, 2, 44100, SampleFormat::Float32);
        FAIL() << "a file under a plain file was opened";
    } catch (const Host::HostError& e) {
        EXPECT_NE(std::string(e.what()).find("is not a folder"), std::string::npos) << e.what();
    }
    // TearDown removes only path, so this extra file has to go here.
    std::filesystem::remove(path + ".dir");
    EXPECT_THROW(RiffWavWriter(path, 0, 44100, SampleFormat::Float32), Host::HostError);
    // 20000 channels of 4 bytes make 80000 bytes per frame, more than the 16-bit field for it can
    // hold (65535).
    EXPECT_THROW(RiffWavWriter(path, 20000, 44100, SampleFormat::Float32), Host::HostError);
    EXPECT_THROW(RiffWavWriter(path, 2, 0, SampleFormat::Pcm24), Host::HostError);
}

TEST_F(RiffWav, Pcm16IsDitheredWithinOneStepAndKeepsSilenceSilent) {
    constexpr int kFrames = 20000;
    constexpr double kStep = 1.0 / 32768.0;
    std::vector<float> mono(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        // A steady quarter step, and every tenth sample digital silence.
        mono[static_cast<std::size_t>(i)] = i % 10 == 0 ? 0.0f : static_cast<float>(0.25 * kStep);
    }
    // Indices 1 to 3 are no multiples of ten, so these special samples replace quarter steps and
    // leave the silent ones alone. The statistics below start at 4 to keep them out.
    mono[1] = 1.0f;   // clipped one step short of full scale
    mono[2] = -1.5f;  // clipped at -full scale
    mono[3] = std::nanf("");
    const float* channels[] = {mono.data()};
    {
        RiffWavWriter wav(path, 1, 44100, SampleFormat::Pcm16);
        wav.write(channels, kFrames);
        wav.close();
    }
    const Bytes b = fileBytes();
    ASSERT_EQ(b.size(), 44u + 2u * kFrames);
    EXPECT_EQ(u16(b, 20), 1);   // PCM
    EXPECT_EQ(u16(b, 32), 2);   // bytes per frame
    EXPECT_EQ(u16(b, 34), 16);  // bits per sample
    // The cast gives the 16 bits their sign back: 0x8000 reads as -32768.
    auto sample = [&b](int i) { return static_cast<std::int16_t>(u16(b, 44 + 2 * i)); };
    EXPECT_EQ(sample(1), 32767);
    EXPECT_EQ(sample(2), -32768);
    EXPECT_EQ(sample(3), 0);
    double sum = 0.0;
    int dithered = 0;
    int nonZero = 0;
    // Of the 19996 samples from here on, 1999 are silent, which leaves 17997 for the average.
    // Their spread is about half a step, so the mean strays by roughly 0.004 and the tolerance of
    // 0.02 leaves ample room.
    for (int i = 4; i < kFrames; ++i) {
        if (i % 10 == 0) {
            ASSERT_EQ(sample(i), 0) << i;  // silence is not dithered
            continue;
        }
        // Triangular dither of one step around 0.25: only -1, 0, 1 occur...
        ASSERT_GE(sample(i), -1) << i;
        ASSERT_LE(sample(i), 1) << i;
        sum += sample(i);
        ++dithered;
        nonZero += sample(i) != 0 ? 1 : 0;
    }
    // ...and they average to the quarter step that plain rounding would lose.
    EXPECT_NEAR(sum / dithered, 0.25, 0.02);
    // With this dither a quarter step becomes 1 in about 28% of cases and -1 in about 3%, so some
    // 31% are non-zero. A writer that merely rounded would give none.
    EXPECT_GT(nonZero, dithered / 4);
}

TEST(SampleFormatNames, TheShortNamesAndTheOlderSpellings) {
    EXPECT_EQ(Host::sampleFormatNamed("f32"), SampleFormat::Float32);
    EXPECT_EQ(Host::sampleFormatNamed("float"), SampleFormat::Float32);
    EXPECT_EQ(Host::sampleFormatNamed("s24"), SampleFormat::Pcm24);
    EXPECT_EQ(Host::sampleFormatNamed("pcm24"), SampleFormat::Pcm24);
    EXPECT_EQ(Host::sampleFormatNamed("s16"), SampleFormat::Pcm16);
    // An unknown name gives an empty result, not a default format, so callers have to test it
    // before use.
    EXPECT_FALSE(Host::sampleFormatNamed("mp3"));
    EXPECT_FALSE(Host::sampleFormatNamed(""));
}

TEST_F(RiffWav, OurReaderReadsWhatTheWriterWrote) {
    constexpr int kFrames = 3000;  // more than one read block below
    std::vector<float> left(kFrames), right(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        // Both signals stay below full scale, so clipping adds no error, and they differ so that
        // swapped channels would fail the comparison.
        left[static_cast<std::size_t>(i)] = static_cast<float>(0.9 * std::sin(i * 0.02));
        right[static_cast<std::size_t>(i)] = static_cast<float>(-0.5 * std::cos(i * 0.007));
    }
    const float* channels[] = {left.data(), right.data()};
    struct Case {
        SampleFormat format;
        float tolerance;
    };
    // Float must match exactly. Rounding to 24 bits costs up to half a step; 16 bits add up to one
    // step of dither, which makes one and a half. The extra 0.1 step is a margin.
    for (const Case c :
         {Case{SampleFormat::Float32, 0.0f}, Case{SampleFormat::Pcm24, 0.6f / 8388608},
          Case{SampleFormat::Pcm16, 1.6f / 32768}}) {
        {
            // The inner scope ends the writer before the reader opens the same path; each round
            // replaces the file of the one before.
            RiffWavWriter wav(path, 2, 48000, c.format);
            wav.write(channels, kFrames);
            wav.close();
        }
        Host::RiffWavReader reader(path);
        EXPECT_EQ(reader.channels(), 2);
        EXPECT_EQ(reader.sampleRate(), 48000);
        EXPECT_EQ(reader.frames(), static_cast<std::uint64_t>(kFrames));
        std::vector<std::vector<float>> block;
        int at = 0;
        // read returns the number of frames it delivered, and 0 at the end stops the loop. 3000
        // frames do not divide by 1024, so a partly filled block, such as a last one of 952, has
        // to work too.
        while (const int n = reader.read(block, 1024)) {
            for (int i = 0; i < n; ++i, ++at) {
                const auto k = static_cast<std::size_t>(at);
                ASSERT_NEAR(block[0][static_cast<std::size_t>(i)], left[k], c.tolerance) << at;
                ASSERT_NEAR(block[1][static_cast<std::size_t>(i)], right[k], c.tolerance) << at;
            }
        }
        // Without this check a reader that stopped early would pass, since the loop compares only
        // the frames it got.
        EXPECT_EQ(at, kFrames);
    }
}

// A WAV file by hand: "fmt " of the given tag, then a chunk to skip, then the data.
Bytes handMadeWav(std::uint16_t tag, std::uint16_t channels, std::uint16_t bits,
                  const Bytes& samples, bool extensible) {
    // Built on its own first, because its size, 16 or 40 bytes, has to be written ahead of it.
    Bytes fmt;
    auto p16 = [](Bytes& out, std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto p32 = [&p16](Bytes& out, std::uint32_t v) {
        p16(out, v & 0xffff);
        p16(out, v >> 16);
    };
    // One channel of 24 bits gives 3 bytes. The division truncates, so the odd widths used for the
    // refusal cases give 0 for 4 bits and 1 for 12.
    const std::uint16_t frameBytes = static_cast<std::uint16_t>(channels * bits / 8);
    // In the extensible form the outer tag only announces the extension; the real tag follows as
    // the first two bytes of the sub-format.
    p16(fmt, extensible ? 0xFFFE : tag);
    p16(fmt, channels);
    p32(fmt, 8000);
    p32(fmt, 8000u * frameBytes);
    p16(fmt, frameBytes);
    p16(fmt, bits);
    if (extensible) {
        // The extension is 22 bytes long: valid bits (2), channel mask (4) and sub-format (16).
        // With the 16 basic bytes and this size field that makes 40.
        p16(fmt, 22);
        p16(fmt, bits);
        p32(fmt, 3);  // channel mask
        p16(fmt, tag);
        fmt.resize(40, 0);  // the rest of the sub-format GUID
    }
    // The RIFF size stays 0, and files built this way are still expected to be read, so the reader
    // must not depend on it.
    Bytes file = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    p32(file, static_cast<std::uint32_t>(fmt.size()));
    file.insert(file.end(), fmt.begin(), fmt.end());
    // A reader that skipped only the 3 bytes of the stated size would land on the pad byte and
    // miss the "data" id after it.
    const Bytes list = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};  // odd size, padded
    file.insert(file.end(), list.begin(), list.end());
    const Bytes data = {'d', 'a', 't', 'a'};
    file.insert(file.end(), data.begin(), data.end());
    p32(file, static_cast<std::uint32_t>(samples.size()));
    // Odd-sized data gets no pad byte here, as in the 8-bit case with its three samples, so the
    // reader has to accept a file that ends right after them.
    file.insert(file.end(), samples.begin(), samples.end());
    return file;
}

TEST_F(RiffWav, ReaderTakesEveryCommonSampleFormat) {
    struct Case {
        const char* what;
        std::uint16_t tag;
        std::uint16_t bits;
        Bytes samples;  // one channel
        std::vector<float> expected;
        bool extensible;
    };
    // Expected values follow from each format's full scale. 8-bit is centred on 128: (192 - 128) /
    // 128 = 0.5. 0x4000 / 2^15 = 0.5, the 24-bit 0xC00000 is -4194304 / 2^23 = -0.5, and
    // 0x20000000 / 2^31 = 0.25. The last row is the double 0x3FE0000000000000.
    const Case cases[] = {
        {"8-bit unsigned", 1, 8, {128, 192, 0}, {0.0f, 0.5f, -1.0f}, false},
        {"16-bit", 1, 16, {0x00, 0x40, 0x00, 0x80}, {0.5f, -1.0f}, false},
        {"24-bit extensible", 1, 24, {0x00, 0x00, 0xC0}, {-0.5f}, true},
        {"32-bit", 1, 32, {0, 0, 0, 0x20}, {0.25f}, false},
        {"64-bit float", 3, 64, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F}, {0.5f}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::ofstream out(path, std::ios::binary);
            const Bytes file = handMadeWav(c.tag, 1, c.bits, c.samples, c.extensible);
            out.write(reinterpret_cast<const char*>(file.data()),
                      static_cast<std::streamsize>(file.size()));
        }
        Host::RiffWavReader reader(path);
        EXPECT_EQ(reader.sampleRate(), 8000);
        std::vector<std::vector<float>> block;
        // Asks for more frames than the file has: the count returned is what was there, and the
        // next call gives 0.
        ASSERT_EQ(reader.read(block, 100), static_cast<int>(c.expected.size()));
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_FLOAT_EQ(block[0][i], c.expected[i]) << i;
        }
        EXPECT_EQ(reader.read(block, 100), 0);
    }
}

TEST_F(RiffWav, ReaderRefusesWhatIsNoWavFileItKnows) {
    struct Case {
        Bytes bytes;
        const char* reason;
    };
    Bytes cut = handMadeWav(1, 1, 16, {1, 2, 3, 4}, false);
    cut.resize(cut.size() - 2);  // the data chunk promises more than the file has
    Bytes noData = handMadeWav(1, 1, 16, {}, false);
    // With no samples the last 8 bytes are the id and size of the data chunk, so this takes away
    // the whole chunk and leaves the others intact.
    noData.resize(noData.size() - 8);
    const Case cases[] = {
        {{'M', 'T', 'h', 'd'}, "no RIFF WAVE header"},
        {handMadeWav(2, 1, 4, {}, false), "samples of format 2 with 4 bits"},
        {handMadeWav(1, 1, 12, {}, false), "with 12 bits"},
        {handMadeWav(3, 1, 16, {}, false), "samples of format 3 with 16 bits"},
        {handMadeWav(1, 0, 16, {}, false), "0 channels"},
        {noData, "no \"data\" chunk"},
    };
    for (const Case& c : cases) {
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(c.bytes.data()),
                      static_cast<std::streamsize>(c.bytes.size()));
        }
        try {
            Host::RiffWavReader reader(path);
            FAIL() << "read: " << c.reason;
        } catch (const Host::HostError& e) {
            const std::string message = e.what();
            // rfind with position 0 can match only at the start, so this checks that the message
            // begins with the file's path and the common prefix.
            EXPECT_EQ(message.rfind("bad WAV file " + path + ": ", 0), 0u) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        }
    }
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(cut.data()),
                  static_cast<std::streamsize>(cut.size()));
    }
    // Stands outside any EXPECT_THROW, so opening the shortened file has to succeed; the missing
    // bytes are reported only when the samples are read.
    Host::RiffWavReader reader(path);
    std::vector<std::vector<float>> block;
    EXPECT_THROW(reader.read(block, 100), Host::HostError);
    EXPECT_THROW(Host::RiffWavReader("/nonexistent/x.wav"), Host::HostError);
}

#ifndef _WIN32
// libsndfile reads our files as we wrote them.
TEST_F(RiffWav, LibsndfileReadsTheSameSamples) {
    constexpr int kFrames = 1001;
    std::vector<float> left(kFrames), right(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        // At i = 157 the sine is 0.9999997, above the largest 16-bit value 32767 / 32768, so that
        // sample is clipped. The error stays under one step and within the tolerance below.
        left[static_cast<std::size_t>(i)] = static_cast<float>(std::sin(i * 0.01));
        right[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * std::cos(i * 0.003));
    }
    const float* channels[] = {left.data(), right.data()};
    for (const SampleFormat format :
         {SampleFormat::Float32, SampleFormat::Pcm24, SampleFormat::Pcm16}) {
        {
            RiffWavWriter wav(path, 2, 96000, format);
            wav.write(channels, kFrames);
            wav.close();
        }
        // libsndfile expects the format field to be zero when a file is opened for reading, hence
        // the empty braces.
        SF_INFO info{};
        SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        EXPECT_EQ(info.channels, 2);
        EXPECT_EQ(info.samplerate, 96000);
        ASSERT_EQ(info.frames, kFrames);
        // sf_readf_float counts frames, not samples, and stores them interleaved: 1001 frames need
        // 2002 floats, with frame i at 2i and 2i + 1.
        std::vector<float> read(2 * std::size_t{kFrames});
        EXPECT_EQ(sf_readf_float(file, read.data(), kFrames), kFrames);
        sf_close(file);
        // 24-bit samples come back within half a step of 2^-23, dithered 16-bit ones within
        // one and a half steps of 2^-15.
        const float tolerance = format == SampleFormat::Float32 ? 0.0f
                                : format == SampleFormat::Pcm24 ? 0.5f / 8388608.0f
                                                                : 1.5f / 32768.0f;
        for (int i = 0; i < kFrames; ++i) {
            const auto at = static_cast<std::size_t>(i);
            ASSERT_NEAR(read[2 * at], left[at], tolerance) << i;
            ASSERT_NEAR(read[2 * at + 1], right[at], tolerance) << i;
        }
    }
}
#endif

}  // namespace
