// The subcommands of vornalux-host, given options already parsed from the command line.
// Each throws HostError (exit 1) or UsageError (exit 2); output goes to the given stream.
#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>

#include "host/io/SampleFormat.h"

namespace Host {

struct InfoOptions {
    std::string plugin;
    bool json = false;
    std::string preset;  // loaded before reporting, when not empty
    std::string bank;
};

struct RenderOptions {
    static constexpr std::uint32_t kDefaultRate = 44100;
    static constexpr int kDefaultBlock = 512;
    static constexpr double kDefaultTail = 2.0;

    std::string plugin;
    std::string midi;
    std::string output;
    std::uint32_t rate = kDefaultRate;
    int block = kDefaultBlock;
    std::optional<int> program;
    double tail = kDefaultTail;  // seconds rendered after the song's end
    std::string preset;
    std::string bank;
    SampleFormat format = SampleFormat::Float32;
    bool stats = false;     // print peak and RMS per channel
    bool loudness = false;  // print the loudness figures of the render
    bool progress = true;   // progress line, when standard error is a terminal
};

struct AnalyzeOptions {
    std::string input;  // a WAV file
};

// Whether this build measures loudness (libebur128; the Windows builds have none).
bool loudnessAvailable();

struct SaveOptions {
    std::string plugin;
    std::string output;
    std::optional<int> program;
    bool bank = false;
    std::string load;  // a program or bank file loaded first, when not empty
};

struct BenchOptions {
    static constexpr int kDefaultVoices = 16;
    static constexpr int kDefaultBlock = 256;
    static constexpr double kDefaultSeconds = 5.0;
    static constexpr double kRoundSeconds = 0.5;   // one turn of each plug-in
    static constexpr double kWarmUpSeconds = 1.0;  // played before the rounds, not timed

    std::string plugin;
    std::string against;  // a second plug-in measured in turns with the first, when not empty
    int voices = kDefaultVoices;
    std::optional<int> program;  // of the first plug-in; the second plays its own default
    std::string preset;
    int block = kDefaultBlock;
    std::uint32_t rate = RenderOptions::kDefaultRate;
    double seconds = kDefaultSeconds;  // audio measured per plug-in
};

// Moves a Vornalux program between a VST 2 program file and an LV2 preset or state, with no
// plug-in loaded: the chunk's bytes stay the same.
struct ConvertOptions {
    std::string input;   // a .fxp; or a .ttl: a preset file or a state a host saved
    std::string output;  // for a .fxp: a .ttl or a bundle folder ending in .lv2; else a .fxp
    std::string name;    // the preset of a Turtle file that holds several: its label or URI
};

// Whether this build converts (it reads Turtle with serd, which the Windows builds lack), and
// what a build without it says.
bool convertAvailable();
inline constexpr const char* kConvertMissing =
    "convert is not in this build: it reads Turtle with serd (Debian: libserd-dev)";

constexpr double kMaxRenderSeconds = 6 * 3600.0;  // longest song plus tail rendered

void runInfo(const InfoOptions& options, std::ostream& out);
void runRender(const RenderOptions& options, std::ostream& out);
void runSave(const SaveOptions& options, std::ostream& out);
// Prints the CPU cost of a held chord: ns per voice-sample and real-time factor, per plug-in,
// and with a second plug-in the ratio of their costs.
void runBench(const BenchOptions& options, std::ostream& out);
// Prints the loudness figures of a WAV file, as render --loudness does for a render.
void runAnalyze(const AnalyzeOptions& options, std::ostream& out);
// Throws UsageError (kConvertMissing) in a build where convertAvailable() does not hold.
void runConvert(const ConvertOptions& options, std::ostream& out);

}  // namespace Host
