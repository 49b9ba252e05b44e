// windows_render_compare REFERENCE.wav OTHER.wav [--tolerance T] [--max-differing N]
// Compares two renders of the same song sample by sample (read with libsndfile) and prints how
// far apart they are: samples that differ, the largest difference and its distance in float
// steps. Exits 1 when the shapes differ, a difference exceeds T (default 0: bit for bit) or more
// than N samples differ (default: any number), 2 on a usage error.
#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads both files whole into interleaved floats, insists on equal channels, sample rate and
// length, then counts the differing samples in one pass and remembers the worst. Options are
// parsed before a file is opened, and the two limits are applied only after the result has been
// printed. A file that cannot be read in full ends with the same status as a difference.
enum Status : int { kSame = 0, kDifferent = 1, kUsage = 2 };

struct Audio {
    SF_INFO info{};
    std::vector<float> samples;  // interleaved
};

bool readWav(const char* path, Audio& audio) {
    SNDFILE* file = sf_open(path, SFM_READ, &audio.info);
    if (!file) {
        // There is no handle after a failed open, and a null argument asks libsndfile for that
        // open's error.
        std::fprintf(stderr, "windows_render_compare: cannot read %s: %s\n", path,
                     sf_strerror(nullptr));
        return false;
    }
    audio.samples.resize(static_cast<std::size_t>(audio.info.frames * audio.info.channels));
    // Counts frames, not single samples, so it is compared with info.frames; a short read makes
    // the function fail.
    const sf_count_t got = sf_readf_float(file, audio.samples.data(), audio.info.frames);
    sf_close(file);
    return got == audio.info.frames;
}

// Distance in representable floats between two finite floats of any sign.
std::int64_t floatSteps(float a, float b) {
    // Float bits are sign and magnitude, so negative values are mirrored to make the integers rise
    // with the floats. Both zeros map to 0 and the smallest negative float to -1. The result needs
    // 64 bits because values of opposite sign can lie more than 2^31 steps apart.
    const auto ordered = [](float x) {
        std::int32_t bits = 0;
        std::memcpy(&bits, &x, sizeof bits);
        return bits < 0 ? std::int64_t{INT32_MIN} - bits : std::int64_t{bits};
    };
    return std::llabs(ordered(a) - ordered(b));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (argc - 3) % 2 != 0) {
        std::fprintf(stderr, "usage: windows_render_compare REFERENCE.wav OTHER.wav "
                             "[--tolerance T] [--max-differing N]\n");
        return kUsage;
    }
    double tolerance = 0.0;
    long long maxDiffering = -1;
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        char* end = nullptr;
        if (option == "--tolerance") {
            tolerance = std::strtod(argv[i + 1], &end);
        } else if (option == "--max-differing") {
            maxDiffering = std::strtoll(argv[i + 1], &end, 10);
        }
        if (end == nullptr || *end != '\0') {
            std::fprintf(stderr, "windows_render_compare: bad option %s %s\n", argv[i],
                         argv[i + 1]);
            return kUsage;
        }
    }

    Audio reference, other;
    if (!readWav(argv[1], reference) || !readWav(argv[2], other)) return kDifferent;
    if (reference.info.channels != other.info.channels ||
        reference.info.samplerate != other.info.samplerate ||
        reference.samples.size() != other.samples.size()) {
        std::fprintf(stderr, "windows_render_compare: %s and %s differ in shape\n", argv[1],
                     argv[2]);
        return kDifferent;
    }

    long long differing = 0;
    double worst = 0.0;
    std::int64_t worstSteps = 0;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < reference.samples.size(); ++i) {
        const float a = reference.samples[i], b = other.samples[i];
        // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison): the samples' bits must match
        if (std::memcmp(&a, &b, sizeof a) == 0) continue;
        ++differing;
        const double d =
            std::isfinite(a) && std::isfinite(b) ? std::fabs(static_cast<double>(a) - b) : HUGE_VAL;
        if (d > worst || differing == 1) {
            worst = d;
            worstAt = i;
            worstSteps = std::isfinite(d) ? floatSteps(a, b) : -1;
        }
    }
    const auto channels = static_cast<std::size_t>(reference.info.channels);
    if (differing == 0) {
        std::printf("%s: %zu samples, bit-identical\n", argv[2], reference.samples.size());
    } else {
        std::printf("%s: %lld of %zu samples differ, largest difference %.3g (%lld float steps) "
                    "at frame %zu channel %zu\n",
                    argv[2], differing, reference.samples.size(), worst,
                    static_cast<long long>(worstSteps), worstAt / channels, worstAt % channels);
    }
    if (worst > tolerance) {
        std::fprintf(stderr, "windows_render_compare: %s differs by more than %g\n", argv[2],
                     tolerance);
        return kDifferent;
    }
    if (maxDiffering >= 0 && differing > maxDiffering) {
        std::fprintf(stderr, "windows_render_compare: %s: more than %lld samples differ\n", argv[2],
                     maxDiffering);
        return kDifferent;
    }
    return kSame;
}
