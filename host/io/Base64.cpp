/*
 * Turns bytes into base64 text and back, carrying each group of up to three bytes through one
 * 24-bit word. Encoding cuts that word into 6-bit indexes into the digit string. Decoding makes a
 * single pass: it looks digits up in a table built from the same string, shifts them together and
 * emits bytes when the fourth character arrives. The first fault throws, so a caller gets the
 * whole result or none.
 */
#include "host/io/Base64.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace Host {

namespace {

constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kNotADigit = -1;
constexpr int kGroupChars = 4;  // characters of one group, which holds three bytes

// Computed at compile time from kDigits, so the two directions cannot disagree. '=' and white
// space map to kNotADigit as well, so the decoder must handle both before it looks here.
constexpr std::array<int, 256> kValues = [] {
    std::array<int, 256> values{};
    values.fill(kNotADigit);
    for (int i = 0; i < 64; ++i) {
        values[static_cast<unsigned char>(kDigits[i])] = i;
    }
    return values;
}();

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// "'!'" for a printable character, "byte 0x01" for another.
std::string shown(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
        return std::string("'") + c + "'";
    }
    char text[16];
    std::snprintf(text, sizeof text, "byte 0x%02X", static_cast<unsigned>(byte));
    return text;
}

}  // namespace

std::string base64Encode(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * kGroupChars);
    // The single byte 0x4D gives the word 0x4D0000, whose top digits are 19 and 16: "TQ==". In
    // general n bytes need n + 1 digits, and '=' fills the rest.
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = std::uint32_t{bytes[i]} << 16;
        if (n > 1) group |= std::uint32_t{bytes[i + 1]} << 8;
        if (n > 2) group |= bytes[i + 2];
        for (std::size_t c = 0; c < kGroupChars; ++c) {
            out += c <= n ? kDigits[(group >> (18 - 6 * c)) & 63] : '=';
        }
    }
    return out;
}

std::vector<std::uint8_t> base64Decode(std::string_view text) {
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / kGroupChars * 3);
    std::uint32_t group = 0;   // the digits of the group read so far, 6 bits each
    int digits = 0;            // characters of the group read, '=' included
    int padding = 0;           // '=' characters read
    std::size_t position = 0;  // 1-based, of the character being read
    std::size_t counted = 0;   // characters read that are not white space
    for (const char c : text) {
        ++position;
        if (isSpace(c)) continue;
        ++counted;
        // Once a '=' is read, only another '=' in the same group may follow. In "TQ===" the fifth
        // character finds digits back at 0 and is refused.
        if (padding > 0 && (c != '=' || digits == 0)) {
            throw Base64Error("character " + std::to_string(position) + " is " + shown(c) +
                              " after the padding '=' that ends the text");
        }
        if (c == '=') {
            // One byte takes two digits, so a group holds at most two '=' and always yields a
            // byte.
            if (digits < 2) {
                throw Base64Error("character " + std::to_string(position) +
                                  " is a padding '=' where a group needs a digit");
            }
            ++padding;
            // Padding shifts in zeros, which keeps the group's bytes at bits 16, 8 and 0.
            group <<= 6;
        } else {
            const int value = kValues[static_cast<unsigned char>(c)];
            if (value == kNotADigit) {
                throw Base64Error("character " + std::to_string(position) + " is " + shown(c) +
                                  ", which is not a base64 digit");
            }
            group = (group << 6) | static_cast<std::uint32_t>(value);
        }
        if (++digits < kGroupChars) continue;
        const int bytes = 3 - padding;
        // "TR==" gives 0x4D1000; two '=' make the mask 0xFFFF, which finds the stray 0x1000.
        // Without this check, it would decode to the same byte as "TQ==".
        if (padding > 0 && (group & ((1u << (8 * padding)) - 1)) != 0) {
            throw Base64Error("the last group's unused bits are not zero (character " +
                              std::to_string(position - static_cast<std::size_t>(padding)) + ")");
        }
        for (int b = 0; b < bytes; ++b) {
            out.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * b)));
        }
        // padding keeps its value here: it marks that the text has ended.
        group = 0;
        digits = 0;
    }
    if (digits != 0) {
        throw Base64Error("its length is not whole groups of four characters (" +
                          std::to_string(counted) + " characters, not counting white space)");
    }
    return out;
}

}  // namespace Host
