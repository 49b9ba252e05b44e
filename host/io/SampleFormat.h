// Sample formats of the WAV files the host writes.
#pragma once

namespace Host {

enum class SampleFormat {
    Float32, // IEEE float samples
    Pcm24,   // 24-bit integers, clipped at full scale
};

} // namespace Host
