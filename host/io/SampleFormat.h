// Sample formats of the WAV files the host writes.
#pragma once

#include <optional>
#include <string_view>

namespace Host {

enum class SampleFormat {
    Float32,  // IEEE float samples, as rendered
    Pcm24,    // 24-bit integers, rounded, clipped at full scale
    Pcm16,    // 16-bit integers with triangular (TPDF) dither of one step, clipped at full scale
};

// "f32", "s24", "s16" (and the older spellings "float" and "pcm24"); nothing for another name.
std::optional<SampleFormat> sampleFormatNamed(std::string_view name);

}  // namespace Host
