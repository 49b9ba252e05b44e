/*
 * Carries out the host's commands: each takes its parsed options, does the work and writes its
 * results to the given stream, while warnings go to stderr. Failures leave as exceptions,
 * UsageError for a request that this build or plug-in cannot meet and HostError for bad files or
 * unsuitable plug-ins. Where a command sets up a plug-in, rate and block size come first, then
 * bank or program data, and resume() comes last, before audio is processed.
 */
#include "host/cli/Commands.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "host/core/ChordBench.h"
#include "host/io/EventSchedule.h"
#include "host/io/FileIo.h"
#include "host/core/HostError.h"
#include "host/io/MidiFile.h"
#include "host/io/PatchFiles.h"
#include "host/core/Plugin.h"
#include "host/core/PluginInfo.h"
#include "host/cli/ProgressBar.h"
#include "host/core/Renderer.h"
#include "host/io/RiffWavReader.h"
#include "host/io/RiffWavWriter.h"
#include "host/io/TempoMap.h"

#ifdef VORNALUX_HAVE_LOUDNESS
#include "host/io/Loudness.h"
#endif

namespace Host {

namespace {

// Checks the number against the plug-in's own count before switching: with 128 programs, 0 to 127
// pass and 128 throws. A plug-in that reports no programs rejects any number.
void selectProgram(Plugin& plugin, int program) {
    const int count = plugin.effect().numPrograms;
    if (program < 0 || program >= count) {
        throw UsageError("program " + std::to_string(program) +
                         " is out of range: the plug-in has " + std::to_string(count) +
                         " programs");
    }
    plugin.setProgram(program);
}

std::string decibels(double level) {
    // Zero has no finite logarithm, so silence gets its own text. Otherwise full scale, 1.0, gives
    // "0.0 dBFS" and 0.5 gives "-6.0 dBFS".
    if (level <= 0.0) {
        return "-inf dBFS";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f dBFS", 20.0 * std::log10(level));
    return text;
}

MidiFile readMidi(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readWholeFile(path, kMidiInput);
    try {
        // The parser sees just the bytes, so its errors are rethrown with the path added. A read
        // failure happens outside the try block and passes through unchanged, since it already
        // names the file.
        return MidiFile::parse(bytes);
    } catch (const MidiFileError& error) {
        throw HostError("bad MIDI file " + path + ": " + error.what());
    }
}

constexpr int kAnalyzeBlock = 4096;  // frames read at a time

#ifdef VORNALUX_HAVE_LOUDNESS
// Hands each block to the file and to the loudness meter.
class MeteredSink : public AudioSink {
public:
    // Both targets are held by reference and must outlive the sink. runRender declares it after
    // the writer and the meter, so it is destroyed before them.
    MeteredSink(AudioSink& target, LoudnessMeter& loudness) : file(target), meter(loudness) {}
    void write(const float* const* channels, int frames) override {
        file.write(channels, frames);
        meter.add(channels, frames);
    }

private:
    AudioSink& file;
    LoudnessMeter& meter;
};
#endif

void requireLoudness(const char* what) {
    if (!loudnessAvailable()) {
        throw UsageError(std::string(what) +
                         " measures with libebur128, which this build does not have");
    }
}

// A plug-in made ready for the bench: rate, block size, resumed.
std::unique_ptr<Plugin> benchPlugin(const std::string& path, const BenchOptions& options,
                                    bool chosenProgram) {
    auto plugin = std::make_unique<Plugin>(path);
    if (plugin->effect().numOutputs < 1) {
        throw HostError("the plug-in " + path + " has no audio outputs");
    }
    plugin->setSampleRate(options.rate);
    plugin->setBlockSize(options.block);
    // Program and preset apply to the plug-in under test. The one it is compared with gets
    // chosenProgram false and plays whatever program it starts with.
    if (chosenProgram && options.program) {
        selectProgram(*plugin, *options.program);
    }
    if (chosenProgram && !options.preset.empty()) {
        loadPatchFile(*plugin, options.preset, FxKind::Program);
    }
    plugin->resume();
    return plugin;
}

}  // namespace

bool loudnessAvailable() {
#ifdef VORNALUX_HAVE_LOUDNESS
    return true;
#else
    return false;
#endif
}

bool convertAvailable() {
#ifdef VORNALUX_HAVE_SERD
    return true;
#else
    return false;
#endif
}

#ifndef VORNALUX_HAVE_SERD
void runConvert(const ConvertOptions& /*options*/, std::ostream& /*out*/) {
    throw UsageError(kConvertMissing);
}
#endif

void runInfo(const InfoOptions& options, std::ostream& out) {
    Plugin plugin(options.plugin);
    // The bank is loaded before the single program, so the program file is applied on top of the
    // bank and not replaced by it.
    if (!options.bank.empty()) {
        loadPatchFile(plugin, options.bank, FxKind::Bank);
    }
    if (!options.preset.empty()) {
        loadPatchFile(plugin, options.preset, FxKind::Program);
    }
    const PluginInfo info = PluginInfo::gather(plugin);
    out << (options.json ? info.toJson() : info.toText());
}

void runRender(const RenderOptions& options, std::ostream& out) {
    // The song is read first: a bad MIDI file is reported without loading the plug-in.
    const MidiFile song = readMidi(options.midi);
    const TempoMap tempo(song.division(), song.tempoChanges());
    const EventSchedule schedule = EventSchedule::build(song, tempo, options.rate);
    const double songSeconds = static_cast<double>(schedule.endFrame) / options.rate;
    // The saturation marker is not a real length, so it is tested apart from the limit in seconds.
    // The tail counts towards that limit too.
    if (schedule.endFrame == TempoMap::kSaturated ||
        songSeconds + options.tail > kMaxRenderSeconds) {
        throw HostError("bad MIDI file " + options.midi +
                        ": the song is too long to render (more "
                        "than " +
                        std::to_string(static_cast<int>(kMaxRenderSeconds)) + " s)");
    }
    // The tail is rounded to the nearest frame: 0.5 s at 44100 Hz adds 22050 frames after the
    // song's end.
    const std::int64_t totalFrames =
        schedule.endFrame + static_cast<std::int64_t>(std::llround(options.tail * options.rate));

    Plugin plugin(options.plugin);
    if (plugin.effect().numOutputs < 1) {
        throw HostError("the plug-in has no audio outputs");
    }
    // The tempo map is passed by address, so it has to outlive the plug-in; being declared
    // earlier, it is destroyed later.
    plugin.host().setTempoMap(&tempo);
    plugin.setSampleRate(options.rate);
    plugin.setBlockSize(options.block);
    // Loading the bank before the switch lets the program number pick from the bank's programs.
    if (!options.bank.empty()) {
        loadPatchFile(plugin, options.bank, FxKind::Bank);
    }
    if (options.program) {
        selectProgram(plugin, *options.program);
    }
    // A program file lands in the program now current, so it is loaded after the switch.
    if (!options.preset.empty()) {
        loadPatchFile(plugin, options.preset, FxKind::Program);
    }

    // Tested before the writer for the output path is constructed, so a build that cannot measure
    // loudness stops here without starting the output.
    if (options.loudness) {
        requireLoudness("--loudness");
    }
    const int channels = plugin.effect().numOutputs;
    RiffWavWriter wav(options.output, channels, static_cast<int>(options.rate), options.format);
    // Audio goes straight to the file unless loudness was asked for; then the metered sink takes
    // its place and passes each block on to the same writer.
    AudioSink* sink = &wav;
#ifdef VORNALUX_HAVE_LOUDNESS
    std::unique_ptr<LoudnessMeter> meter;
    std::unique_ptr<MeteredSink> metered;
    if (options.loudness) {
        meter = std::make_unique<LoudnessMeter>(channels, static_cast<int>(options.rate));
        metered = std::make_unique<MeteredSink>(wav, *meter);
        sink = metered.get();
    }
#endif
    ProgressBar bar("render", options.progress && ProgressBar::stderrIsTerminal(),
                    static_cast<double>(options.rate));
    Renderer renderer(plugin, options.block);
    plugin.resume();
    const RenderStats stats =
        renderer.render(schedule.events, totalFrames, *sink,
                        [&bar](std::int64_t done, std::int64_t total) { bar.update(done, total); });
    plugin.suspend();
    bar.finish();
    wav.close();

    if (stats.nonFinite > 0) {
        std::fprintf(stderr, "vornalux-host: warning: %lld non-finite samples replaced by 0\n",
                     static_cast<long long>(stats.nonFinite));
    }
    if (options.stats) {
        char line[128];
        std::snprintf(
            line, sizeof line, "frames %lld (%.3f s), events %lld, non-finite %lld\n",
            static_cast<long long>(stats.frames), static_cast<double>(stats.frames) / options.rate,
            static_cast<long long>(stats.eventsSent), static_cast<long long>(stats.nonFinite));
        out << line;
        for (std::size_t c = 0; c < stats.peak.size(); ++c) {
            std::snprintf(line, sizeof line, "channel %zu: peak %.6f (%s), rms %.6f (%s)\n", c,
                          stats.peak[c], decibels(stats.peak[c]).c_str(), stats.rms[c],
                          decibels(stats.rms[c]).c_str());
            out << line;
        }
    }
#ifdef VORNALUX_HAVE_LOUDNESS
    // The meter exists only if loudness was requested, so the pointer doubles as the flag.
    if (meter) {
        out << formatLoudness(meter->finish());
    }
#endif
}

void runBench(const BenchOptions& options, std::ostream& out) {
    std::vector<std::unique_ptr<Plugin>> plugins;
    // The order matters below: index 0 is the plug-in under test and index 1, if present, the one
    // it is compared with.
    plugins.push_back(benchPlugin(options.plugin, options, true));
    if (!options.against.empty()) {
        plugins.push_back(benchPlugin(options.against, options, false));
    }
    std::vector<std::unique_ptr<ChordBench>> benches;
    // Plain pointers to benches owned by the vector above. They stay valid when that vector grows,
    // because each bench has its own heap allocation.
    std::vector<ChordBench*> turns;
    for (const auto& plugin : plugins) {
        benches.push_back(std::make_unique<ChordBench>(*plugin, options.voices, options.block));
        turns.push_back(benches.back().get());
    }

    BenchPlan plan;
    plan.sampleRate = options.rate;
    plan.warmUpFrames = std::llround(BenchOptions::kWarmUpSeconds * options.rate);
    // The requested time is split into a whole number of rounds, at least one so that the division
    // below is defined. If kRoundSeconds were 1, then 2.6 s at 48000 Hz would give 3 rounds of
    // 41600 frames.
    plan.rounds =
        std::max(1, static_cast<int>(std::lround(options.seconds / BenchOptions::kRoundSeconds)));
    plan.framesPerRound =
        std::max<std::int64_t>(1, std::llround(options.seconds * options.rate / plan.rounds));
    const std::vector<BenchFigures> figures = runBenches(turns, plan);

    char line[1024];
    // Rounds up to whole blocks for the printed duration: 41600 frames in blocks of 512 become 82
    // blocks, or 41984 frames, shown as 0.875 s at 48000 Hz.
    const std::int64_t blocks = (plan.framesPerRound + options.block - 1) / options.block;
    std::snprintf(line, sizeof line,
                  "%d voices, block %d, %u Hz: %d round%s of %.3f s per plug-in, medians\n",
                  options.voices, options.block, static_cast<unsigned>(options.rate), plan.rounds,
                  plan.rounds == 1 ? "" : "s",
                  static_cast<double>(blocks * options.block) / options.rate);
    out << line;
    for (std::size_t p = 0; p < plugins.size(); ++p) {
        const std::string& path = plugins[p]->path();
        std::snprintf(line, sizeof line, "%s: %.2f ns per voice-sample, real-time factor %.1f\n",
                      path.c_str(), figures[p].nsPerVoiceSample, figures[p].realTimeFactor);
        out << line;
        // Non-finite output takes precedence, so a plug-in gets at most one of the two warnings.
        if (figures[p].nonFinite) {
            std::fprintf(stderr, "vornalux-host: warning: %s wrote non-finite samples\n",
                         path.c_str());
        } else if (figures[p].silent) {
            std::fprintf(stderr,
                         "vornalux-host: warning: %s fell silent: its figures may not be the "
                         "cost of its voices\n",
                         path.c_str());
        }
    }
    // The comparison plug-in's cost is divided by that of the one under test: 30 ns against 20 ns
    // prints 1.50, so a value above 1 means the plug-in under test is cheaper per voice-sample.
    if (plugins.size() == 2) {
        std::snprintf(line, sizeof line, "ratio (%s / %s): %.2f\n", plugins[1]->path().c_str(),
                      plugins[0]->path().c_str(),
                      figures[1].nsPerVoiceSample / figures[0].nsPerVoiceSample);
        out << line;
    }
}

void runAnalyze(const AnalyzeOptions& options, std::ostream& out) {
    // Throws in a build without the loudness library, so the #else branch below is never reached
    // and merely marks the parameters as used.
    requireLoudness("analyze");
#ifdef VORNALUX_HAVE_LOUDNESS
    RiffWavReader file(options.input);
    LoudnessMeter meter(file.channels(), file.sampleRate());
    std::vector<std::vector<float>> samples;
    std::vector<const float*> channels(static_cast<std::size_t>(file.channels()));
    for (;;) {
        const int frames = file.read(samples, kAnalyzeBlock);
        if (frames == 0) {
            break;
        }
        // The pointers are taken anew after each read, because resizing a sample vector can move
        // its data.
        for (std::size_t c = 0; c < channels.size(); ++c) {
            channels[c] = samples[c].data();
        }
        meter.add(channels.data(), frames);
    }
    out << formatLoudness(meter.finish());
#else
    (void)options;
    (void)out;
#endif
}

void runSave(const SaveOptions& options, std::ostream& /*out*/) {
    Plugin plugin(options.plugin);
    // Refused before any patch is loaded or the output is written, since saving relies on the
    // plug-in's chunks.
    if (!plugin.hasFlag(effFlagsProgramChunks)) {
        throw HostError("the plug-in does not save its state as chunks (no effFlagsProgramChunks)");
    }
    plugin.setSampleRate(RenderOptions::kDefaultRate);
    plugin.setBlockSize(RenderOptions::kDefaultBlock);
    // The order decides what is saved: the patch is loaded, then the program switched, and the
    // state captured after both.
    if (!options.load.empty()) {
        loadAnyPatchFile(plugin, options.load);
    }
    if (options.program) {
        selectProgram(plugin, *options.program);
    }
    // The state is captured and serialized in full before writing begins, so an exception in
    // either step leaves an existing output file untouched.
    const FxFile file = capturePatch(plugin, options.bank ? FxKind::Bank : FxKind::Program);
    writeWholeFile(options.output, file.serialize());
}

}  // namespace Host
