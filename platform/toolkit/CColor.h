// An opaque RGB colour and the pixel word it is stored as (0x00RRGGBB).
#pragma once

#include <cstdint>

struct CColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint8_t unused = 0;

    // The fourth byte is left out, as in pixel(), so colours that store the same word compare
    // equal.
    constexpr bool operator==(const CColor& o) const {
        return red == o.red && green == o.green && blue == o.blue;
    }
    constexpr std::uint32_t pixel() const {
        return (std::uint32_t{red} << 16) | (std::uint32_t{green} << 8) | std::uint32_t{blue};
    }
    // Each cast keeps the low eight bits: 0x00FF8040 gives red 0xFF, green 0x80 and blue 0x40. The
    // top byte is dropped.
    static constexpr CColor fromPixel(std::uint32_t p) {
        return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
                static_cast<std::uint8_t>(p), 0};
    }
};

inline constexpr CColor kBlackCColor{0, 0, 0};
inline constexpr CColor kWhiteCColor{255, 255, 255};
inline constexpr CColor kGreyCColor{128, 128, 128};
