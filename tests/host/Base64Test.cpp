/*
 * Pins the base64 encoder to known texts, then uses it to test the decoder on generated data. The
 * round trip compares bytes only, so the fixed vectors are what ties the two functions to the
 * standard alphabet and padding. Malformed texts go through one parameterized test, which wants a
 * Base64Error whose message contains the case's fragment.
 */
#include <gtest/gtest.h>

#include "CaseName.h"

#include <string>
#include <vector>

#include "host/io/Base64.h"

using Host::base64Decode;
using Host::base64Encode;
using Host::Base64Error;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

TEST(Base64, EncodesTheStandardVectors) {
    // RFC 4648, section 10.
    EXPECT_EQ(base64Encode(bytesOf("")), "");
    // One byte fills two digits: 0x66 splits into 011001 (25, 'Z') and 10 followed by four zero
    // bits (32, 'g'); "==" completes the group.
    EXPECT_EQ(base64Encode(bytesOf("f")), "Zg==");
    EXPECT_EQ(base64Encode(bytesOf("fo")), "Zm8=");
    EXPECT_EQ(base64Encode(bytesOf("foo")), "Zm9v");
    EXPECT_EQ(base64Encode(bytesOf("foob")), "Zm9vYg==");
    EXPECT_EQ(base64Encode(bytesOf("fooba")), "Zm9vYmE=");
    EXPECT_EQ(base64Encode(bytesOf("foobar")), "Zm9vYmFy");
    // These bits regroup as 62, 63, 62, 63, the two digits where the URL-safe alphabet differs.
    EXPECT_EQ(base64Encode(Bytes{0xFB, 0xFF, 0xBF}), "+/+/");
}

TEST(Base64, DecodesWhatItEncodesForEveryLengthAndByte) {
    Bytes all;
    // Counts down from 255, so the prefix of 256 bytes holds each byte value once; the shorter
    // ones cover all three padding cases.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<std::uint8_t>(255 - b));
    for (std::size_t n = 0; n <= all.size(); ++n) {
        const Bytes part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
        ASSERT_EQ(base64Decode(base64Encode(part)), part) << n << " bytes";
    }
}

TEST(Base64, SkipsTheLineBreaksOfLongLiterals) {
    // lilv writes a chunk as lines of 76 characters; spaces and tabs are white space too.
    Bytes chunk(5164);
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<std::uint8_t>(i * 7);
    const std::string one = base64Encode(chunk);
    std::string wrapped;
    // substr shortens the last piece by itself: 5164 bytes encode to 6888 characters, which is 90
    // full lines and one of 48.
    for (std::size_t i = 0; i < one.size(); i += 76) wrapped += one.substr(i, 76) + "\n";
    EXPECT_EQ(base64Decode(wrapped), chunk);
    EXPECT_EQ(base64Decode(" Zm9v\tYmFy\r\n"), bytesOf("foobar"));
    // The space falls inside a group, so white space must not count towards its four characters.
    EXPECT_EQ(base64Decode("Zm 8="), bytesOf("fo"));
}

struct BadBase64Case {
    // Also becomes the test's name, so it must stay unique once punctuation has turned into '_'.
    const char* what;
    const char* text;
    const char* message;
};

class Base64Malformed : public ::testing::TestWithParam<BadBase64Case> {};

TEST_P(Base64Malformed, IsRefusedWithItsMessage) {
    const BadBase64Case& c = GetParam();
    try {
        base64Decode(c.text);
        FAIL() << c.what << ": accepted";
    } catch (const Base64Error& error) {
        // A substring search, so a case may give only the telling part of the message.
        EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
            << c.what << ": message was \"" << error.what() << "\"";
    }
}

// Positions in the messages count from 1: '!' at index 4 is character 5. For the unused bits, 'h'
// is 33 (100001) and only its top two bits carry data before "==", so the low 0001 is refused; '9'
// is 61 (111101), whose low 01 is left over before a single '='.
INSTANTIATE_TEST_SUITE_P(
    Faults, Base64Malformed,
    ::testing::Values(
        BadBase64Case{"a character outside the alphabet", "Zm9v!mFy",
                      "character 5 is '!', which is not a base64 digit"},
        BadBase64Case{"the URL-safe alphabet", "Zm9-",
                      "character 4 is '-', which is not a base64 digit"},
        BadBase64Case{"a control character", "Zm\x01v", "character 3 is byte 0x01"},
        BadBase64Case{"a group cut short", "Zm9vYmE",
                      "not whole groups of four characters (7 characters"},
        BadBase64Case{"a lone character", "Z", "(1 characters"},
        BadBase64Case{"padding where a digit belongs",
                      "Z===", "character 2 is a padding '=' where a group needs a digit"},
        BadBase64Case{"padding that begins a group", "Zm9v====", "character 5 is a padding"},
        BadBase64Case{"text after the padding", "Zg==Zm9v", "character 5 is 'Z' after the padding"},
        BadBase64Case{"a digit after a single '='", "Zm=v", "character 4 is 'v' after the padding"},
        BadBase64Case{"unused bits set under two '='",
                      "Zh==", "the last group's unused bits are not zero"},
        BadBase64Case{"unused bits set under one '='",
                      "Zm9=", "the last group's unused bits are not zero"}),
    HostTest::NameFromWhat{});
