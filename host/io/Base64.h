// Base64 (RFC 4648, the form of an xsd:base64Binary literal) for program chunks in Turtle files.
// Pure: no I/O.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Host {

// Raised for text that is not base64; the message names the fault and where it is.
class Base64Error : public std::runtime_error {
public:
    explicit Base64Error(const std::string& message) : std::runtime_error(message) {}
};

// One line, padded with '=' to whole groups of four characters.
std::string base64Encode(std::span<const std::uint8_t> bytes);

// Strict decoding: the 64 characters of the alphabet in whole groups of four, '=' only as the
// padding of the last group, and its unused bits zero. Whitespace between characters (the line
// breaks lilv writes into long literals) is skipped. Throws Base64Error otherwise, naming the
// first fault ("character 57 is '!', which is not a base64 digit").
std::vector<std::uint8_t> base64Decode(std::string_view text);

}  // namespace Host
