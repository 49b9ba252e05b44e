/*
 * Decodes a Vornalux program chunk in either of two fixed layouts. The tag in the first four bytes
 * picks a Layout, and its offsets let one set of little-endian readers serve both. chunkFault is
 * the gate: it tests size, then tag, then values, since the later steps read bytes that only the
 * size test has shown to be there. The functions that return the name and the parameters test just
 * the length they need and give a default for a shorter chunk, so a caller runs chunkFault first.
 * Nothing is kept between calls.
 */
#include "host/io/VornaluxProgram.h"

#include <cmath>
#include <cstring>

namespace Host {

namespace {

constexpr std::size_t kTagSize = 4;
constexpr std::size_t kNameSize = 24;  // the name field after the tag, with its terminator
constexpr int kWavetables = 4;
constexpr int kMaxPoints = 100;
constexpr std::size_t kPointSize = 12;  // x (int32, 0..8192), y (float), multiplicity (1..3)
constexpr std::int32_t kPointXMax = 8192;
constexpr std::int32_t kMinMultiplicity = 1;
constexpr std::int32_t kMaxMultiplicity = 3;
constexpr int kCurrentLayoutNumber = 300;  // the digits of the tag "b300"

// The symbols of the parameters' ports, by parameter, as the bundle names them.
constexpr std::array<std::string_view, VornaluxProgram::kNumParams> kPortSymbols = {
    "osc1_type",
    "osc2_type",
    "osc3_type",
    "filter1_type",
    "filter2_type",
    "vol_eg_velocity_map_type",
    "eg1_velocity_map_type",
    "eg2_velocity_map_type",
    "lfo1_type",
    "lfo2_type",
    "lfo1_velocity_map_type",
    "lfo2_velocity_map_type",
    "master_lfo1_type",
    "master_lfo2_type",
    "visible_wavetable",
    "interpolation_type",
    "osc1_volume",
    "osc2_volume",
    "osc3_volume",
    "osc1_pan",
    "osc2_pan",
    "osc3_pan",
    "osc1_pitch",
    "osc2_pitch",
    "osc3_pitch",
    "osc1_detune",
    "osc2_detune",
    "osc3_detune",
    "filter1_cutoff",
    "filter2_cutoff",
    "filter1_resonance",
    "filter2_resonance",
    "vol_eg_attack",
    "vol_eg_hold",
    "vol_eg_decay",
    "vol_eg_sustain",
    "vol_eg_release",
    "eg1_attack",
    "eg2_attack",
    "eg1_hold",
    "eg2_hold",
    "eg1_decay",
    "eg2_decay",
    "eg1_sustain",
    "eg2_sustain",
    "eg1_release",
    "eg2_release",
    "lfo1_speed",
    "lfo2_speed",
    "master_lfo1_speed",
    "master_lfo2_speed",
    "master_volume"};

// Byte offsets inside a program chunk of either layout (chunks are little-endian).
struct Layout {
    std::size_t size;
    int paramCount;
    std::size_t params, points, counts;
};
// The offsets must agree with the sizes: 52 parameters of 4 bytes from 28 end at 236, 4 wavetables
// of 100 points of 12 bytes run from 348 to 5148, and 4 counts of 4 bytes end the chunk at 5164.
constexpr Layout kCurrent{VornaluxProgram::kChunkSize, VornaluxProgram::kNumParams, 28, 348, 5148};
// One parameter fewer; everything after the parameters 4 bytes earlier.
constexpr Layout kOld{VornaluxProgram::kOldChunkSize, VornaluxProgram::kNumParams - 1, 28, 344,
                      5144};

// Puts the word together from single bytes, so it works at an unaligned offset and on a machine of
// either byte order. Each byte is widened to unsigned first, so a top byte of 0x80 or more does
// not overflow a signed shift. The caller makes sure that at + 3 lies inside the chunk.
std::int32_t readInt(std::span<const std::uint8_t> chunk, std::size_t at) {
    const std::uint32_t word = std::uint32_t{chunk[at]} | (std::uint32_t{chunk[at + 1]} << 8) |
                               (std::uint32_t{chunk[at + 2]} << 16) |
                               (std::uint32_t{chunk[at + 3]} << 24);
    return static_cast<std::int32_t>(word);
}

// Copies the bits and converts nothing: the bytes 00 00 80 3F give the word 0x3F800000, which is
// 1.0f.
float readFloat(std::span<const std::uint8_t> chunk, std::size_t at) {
    const std::int32_t word = readInt(chunk, at);
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

// A byte outside printable ASCII becomes '?', so a damaged tag puts no control characters into a
// message.
std::string tagText(std::span<const std::uint8_t> chunk) {
    std::string text;
    for (std::size_t i = 0; i < kTagSize; ++i) {
        const std::uint8_t b = chunk[i];
        text += (b >= 0x20 && b < 0x7F) ? static_cast<char>(b) : '?';
    }
    return "'" + text + "'";
}

// The layout number of a tag "bNNN", or -1.
int layoutNumber(std::span<const std::uint8_t> chunk) {
    // "b300" gives 300. A tag such as "b2x0" gives -1, which is below every real number, so
    // chunkFault goes on to its tag comparison.
    if (chunk[0] != 'b') return -1;
    int number = 0;
    for (std::size_t i = 1; i < kTagSize; ++i) {
        if (chunk[i] < '0' || chunk[i] > '9') return -1;
        number = number * 10 + (chunk[i] - '0');
    }
    return number;
}

// Returns the first fault met, or an empty string. The chunk must hold at least layout.size bytes,
// as no read here tests the length.
std::string valueFault(std::span<const std::uint8_t> chunk, const Layout& layout) {
    for (int p = 0; p < layout.paramCount; ++p) {
        if (!std::isfinite(readFloat(chunk, layout.params + 4 * static_cast<std::size_t>(p)))) {
            return "parameter " + std::to_string(p) + " is not a finite number";
        }
    }
    for (int t = 0; t < kWavetables; ++t) {
        const std::int32_t count = readInt(chunk, layout.counts + 4 * static_cast<std::size_t>(t));
        // Tested before any point is read, because the count bounds the loop below: a count of 101
        // would run on into the next wavetable's points.
        if (count < 0 || count > kMaxPoints) {
            return "wavetable " + std::to_string(t + 1) + " has " + std::to_string(count) +
                   " points (at most " + std::to_string(kMaxPoints) + ")";
        }
        for (int j = 0; j < count; ++j) {
            // A wavetable takes up 100 slots however few it uses, and slots past its count are not
            // checked. In the current layout, point 3 of wavetable 2 is at 348 + 1200 + 24 = 1572.
            const std::size_t at = layout.points +
                                   kPointSize * kMaxPoints * static_cast<std::size_t>(t) +
                                   kPointSize * static_cast<std::size_t>(j);
            const std::int32_t x = readInt(chunk, at);
            const float y = readFloat(chunk, at + 4);
            const std::int32_t m = readInt(chunk, at + 8);
            if (x < 0 || x > kPointXMax || !std::isfinite(y) || m < kMinMultiplicity ||
                m > kMaxMultiplicity) {
                return "point " + std::to_string(j + 1) + " of wavetable " + std::to_string(t + 1) +
                       " is out of range";
            }
        }
    }
    return "";
}

}  // namespace

std::string VornaluxProgram::chunkFault(std::span<const std::uint8_t> chunk) {
    const std::string size = std::to_string(chunk.size());
    if (chunk.size() != kChunkSize && chunk.size() != kOldChunkSize) {
        return "it is " + size + " bytes, and a Vornalux program is " + std::to_string(kChunkSize) +
               " (or " + std::to_string(kOldChunkSize) + " in the older layout)";
    }
    const int number = layoutNumber(chunk);
    // Comes before the tag comparison so that "b301" is reported as newer and not as an unknown
    // tag.
    if (number > kCurrentLayoutNumber) {
        return "it is from a newer version of Vornalux (tag " + tagText(chunk) + ")";
    }
    const Layout* layout = nullptr;
    if (std::memcmp(chunk.data(), "b300", kTagSize) == 0) {
        layout = &kCurrent;
    } else if (std::memcmp(chunk.data(), "b200", kTagSize) == 0) {
        layout = &kOld;
    } else {
        return "its tag " + tagText(chunk) +
               " is not that of a Vornalux program ('b300' or "
               "'b200')";
    }
    // The tag decides the layout, and the size has only to be enough for it: "b300" in 5160 bytes
    // is refused, while "b200" in 5164 bytes passes with its last 4 bytes unread.
    if (chunk.size() < layout->size) {
        return "it is " + size + " bytes, and a program tagged " + tagText(chunk) + " is " +
               std::to_string(layout->size);
    }
    const std::string fault = valueFault(chunk, *layout);
    return fault.empty() ? fault : "it is damaged: " + fault;
}

std::array<float, VornaluxProgram::kNumParams>
VornaluxProgram::parameters(std::span<const std::uint8_t> chunk) {
    std::array<float, kNumParams> values{};
    values.back() = 1.0f;  // Master Volume, when the layout has none
    const bool old = chunk.size() >= kTagSize && std::memcmp(chunk.data(), "b200", kTagSize) == 0;
    const Layout& layout = old ? kOld : kCurrent;
    // A chunk too short for its layout gives zeros with a last value of 1. A tag other than "b200"
    // counts as the current layout.
    if (chunk.size() < layout.size) return values;
    for (int p = 0; p < layout.paramCount; ++p) {
        values[static_cast<std::size_t>(p)] =
            readFloat(chunk, layout.params + 4 * static_cast<std::size_t>(p));
    }
    return values;
}

std::string_view VornaluxProgram::portSymbol(int param) {
    // at() throws std::out_of_range for a bad index; a negative one turns into a huge unsigned
    // value and is caught too.
    return kPortSymbols.at(static_cast<std::size_t>(param));
}

std::string VornaluxProgram::name(std::span<const std::uint8_t> chunk) {
    if (chunk.size() < kTagSize + kNameSize) return "";
    const auto* text = reinterpret_cast<const char*>(chunk.data() + kTagSize);
    // Stops at the first zero byte or after 23 characters, so a field with no terminator does not
    // run on into the parameters.
    return std::string(text, strnlen(text, kNameSize - 1));
}

}  // namespace Host
