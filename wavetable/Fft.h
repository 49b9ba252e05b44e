// A real-input FFT of one power-of-two size (4..32768) in single precision.
// Packing: f[k] = sum x[n] cos(2 pi k n / N) for k = 0..N/2,
// f[N/2 + k] = sum x[n] sin(2 pi k n / N) for k = 1..N/2-1. inverse(forward(x)) = N x; neither
// direction scales. Any other requested size is taken down to the nearest valid one (at least 4);
// size() tells which. The work buffers live in the object: one call at a time per object.
#pragma once

#include <memory>

class Fft {
public:
    explicit Fft(int size);
    ~Fft();
    Fft(const Fft&) = delete;
    Fft& operator=(const Fft&) = delete;

    int size() const noexcept { return size_; }

    // N real samples in, N packed values out. in and out may not overlap. Allocates nothing.
    void forward(const float* in, float* out) noexcept;
    // N packed values in, N real samples out. in and out may not overlap. Allocates nothing.
    void inverse(const float* in, float* out) noexcept;

private:
    struct Tables;
    int size_;
    std::unique_ptr<Tables> tables_;
};
