// host_wav_check FILE [--channels N] [--rate HZ] [--min-seconds S] [--min-peak P]
//                [--silent-after S] [--same-as WAV [--tolerance T]]
// Reads a WAV file with libsndfile, prints its shape and levels, and exits 1 when a check fails:
// the integration tests use it to look at what vornalux-host wrote.

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Audio {
    // Starts zeroed, as libsndfile wants its format field to be 0 when a file is opened for
    // reading.
    SF_INFO info{};
    std::vector<float> samples;  // interleaved
};

// Loads the whole file as floats. libsndfile scales integer formats to the range -1 to 1 by
// default, so levels from files of different sample formats can be compared.
bool readWav(const char* path, Audio& audio) {
    SNDFILE* file = sf_open(path, SFM_READ, &audio.info);
    if (!file) {
        // There is no handle after a failed open; with a null one sf_strerror gives the reason for
        // that failure.
        std::fprintf(stderr, "host_wav_check: cannot read %s: %s\n", path, sf_strerror(nullptr));
        return false;
    }
    audio.samples.resize(static_cast<std::size_t>(audio.info.frames * audio.info.channels));
    // Counts in frames, not samples, so the buffer needs frames × channels floats. Getting fewer
    // frames than the header promises counts as a failure.
    const sf_count_t got = sf_readf_float(file, audio.samples.data(), audio.info.frames);
    sf_close(file);
    return got == audio.info.frames;
}

// Returns the exit status, so that a check can report and leave main in one statement.
int failed(const std::string& what) {
    std::fprintf(stderr, "host_wav_check: %s\n", what.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return failed("usage: host_wav_check FILE [--channels N] [--rate HZ] [--min-seconds S] "
                      "[--min-peak P] [--same-as WAV]");
    }
    Audio audio;
    if (!readWav(argv[1], audio)) return 1;
    double peak = 0.0, sum = 0.0;
    long long nonFinite = 0;
    // A single NaN would spoil the sum, and an infinity both levels, so such samples are counted
    // and left out. The levels printed below then still say something about the rest.
    for (float s : audio.samples) {
        if (!std::isfinite(s)) {
            ++nonFinite;
            continue;
        }
        peak = std::max(peak, static_cast<double>(std::fabs(s)));
        sum += static_cast<double>(s) * s;
    }
    const double seconds = static_cast<double>(audio.info.frames) / audio.info.samplerate;
    // Taken over the samples of all channels together; a file without samples gets 0 instead of a
    // division by zero.
    const double rms =
        audio.samples.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(audio.samples.size()));
    // Printed before the checks, so that the log of a failed test shows what the file was like.
    std::printf("%s: %d channels, %d Hz, %lld frames (%.3f s), peak %.6f, rms %.6f\n", argv[1],
                audio.info.channels, audio.info.samplerate,
                static_cast<long long>(audio.info.frames), seconds, peak, rms);
    // Applies without any option.
    if (nonFinite > 0) return failed(std::to_string(nonFinite) + " non-finite samples");

    std::map<std::string, std::string> options;
    // Options come as name and value pairs after the file name. The loop's bound keeps argv[i + 1]
    // inside the arguments, and a repeated option takes its last value.
    for (int i = 2; i + 1 < argc; i += 2) options[argv[i]] = argv[i + 1];
    const auto has = [&options](const char* name) { return options.contains(name); };
    // options[name] would add an empty entry for a missing name, so has() is asked first wherever
    // number() is used.
    const auto number = [&options](const char* name) { return std::atof(options[name].c_str()); };

    if (has("--channels") && audio.info.channels != static_cast<int>(number("--channels"))) {
        return failed("expected " + options["--channels"] + " channels");
    }
    if (has("--rate") && audio.info.samplerate != static_cast<int>(number("--rate"))) {
        return failed("expected " + options["--rate"] + " Hz");
    }
    if (has("--min-seconds") && seconds < number("--min-seconds")) {
        return failed("shorter than " + options["--min-seconds"] + " s");
    }
    if (has("--min-peak") && peak < number("--min-peak")) {
        return failed("peak below " + options["--min-peak"] + " (silent?)");
    }
    // The time is cut to a whole frame before it is multiplied by the channels, so the scan starts
    // on a frame's first channel: 1.5 s of 44100 Hz stereo is frame 66150, sample 132300. A time
    // past the end leaves nothing to scan, and the check passes.
    if (has("--silent-after")) {
        // Every sample from that second on is 0: nothing still sounds.
        const auto first =
            static_cast<std::size_t>(number("--silent-after") * audio.info.samplerate) *
            static_cast<std::size_t>(audio.info.channels);
        for (std::size_t i = first; i < audio.samples.size(); ++i) {
            if (audio.samples[i] != 0.0f) {
                return failed("still sounding after " + options["--silent-after"] +
                              " s, at frame " +
                              std::to_string(i / static_cast<std::size_t>(audio.info.channels)));
            }
        }
    }
    if (has("--same-as")) {
        // Equal within the tolerance, sample by sample (0: bit for bit).
        const double tolerance = has("--tolerance") ? number("--tolerance") : 0.0;
        Audio other;
        if (!readWav(options["--same-as"].c_str(), other)) return 1;
        // The shapes must agree before the loop below, which indexes both files with one counter.
        if (other.info.channels != audio.info.channels ||
            other.info.samplerate != audio.info.samplerate ||
            other.samples.size() != audio.samples.size()) {
            return failed("shape differs from " + options["--same-as"]);
        }
        double worst = 0.0;
        for (std::size_t i = 0; i < audio.samples.size(); ++i) {
            worst = std::max(worst,
                             std::fabs(static_cast<double>(audio.samples[i]) - other.samples[i]));
        }
        // Printed whether or not the check passes, which helps in choosing a tolerance.
        std::printf("largest difference from %s: %g\n", options["--same-as"].c_str(), worst);
        // A difference equal to the tolerance still passes.
        if (worst > tolerance) return failed("audio differs from " + options["--same-as"]);
    }
    return 0;
}
