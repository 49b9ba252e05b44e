#include "platform/toolkit/CFont.h"

#include <array>

namespace {

constexpr std::array<FontDescription, kNumFonts> kFonts = {{
    {"Arial", 12},   // system
    {"Arial", 18},   // very big
    {"Arial", 14},   // big
    {"Arial", 12},   // normal
    {"Arial", 11},   // small
    {"Arial", 10},   // smaller
    {"Arial", 9},    // very small
    {"Symbol", 12},  // symbol
}};

}  // namespace

FontDescription fontDescription(CFont font) {
    const int i = static_cast<int>(font);
    return (i >= 0 && i < kNumFonts) ? kFonts[static_cast<std::size_t>(i)] : kFonts[0];
}
