// Real FFT through a half-size complex transform: the N real samples are read as N/2 complex
// points (even samples real, odd samples imaginary), transformed by radix-4 Stockham passes
// (plus one radix-2 pass when log2(N/2) is odd), and the two interleaved spectra are then split.
// The passes keep real and imaginary parts in separate arrays and work on four floats at once.
#include "wavetable/Fft.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <tuple>
#include <utility>
#include <vector>

#if !defined(__GNUC__)
#error "Fft needs the GNU vector extensions (GCC or Clang)"
#endif

namespace {

constexpr int kMinSize = 4;
constexpr int kMaxSize = 32768;
constexpr int kLanes = 4;  // floats per vector
constexpr double kTwoPi = 6.283185307179586;

using Vec = float __attribute__((vector_size(kLanes * sizeof(float))));

inline Vec load(const float* p) noexcept {
    Vec v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void store(float* p, Vec v) noexcept { std::memcpy(p, &v, sizeof v); }
inline Vec splat(float x) noexcept { return Vec{x, x, x, x}; }
inline Vec reversed(Vec v) noexcept { return __builtin_shufflevector(v, v, 3, 2, 1, 0); }

// A complex value, or four of them lane by lane when T is Vec.
template <class T>
struct Cx {
    T re, im;
};
template <class T>
inline Cx<T> operator+(Cx<T> a, Cx<T> b) noexcept {
    return {a.re + b.re, a.im + b.im};
}
template <class T>
inline Cx<T> operator-(Cx<T> a, Cx<T> b) noexcept {
    return {a.re - b.re, a.im - b.im};
}
template <class T>
inline Cx<T> operator*(Cx<T> a, Cx<T> w) noexcept {
    return {a.re * w.re - a.im * w.im, a.re * w.im + a.im * w.re};
}

inline Cx<Vec> loadCx(const float* re, const float* im, int i) noexcept {
    return {load(re + i), load(im + i)};
}
inline void storeCx(float* re, float* im, int i, Cx<Vec> v) noexcept {
    store(re + i, v.re);
    store(im + i, v.im);
}

// Radix-4 decimation-in-frequency butterfly: y_r = w^r sum_q x_q (-j)^(qr), w^0 = 1.
template <class T>
inline void butterfly(const Cx<T> (&x)[4], const Cx<T> (&w)[3], Cx<T> (&y)[4]) noexcept {
    const Cx<T> apc = x[0] + x[2];
    const Cx<T> amc = x[0] - x[2];
    const Cx<T> bpd = x[1] + x[3];
    const Cx<T> bmd = x[1] - x[3];
    const Cx<T> mjBmd = {bmd.im, -bmd.re};  // -j (b - d)
    y[0] = apc + bpd;
    y[1] = (amc + mjBmd) * w[0];
    y[2] = (apc - bpd) * w[1];
    y[3] = (amc - mjBmd) * w[2];
}

// Rows of a 4 x 4 block become its columns.
inline void transpose(Vec& a, Vec& b, Vec& c, Vec& d) noexcept {
    const Vec ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const Vec ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const Vec cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const Vec cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    a = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
    b = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
    c = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
    d = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
}

// cos and sin of 2 pi k / n for n a multiple of 4, exact at every quarter turn.
Cx<double> unitCircle(long k, long n) {
    const long quarter = n / 4;
    const double a = kTwoPi * static_cast<double>(k % quarter) / static_cast<double>(n);
    const double c = std::cos(a), s = std::sin(a);
    switch ((k / quarter) % 4) {
    case 0:
        return {c, s};
    case 1:
        return {-s, c};
    case 2:
        return {-c, -s};
    default:
        return {s, -c};
    }
}

int validSize(int size) {
    int n = kMinSize;
    while (n < kMaxSize && 2 * n <= size) n *= 2;
    return n;
}

}  // namespace

struct Fft::Tables {
    // One radix-4 pass: sub-transforms of 4m points whose elements lie `stride` apart.
    struct Pass {
        int m;
        int stride;
        const float* w;  // 6 m floats: re/im of w^p, w^2p, w^3p with w = exp(-2 pi i / 4m)
    };

    int half = 0;                // M = N/2 complex points
    std::vector<float> passW;    // twiddles of all radix-4 passes
    std::vector<Pass> passes;    // radix-4 passes, first to last
    int radix2Stride = 0;        // stride of the closing radix-2 pass, 0 when there is none
    std::vector<float> splitRe;  // cos(2 pi k / N), k = 0..N/4
    std::vector<float> splitIm;  // sin(2 pi k / N), k = 0..N/4
    std::vector<float> work[4];  // two re/im pairs the passes alternate between

    explicit Tables(int n);
    // In-order DFT (kernel exp(-2 pi i k n / M)) of work[0] + i work[1]; returns re and im of
    // the result, which lies in work[0..1] or work[2..3].
    std::pair<float*, float*> transform() noexcept;
};

Fft::Tables::Tables(int n) : half(n / 2) {
    for (auto& w : work) w.assign(half, 0.0f);

    int span = half;  // points per sub-transform at the current pass
    int stride = 1;
    std::vector<int> twiddleStart;
    for (; span >= 4; span /= 4, stride *= 4) {
        const int m = span / 4;
        twiddleStart.push_back(static_cast<int>(passW.size()));
        passes.push_back({m, stride, nullptr});
        passW.resize(passW.size() + 6 * static_cast<std::size_t>(m));
        float* w = passW.data() + twiddleStart.back();
        for (int p = 0; p < m; ++p) {
            for (int r = 1; r <= 3; ++r) {
                const Cx<double> e = unitCircle(static_cast<long>(r) * p, span);
                w[(2 * r - 2) * m + p] = static_cast<float>(e.re);
                w[(2 * r - 1) * m + p] = static_cast<float>(-e.im);
            }
        }
    }
    for (size_t i = 0; i < passes.size(); ++i) passes[i].w = passW.data() + twiddleStart[i];
    radix2Stride = span == 2 ? stride : 0;

    splitRe.resize(n / 4 + 1);
    splitIm.resize(n / 4 + 1);
    for (int k = 0; k <= n / 4; ++k) {
        const Cx<double> e = unitCircle(k, n);
        splitRe[k] = static_cast<float>(e.re);
        splitIm[k] = static_cast<float>(e.im);
    }
}

std::pair<float*, float*> Fft::Tables::transform() noexcept {
    float* xr = work[0].data();
    float* xi = work[1].data();
    float* yr = work[2].data();
    float* yi = work[3].data();
    for (const Pass& pass : passes) {
        const int m = pass.m, s = pass.stride;
        const float* w = pass.w;
        if (s % kLanes == 0) {
            // Four neighbouring sub-transforms at once.
            for (int p = 0; p < m; ++p) {
                const Cx<Vec> tw[3] = {{splat(w[p]), splat(w[m + p])},
                                       {splat(w[2 * m + p]), splat(w[3 * m + p])},
                                       {splat(w[4 * m + p]), splat(w[5 * m + p])}};
                const int from = s * p, step = s * m;  // x_r at from + r step
                const int to = 4 * s * p;              // y_r at to + r s
                for (int q = 0; q < s; q += kLanes) {
                    const Cx<Vec> x[4] = {loadCx(xr, xi, from + q), loadCx(xr, xi, from + step + q),
                                          loadCx(xr, xi, from + 2 * step + q),
                                          loadCx(xr, xi, from + 3 * step + q)};
                    Cx<Vec> y[4];
                    butterfly(x, tw, y);
                    storeCx(yr, yi, to + q, y[0]);
                    storeCx(yr, yi, to + s + q, y[1]);
                    storeCx(yr, yi, to + 2 * s + q, y[2]);
                    storeCx(yr, yi, to + 3 * s + q, y[3]);
                }
            }
        } else if (s == 1 && m % kLanes == 0) {
            // First pass: four butterflies p..p+3 at once, outputs transposed into place.
            for (int p = 0; p < m; p += kLanes) {
                const Cx<Vec> tw[3] = {{load(w + p), load(w + m + p)},
                                       {load(w + (2 * m + p)), load(w + (3 * m + p))},
                                       {load(w + (4 * m + p)), load(w + (5 * m + p))}};
                const Cx<Vec> x[4] = {loadCx(xr, xi, p), loadCx(xr, xi, p + m),
                                      loadCx(xr, xi, p + 2 * m), loadCx(xr, xi, p + 3 * m)};
                Cx<Vec> y[4];
                butterfly(x, tw, y);
                transpose(y[0].re, y[1].re, y[2].re, y[3].re);
                transpose(y[0].im, y[1].im, y[2].im, y[3].im);
                storeCx(yr, yi, 4 * p, y[0]);
                storeCx(yr, yi, 4 * p + 4, y[1]);
                storeCx(yr, yi, 4 * p + 8, y[2]);
                storeCx(yr, yi, 4 * p + 12, y[3]);
            }
        } else {
            // Small transforms (M = 4 or 8).
            for (int p = 0; p < m; ++p) {
                const Cx<float> tw[3] = {
                    {w[p], w[m + p]}, {w[2 * m + p], w[3 * m + p]}, {w[4 * m + p], w[5 * m + p]}};
                for (int q = 0; q < s; ++q) {
                    Cx<float> x[4], y[4];
                    for (int r = 0; r < 4; ++r) {
                        const int i = q + s * (p + r * m);
                        x[r] = {xr[i], xi[i]};
                    }
                    butterfly(x, tw, y);
                    for (int r = 0; r < 4; ++r) {
                        const int i = q + s * (4 * p + r);
                        yr[i] = y[r].re;
                        yi[i] = y[r].im;
                    }
                }
            }
        }
        std::swap(xr, yr);
        std::swap(xi, yi);
    }
    if (const int s = radix2Stride; s > 0) {
        // Closing radix-2 pass, no twiddles.
        int q = 0;
        for (; q + kLanes <= s; q += kLanes) {
            const Vec ar = load(xr + q), ai = load(xi + q);
            const Vec br = load(xr + q + s), bi = load(xi + q + s);
            store(yr + q, ar + br);
            store(yi + q, ai + bi);
            store(yr + q + s, ar - br);
            store(yi + q + s, ai - bi);
        }
        for (; q < s; ++q) {
            const float ar = xr[q], ai = xi[q], br = xr[q + s], bi = xi[q + s];
            yr[q] = ar + br;
            yi[q] = ai + bi;
            yr[q + s] = ar - br;
            yi[q + s] = ai - bi;
        }
        std::swap(xr, yr);
        std::swap(xi, yi);
    }
    return {xr, xi};
}

Fft::Fft(int size) : size_(validSize(size)), tables_(std::make_unique<Tables>(size_)) {}

Fft::~Fft() = default;

void Fft::forward(const float* in, float* out) noexcept {
    Tables& t = *tables_;
    const int half = t.half;
    float* zr = t.work[0].data();
    float* zi = t.work[1].data();
    // z[n] = x[2n] + i x[2n+1]
    std::ptrdiff_t n = 0;
    for (; n + kLanes <= half; n += kLanes) {
        const Vec a = load(in + 2 * n), b = load(in + 2 * n + kLanes);
        store(zr + n, __builtin_shufflevector(a, b, 0, 2, 4, 6));
        store(zi + n, __builtin_shufflevector(a, b, 1, 3, 5, 7));
    }
    for (; n < half; ++n) {
        zr[n] = in[2 * n];
        zi[n] = in[2 * n + 1];
    }
    std::tie(zr, zi) = t.transform();

    // With E, O the spectra of the even and odd samples, E[k] = (Z[k] + conj Z[M-k]) / 2,
    // O[k] = (Z[k] - conj Z[M-k]) / 2i and X[k] = E[k] + exp(-2 pi i k / N) O[k]; harmonic M - k
    // comes from the same two values. f[k] = Re X[k], f[M+k] = -Im X[k].
    float* cosSum = out;
    float* sinSum = out + half;
    cosSum[0] = zr[0] + zi[0];
    sinSum[0] = zr[0] - zi[0];  // Nyquist, at f[N/2]
    const float* c = t.splitRe.data();
    const float* s = t.splitIm.data();
    const int quarter = half / 2;
    int k = 1;
    for (; k + kLanes <= quarter; k += kLanes) {
        const int j = half - k - (kLanes - 1);  // lanes of M - k, in reverse order
        const Vec ar = load(zr + k), ai = load(zi + k);
        const Vec br = reversed(load(zr + j)), bi = reversed(load(zi + j));
        const Vec vc = load(c + k), vs = load(s + k);
        const Vec er = 0.5f * (ar + br), ei = 0.5f * (ai - bi);
        const Vec orr = 0.5f * (ai + bi), oi = 0.5f * (br - ar);
        const Vec pr = vc * orr + vs * oi;  // Re(exp(-2 pi i k / N) O)
        const Vec pi = vc * oi - vs * orr;  // Im(exp(-2 pi i k / N) O)
        store(cosSum + k, er + pr);
        store(sinSum + k, -ei - pi);
        store(cosSum + j, reversed(er - pr));
        store(sinSum + j, reversed(ei - pi));
    }
    for (; k <= quarter; ++k) {
        const int j = half - k;
        const float er = 0.5f * (zr[k] + zr[j]), ei = 0.5f * (zi[k] - zi[j]);
        const float orr = 0.5f * (zi[k] + zi[j]), oi = 0.5f * (zr[j] - zr[k]);
        const float pr = c[k] * orr + s[k] * oi;
        const float pi = c[k] * oi - s[k] * orr;
        cosSum[k] = er + pr;
        sinSum[k] = -ei - pi;
        cosSum[j] = er - pr;
        sinSum[j] = ei - pi;
    }
}

void Fft::inverse(const float* in, float* out) noexcept {
    Tables& t = *tables_;
    const int half = t.half;
    // With X[k] = f[k] - i f[M+k], Z[k] = (X[k] + conj X[M-k]) + i exp(2 pi i k / N) (X[k] -
    // conj X[M-k]) is 2 (E[k] + i O[k]), so its M-point inverse DFT is N (x[2n] + i x[2n+1]).
    // That inverse is taken as the forward DFT with real and imaginary parts swapped, so Z is
    // stored swapped.
    float* zi = t.work[0].data();
    float* zr = t.work[1].data();
    const float* cosSum = in;
    const float* sinSum = in + half;
    zr[0] = cosSum[0] + sinSum[0];
    zi[0] = cosSum[0] - sinSum[0];
    const float* c = t.splitRe.data();
    const float* s = t.splitIm.data();
    const int quarter = half / 2;
    int k = 1;
    for (; k + kLanes <= quarter; k += kLanes) {
        const int j = half - k - (kLanes - 1);
        const Vec ak = load(cosSum + k), bk = load(sinSum + k);
        const Vec aj = reversed(load(cosSum + j)), bj = reversed(load(sinSum + j));
        const Vec sr = ak + aj, si = bj - bk;   // X[k] + conj X[M-k]
        const Vec dr = ak - aj, di = -bk - bj;  // X[k] - conj X[M-k]
        const Vec vc = load(c + k), vs = load(s + k);
        const Vec p = dr * vs + di * vc, q = dr * vc - di * vs;
        store(zr + k, sr - p);
        store(zi + k, si + q);
        store(zr + j, reversed(sr + p));
        store(zi + j, reversed(q - si));
    }
    for (; k <= quarter; ++k) {
        const int j = half - k;
        const float sr = cosSum[k] + cosSum[j], si = sinSum[j] - sinSum[k];
        const float dr = cosSum[k] - cosSum[j], di = -sinSum[k] - sinSum[j];
        const float p = dr * s[k] + di * c[k], q = dr * c[k] - di * s[k];
        zr[k] = sr - p;
        zi[k] = si + q;
        zr[j] = sr + p;
        zi[j] = q - si;
    }
    const auto [swappedRe, swappedIm] = t.transform();
    // y[2n] = Re z[n] = swappedIm[n], y[2n+1] = Im z[n] = swappedRe[n]
    std::ptrdiff_t n = 0;
    for (; n + kLanes <= half; n += kLanes) {
        const Vec a = load(swappedIm + n), b = load(swappedRe + n);
        store(out + 2 * n, __builtin_shufflevector(a, b, 0, 4, 1, 5));
        store(out + 2 * n + kLanes, __builtin_shufflevector(a, b, 2, 6, 3, 7));
    }
    for (; n < half; ++n) {
        out[2 * n] = swappedIm[n];
        out[2 * n + 1] = swappedRe[n];
    }
}
