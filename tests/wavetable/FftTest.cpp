// The real FFT against a direct DFT in double, its packing and scaling, and its exact zeros.
#include "wavetable/Fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "AllocationCounter.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kAllSizes[] = {4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 8192, 16384, 32768};
constexpr int kFullCheckMax = 2048;    // above this size only a sample of bins is compared
// For N = 1024, noise in -1..1 has an energy near 341, so the forward test allows about 2.5e-7 *
// 10 * 18.5 = 4.6e-5 per entry.
constexpr double kTolerance = 2.5e-7;  // error allowed per log2(N), relative to sqrt(energy)

std::vector<float> noise(int n, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> dist(-1.0f, 1.0f);
    std::vector<float> x(n);
    for (float& v : x) v = dist(rng);
    return x;
}

double energy(const std::vector<float>& x) {
    double e = 0.0;
    for (float v : x) e += double(v) * v;
    return e;
}

// The packed forward transform and its inverse, written as sums in double.
class DirectDft {
public:
    // The tables hold one full turn in N steps. Phases are looked up by an index reduced modulo N,
    // so large products of harmonic and sample number cost no accuracy.
    explicit DirectDft(int n) : n_(n), cos_(n), sin_(n) {
        for (int j = 0; j < n; ++j) {
            cos_[j] = std::cos(kTwoPi * j / n);
            sin_[j] = std::sin(kTwoPi * j / n);
        }
    }
    // f[i] of the packing: cosine sums at 0..N/2, sine sums at N/2+1..N-1.
    double forwardAt(const std::vector<float>& x, int i) const {
        const int half = n_ / 2;
        const bool sine = i > half;
        // With N = 8, entries 0..4 are cosines 0..4 and entries 5..7 are sines 1..3. Sines 0 and
        // N/2 are zero at every sample and have no entry.
        const long k = sine ? i - half : i;
        double sum = 0.0;
        for (int n = 0; n < n_; ++n) {
            // Whole turns drop out exactly: for N = 8, k = 3, n = 5 the product 15 becomes step 7.
            const long j = (k * n) % n_;
            sum += x[n] * (sine ? sin_[j] : cos_[j]);
        }
        return sum;
    }
    double inverseAt(const std::vector<float>& f, int n) const {
        const int half = n_ / 2;
        // DC and Nyquist enter once. The Nyquist cosine is +1 at even samples and -1 at odd ones,
        // so it needs no table.
        double sum = f[0] + ((n % 2 == 0) ? f[half] : -f[half]);
        for (long k = 1; k < half; ++k) {
            const long j = (k * n) % n_;
            // Each harmonic counts twice, for itself and its mirror image at N - k. This makes
            // inverse after forward give N times the input.
            sum += 2.0 * (f[k] * cos_[j] + f[half + k] * sin_[j]);
        }
        return sum;
    }

private:
    int n_;
    std::vector<double> cos_, sin_;
};

// Every index for small sizes; the edges and a spread of others for large ones.
std::vector<int> indicesToCheck(int n) {
    std::vector<int> indices;
    // The direct sum costs N steps per index, so checking them all grows with the square of N.
    if (n <= kFullCheckMax) {
        for (int i = 0; i < n; ++i) indices.push_back(i);
        return indices;
    }
    // These lie where the packing changes meaning: DC, Nyquist at n/2, the first sine at n/2 + 1
    // and the last sine at n - 1.
    indices = {0, 1, 2, 3, n / 4, n / 2 - 1, n / 2, n / 2 + 1, n / 2 + 2, n - 2, n - 1};
    // Seeding with the size picks the same indices on each run. A repeated index only repeats a
    // comparison.
    std::mt19937 rng(n);
    std::uniform_int_distribution<int> any(0, n - 1);
    for (int i = 0; i < 48; ++i) indices.push_back(any(rng));
    return indices;
}

// Each TEST_P on this fixture runs once per entry of kAllSizes.
class FftSizes : public ::testing::TestWithParam<int> {};

TEST_P(FftSizes, ForwardMatchesDirectDft) {
    const int n = GetParam();
    Fft fft(n);
    const DirectDft dft(n);
    const std::vector<float> x = noise(n, 1);
    std::vector<float> f(n);
    fft.forward(x.data(), f.data());
    const double tolerance = kTolerance * std::log2(n) * std::sqrt(energy(x));
    for (int i : indicesToCheck(n)) {
        EXPECT_NEAR(f[i], dft.forwardAt(x, i), tolerance) << "bin " << i;
    }
}

TEST_P(FftSizes, InverseMatchesDirectSum) {
    const int n = GetParam();
    Fft fft(n);
    const DirectDft dft(n);
    const std::vector<float> f = noise(n, 2);
    std::vector<float> y(n);
    fft.inverse(f.data(), y.data());
    // Twice the forward allowance, since harmonic entries enter the inverse sum with weight two.
    const double tolerance = 2.0 * kTolerance * std::log2(n) * std::sqrt(energy(f));
    for (int i : indicesToCheck(n)) {
        EXPECT_NEAR(y[i], dft.inverseAt(f, i), tolerance) << "sample " << i;
    }
}

TEST_P(FftSizes, RoundTripGivesNTimesInput) {
    const int n = GetParam();
    Fft fft(n);
    const std::vector<float> x = noise(n, 3);
    std::vector<float> f(n), y(n);
    fft.forward(x.data(), f.data());
    fft.inverse(f.data(), y.data());
    double worst = 0.0;
    for (int i = 0; i < n; ++i) worst = std::max(worst, std::abs(y[i] - double(n) * x[i]));
    // By Parseval the packed spectrum has at most N times the input's energy, so sqrt(n *
    // energy(x)) is the scale of what the inverse receives.
    EXPECT_LT(worst, 2.0 * kTolerance * std::log2(n) * std::sqrt(n * energy(x)));
}

// A constant has no harmonics: the transform must give exact zeros, so that levels built from a
// constant cycle stay exactly constant.
TEST_P(FftSizes, ConstantGivesExactDcAndZeros) {
    const int n = GetParam();
    Fft fft(n);
    for (float c : {0.3f, -0.7f, 1.0f}) {
        const std::vector<float> x(n, c);
        // f starts at 1, not 0, so an entry that forward leaves unwritten fails the zero check.
        std::vector<float> f(n, 1.0f), y(n);
        fft.forward(x.data(), f.data());
        // N is a power of two, so n * c is exact in float and can be compared without a tolerance.
        EXPECT_EQ(f[0], n * c);
        for (int i = 1; i < n; ++i) ASSERT_EQ(f[i], 0.0f) << "bin " << i << ", c = " << c;
        fft.inverse(f.data(), y.data());
        for (int i = 0; i < n; ++i) ASSERT_EQ(y[i], n * c) << "sample " << i << ", c = " << c;
    }
}

TEST_P(FftSizes, TransformsAllocateNothing) {
    const int n = GetParam();
    Fft fft(n);
    const std::vector<float> x = noise(n, 4);
    std::vector<float> f(n), y(n);
    // Read after the transform and the buffers exist, so only the two calls below are measured.
    // The counter covers the whole binary.
    const std::size_t before = AllocationCounter::count();
    fft.forward(x.data(), f.data());
    fft.inverse(f.data(), y.data());
    EXPECT_EQ(AllocationCounter::count(), before);
}

INSTANTIATE_TEST_SUITE_P(AllSizes, FftSizes, ::testing::ValuesIn(kAllSizes));

// One pure term and the packed entry it belongs to.
enum class Term { Dc, Nyquist, Cosine, Sine };
struct PackingCase {
    int n;
    Term term;
    int harmonic;  // for Cosine and Sine
};

// GoogleTest finds this by argument-dependent lookup and prints it for failing cases. The names
// must stay in the order of the Term enumerators, which index them.
void PrintTo(const PackingCase& c, std::ostream* os) {
    static const char* const names[] = {"DC", "Nyquist", "cosine", "sine"};
    *os << "N " << c.n << ", " << names[static_cast<int>(c.term)] << " " << c.harmonic;
}

double termAt(const PackingCase& c, int i) {
    const double phase = kTwoPi * c.harmonic * i / c.n;
    switch (c.term) {
    case Term::Dc:
        return 1.0;
    case Term::Nyquist:
        // Taken from the parity of i, so the values are exactly +1 and -1, without the rounding of
        // a cosine.
        return i % 2 == 0 ? 1.0 : -1.0;
    case Term::Cosine:
        return std::cos(phase);
    case Term::Sine:
        return std::sin(phase);
    }
    return 0.0;
}

// For N = 256, sine 63 sits at 128 + 63 = 191. Harmonics must lie in 1..N/2 - 1: sine 0 would land
// on the Nyquist entry.
int packedIndex(const PackingCase& c) {
    switch (c.term) {
    case Term::Dc:
        return 0;
    case Term::Nyquist:
        return c.n / 2;
    case Term::Cosine:
        return c.harmonic;
    case Term::Sine:
        return c.n / 2 + c.harmonic;
    }
    return -1;
}

class FftPacking : public ::testing::TestWithParam<PackingCase> {};

// forward puts N (DC, Nyquist) or N/2 (harmonics, sines with a plus sign) into the term's entry
// and nothing elsewhere; inverse of a unit entry gives the term once (DC, Nyquist) or twice.
TEST_P(FftPacking, PureTermLandsInItsEntry) {
    const PackingCase c = GetParam();
    const bool edge = c.term == Term::Dc || c.term == Term::Nyquist;
    const int at = packedIndex(c);
    Fft fft(c.n);
    std::vector<float> x(c.n), f(c.n), y(c.n);
    for (int i = 0; i < c.n; ++i) x[i] = static_cast<float>(termAt(c, i));
    fft.forward(x.data(), f.data());
    // Grows with N because the expected peak does: for N = 256 the allowance is 2.56e-4 against a
    // peak of 128 or 256.
    const double tolerance = 1e-6 * c.n;
    for (int i = 0; i < c.n; ++i) {
        // For N = 8 and cosine 3, entry 3 must be 4 and the other seven 0.
        const double expected = i == at ? (edge ? c.n : c.n / 2.0) : 0.0;
        ASSERT_NEAR(f[i], expected, tolerance) << "entry " << i;
    }

    std::vector<float> unit(c.n, 0.0f);
    unit[at] = 1.0f;
    fft.inverse(unit.data(), y.data());
    for (int i = 0; i < c.n; ++i) {
        ASSERT_NEAR(y[i], (edge ? 1.0 : 2.0) * termAt(c, i), 1e-5) << "sample " << i;
    }
}

// The four cases at N = 4 cover its whole packing: DC 0, cosine 1, Nyquist 2, sine 3. Sines 4095
// of 8192 and 16383 of 32768 reach the very last entry.
INSTANTIATE_TEST_SUITE_P(
    Terms, FftPacking,
    ::testing::Values(PackingCase{4, Term::Dc, 0}, PackingCase{4, Term::Nyquist, 0},
                      PackingCase{4, Term::Cosine, 1}, PackingCase{4, Term::Sine, 1},
                      PackingCase{8, Term::Cosine, 3}, PackingCase{8, Term::Sine, 2},
                      PackingCase{256, Term::Cosine, 1}, PackingCase{256, Term::Sine, 63},
                      PackingCase{256, Term::Nyquist, 0}, PackingCase{8192, Term::Sine, 4095},
                      PackingCase{32768, Term::Dc, 0}, PackingCase{32768, Term::Nyquist, 0},
                      PackingCase{32768, Term::Cosine, 5}, PackingCase{32768, Term::Sine, 5},
                      PackingCase{32768, Term::Cosine, 8191},
                      PackingCase{32768, Term::Sine, 16383}));

TEST(FftConstruction, SizesOutsideTheRangeRoundDownIntoIt) {
    // A size between powers of two drops to the lower one, so 1000 gives 512. Values below 4
    // become 4 and 65536 stops at 32768. Callers must size buffers by size(), not by what they
    // asked for.
    const struct {
        int requested, expected;
    } cases[] = {{4, 4}, {32768, 32768}, {1000, 512}, {5, 4}, {0, 4}, {-8, 4}, {65536, 32768}};
    for (const auto& c : cases) EXPECT_EQ(Fft(c.requested).size(), c.expected) << c.requested;
}

}  // namespace
