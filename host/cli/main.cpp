// vornalux-host: a VST 2 host for the terminal (info, render, analyze, save, validate, edit,
// snapshot, bench), and convert, which moves Vornalux programs between .fxp files and LV2.
// Exit status: 0 success, 1 a failure of the plug-in or a file, 2 a usage error.

#include <CLI/CLI.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <iostream>

#include "host/cli/Commands.h"
#include "host/core/ChordBench.h"
#include "host/core/HostError.h"
#include "host/validate/ValidateRunner.h"
#include "host/editor/EditorCommands.h"

namespace {

// Unscoped, so that a status converts to the int that run() and main() return.
enum ExitStatus : int { kSuccess = 0, kFailure = 1, kUsage = 2 };

// The option keeps a reference to the string and fills it during parsing, so the string must
// outlive the app's parse.
void addPluginArgument(CLI::App& command, std::string& plugin) {
    command.add_option("PLUGIN", plugin, "VST 2 module (.so)")->required();
}

// A range check lets NaN through (every comparison with it is false): numbers must be finite.
const CLI::Validator kFinite(
    [](std::string& text) {
        // A validator returns an empty string to accept and a message to refuse. "nan", "inf" and
        // "1e999", which overflows to infinity, are refused. Text that is no number at all leaves
        // end at the start and passes here, to be reported by the other checks.
        char* end = nullptr;
        const double value = std::strtod(text.c_str(), &end);
        if (end != text.c_str() && !std::isfinite(value)) {
            return text + " is not a finite number";
        }
        return std::string();
    },
    "");

// Hands the status back so that callers can print and leave in one return statement. Errors go to
// standard error, which keeps standard output for the reports.
int fail(ExitStatus status, const std::string& message) {
    std::fprintf(stderr, "vornalux-host: error: %s\n", message.c_str());
    return status;
}

// Works in four stages: declare the subcommands with the variables they fill, examine the first
// word, parse, then run the one command that was parsed. Anything added here must be declared
// before the parse.
int run(int argc, char** argv) {
    CLI::App app{"A VST 2 host for the terminal: inspect a plug-in, render MIDI files through it, "
                 "save its programs and banks, validate it, open its editor.",
                 "vornalux-host"};
    // Exactly one subcommand per run, which is what lets the dispatch below be a plain if/else
    // chain.
    app.require_subcommand(1);
    // Arguments beginning with '/' are paths (Windows takes them too), never "/option"s.
    app.allow_windows_style_options(false);
    app.set_version_flag("--version", "vornalux-host 1.0");

    // Each options struct is a local of this function because the app holds references to its
    // fields. A field whose option isn't given keeps the initializer from its struct, and
    // capture_default_str reads that same value for the help text.
    Host::InfoOptions info;
    CLI::App* infoCommand =
        app.add_subcommand("info", "Show a plug-in's identity, flags, pins, parameters, programs");
    addPluginArgument(*infoCommand, info.plugin);
    infoCommand->add_flag("--json", info.json, "Write the report as JSON");
    infoCommand->add_option("--preset", info.preset, "Load a program file (.fxp) first");
    infoCommand->add_option("--bank", info.bank, "Load a bank file (.fxb) first");

    Host::RenderOptions render;
    // Parsed as text and turned into a SampleFormat only after parsing, at the dispatch.
    std::string format = "f32";
    // The flag has the opposite sense of render.progress, so it gets its own variable and is
    // inverted at the dispatch.
    bool quiet = false;
    CLI::App* renderCommand =
        app.add_subcommand("render", "Play a Standard MIDI File through a plug-in into a WAV file");
    addPluginArgument(*renderCommand, render.plugin);
    renderCommand->add_option("SONG", render.midi, "Standard MIDI File (type 0 or 1)")->required();
    renderCommand->add_option("-o,--output", render.output, "WAV file to write")->required();
    // The bounds are unsigned to match the field's type.
    renderCommand->add_option("--rate", render.rate, "Sample rate in Hz")
        ->check(CLI::Range(1000u, 768000u))
        ->capture_default_str();
    renderCommand->add_option("--block", render.block, "Largest block in frames")
        ->check(CLI::Range(1, 65536))
        ->capture_default_str();
    // The field is an optional, so leaving the option out stays distinct from asking for program
    // 0. The same holds for the other subcommands with a --program option.
    renderCommand->add_option("--program", render.program, "Program to play")
        ->check(CLI::Range(0, INT_MAX));
    // Zero is allowed and adds no tail. The upper bound of one hour lies well under
    // kMaxRenderSeconds, which covers song and tail together.
    renderCommand->add_option("--tail", render.tail, "Seconds rendered after the song's end")
        ->check(kFinite)
        ->check(CLI::Range(0.0, 3600.0))
        ->capture_default_str();
    renderCommand->add_option("--preset", render.preset, "Program file (.fxp) to load");
    renderCommand->add_option("--bank", render.bank, "Bank file (.fxb) to load");
    renderCommand
        ->add_option("--format", format,
                     "Sample format: f32 (32-bit float), s24 (24-bit) or s16 (16-bit with "
                     "triangular dither); float and pcm24 are the older names of f32 and s24")
        ->check(CLI::IsMember({"f32", "s24", "s16", "float", "pcm24"}))
        ->capture_default_str();
    renderCommand->add_flag("--stats", render.stats, "Print frames, peak and RMS per channel");
    // Only the help text changes in a build without the measurement: the flag and the analyze
    // subcommand stay declared, so they still parse there.
    const std::string noLoudness =
        Host::loudnessAvailable() ? "" : " (not in this build: it has no libebur128)";
    renderCommand->add_flag("--loudness", render.loudness,
                            "Print integrated loudness (LUFS), loudness range, true peak and DC "
                            "per channel of the render" +
                                noLoudness);
    renderCommand->add_flag("-q,--quiet", quiet, "No progress bar");

    Host::AnalyzeOptions analyze;
    CLI::App* analyzeCommand = app.add_subcommand(
        "analyze", "Measure a WAV file as render --loudness measures a render: integrated "
                   "loudness, loudness range, true peak and DC per channel, stereo width and "
                   "mono-sum loss" +
                       noLoudness);
    analyzeCommand->add_option("FILE", analyze.input, "WAV file to measure")->required();

    Host::SaveOptions save;
    CLI::App* saveCommand = app.add_subcommand(
        "save", "Write a plug-in's program (.fxp) or bank (.fxb) as a file with an opaque chunk");
    addPluginArgument(*saveCommand, save.plugin);
    saveCommand->add_option("-o,--output", save.output, "File to write")->required();
    saveCommand->add_option("--program", save.program, "Program to save (or select first)")
        ->check(CLI::Range(0, INT_MAX));
    saveCommand->add_flag("--bank", save.bank, "Save the whole bank instead of one program");
    saveCommand->add_option("--load", save.load, "Program or bank file to load first");

    Host::ValidateOptions validate;
    CLI::App* validateCommand = app.add_subcommand(
        "validate", "Run a suite of checks on a plug-in: PASS, FAIL, XFAIL (a known fault) or SKIP "
                    "(not judged, and why) per check, then \"N passed, M failed\" (and \", K "
                    "skipped\"); exit status 1 when a check failed");
    addPluginArgument(*validateCommand, validate.plugin);
    validateCommand->add_flag("--json", validate.json, "Write the report as JSON");
    validateCommand->add_flag("--quick", validate.quick,
                              "Fewer instances, sweep steps and programs");
    // Takes one value per use. Otherwise an option that collects several values would go on to
    // swallow the words after it, and in "--check NAME plugin.so" the module's path would be read
    // as a second check.
    validateCommand->add_option("--check", validate.only, "Run only this check (repeatable)")
        ->allow_extra_args(false);
    validateCommand->add_option("--timeout", validate.timeout, "Seconds one check may take")
        ->check(kFinite)
        ->check(CLI::Range(1.0, 3600.0))
        ->capture_default_str();
    validateCommand->add_flag("--in-process", validate.inProcess,
                              "Run the checks in this process (for a debugger): a crash of the "
                              "plug-in ends the run");

    Host::EditOptions edit;
    CLI::App* editCommand = app.add_subcommand(
        "edit", "Open a plug-in's editor in a window until the window is closed or Ctrl+C");
    addPluginArgument(*editCommand, edit.plugin);
    editCommand->add_option("--program", edit.program, "Program to select first")
        ->check(CLI::Range(0, INT_MAX));
    editCommand->add_option("--report", edit.report,
                            "JSON file of all parameter values, written when the window closes "
                            "and on SIGUSR1");
    editCommand->add_option("--save-bank", edit.saveBank,
                            "Bank file (.fxb) of the plug-in, written when the window closes "
                            "and on SIGUSR1");

    Host::SnapshotOptions snapshot;
    CLI::App* snapshotCommand = app.add_subcommand(
        "snapshot", "Draw a plug-in's editor into a PNG file (on a virtual X server of its own "
                    "when DISPLAY is not set)");
    addPluginArgument(*snapshotCommand, snapshot.plugin);
    snapshotCommand->add_option("-o,--output", snapshot.output, "PNG file to write")->required();
    snapshotCommand->add_option("--program", snapshot.program, "Program to select first")
        ->check(CLI::Range(0, INT_MAX));

    Host::BenchOptions bench;
    CLI::App* benchCommand = app.add_subcommand(
        "bench", "Measure the CPU cost of a held chord: ns per voice-sample and real-time "
                 "factor, optionally against a second plug-in played in turns with the first");
    addPluginArgument(*benchCommand, bench.plugin);
    // The upper bound comes from the bench itself, so the command line follows if that constant
    // changes.
    benchCommand->add_option("--voices", bench.voices, "Notes held (whole tones around middle C)")
        ->check(CLI::Range(1, Host::ChordBench::kMaxVoices))
        ->capture_default_str();
    // The pointer is kept so that --preset can be declared as excluding this option.
    CLI::Option* benchProgram =
        benchCommand->add_option("--program", bench.program, "Program to play")
            ->check(CLI::Range(0, INT_MAX));
    // Giving both --preset and --program is a parse error, and so ends with status 2 before any
    // plug-in is loaded.
    benchCommand->add_option("--preset", bench.preset, "Program file (.fxp) to load")
        ->excludes(benchProgram);
    benchCommand->add_option("--block", bench.block, "Block in frames")
        ->check(CLI::Range(1, 65536))
        ->capture_default_str();
    benchCommand->add_option("--rate", bench.rate, "Sample rate in Hz")
        ->check(CLI::Range(1000u, 768000u))
        ->capture_default_str();
    benchCommand
        ->add_option("--seconds", bench.seconds,
                     "Seconds of audio measured per plug-in, in rounds of 0.5 s")
        ->check(kFinite)
        ->check(CLI::Range(0.01, 3600.0))
        ->capture_default_str();
    benchCommand->add_option("--against", bench.against,
                             "Second plug-in (its default program), measured in turns with the "
                             "first; prints the ratio of their costs");

    Host::ConvertOptions convert;
    // Stays null in a build that can't convert. The later uses test for null first, and a new use
    // must do so too.
    CLI::App* convertCommand = nullptr;
    if (Host::convertAvailable()) {
        convertCommand = app.add_subcommand(
            "convert", "Move a Vornalux program between a VST 2 program file (.fxp) and an LV2 "
                       "preset or state (.ttl, or a preset bundle folder .lv2), byte for byte; "
                       "no plug-in is loaded");
        convertCommand
            ->add_option("IN", convert.input,
                         "A .fxp file, or a .ttl file holding the program (a preset file, or "
                         "a state a host saved, such as Ardour's plugins/N/stateM/state.ttl)")
            ->required();
        convertCommand
            ->add_option("OUT", convert.output,
                         "For a .fxp: the .ttl preset file or the .lv2 bundle folder to write; "
                         "for a .ttl: the .fxp file to write")
            ->required();
        convertCommand->add_option("--name", convert.name,
                                   "The preset to take from a .ttl holding several (such as a "
                                   "bundle's presets.ttl): its label or URI");
    } else {
        app.footer("convert (between .fxp files and LV2 presets) is not in this build: it reads "
                   "Turtle with serd (Debian: libserd-dev)");
    }

    // A first word that names no subcommand is reported as such, not as a missing subcommand.
    const std::string first = argc > 1 ? argv[1] : "";
    // With an empty filter CLI11 returns all declared subcommands; called without an argument it
    // would return just the parsed ones, of which there are none yet.
    const auto isSubcommand = [&](const std::string& name) {
        return std::ranges::any_of(app.get_subcommands({}),
                                   [&](const CLI::App* sub) { return sub->get_name() == name; });
    };
    // Must come before the general test, which would call convert an unknown subcommand instead of
    // saying what the build lacks.
    if (first == "convert" && convertCommand == nullptr) {
        return fail(kUsage, Host::kConvertMissing);
    }
    // Words beginning with '-', such as --version, and an absent first word are left to the
    // parser. "rendr song.mid" ends here with the list of valid names.
    if (!first.empty() && first[0] != '-' && !isSubcommand(first)) {
        return fail(kUsage, std::string("unknown subcommand '") + argv[1] +
                                "' (info, render, analyze, save, validate, edit, snapshot" +
                                (convertCommand != nullptr ? ", bench or convert" : " or bench") +
                                "; see --help)");
    }

    // The help and version requests are exceptions derived from CLI::ParseError, so their handlers
    // must precede it; after it, --help would be reported as an error with status 2. app.exit
    // prints the requested text and returns 0.
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // CLI11 has exit codes of its own for parse errors; they are replaced by the single usage
        // status.
        return fail(kUsage, std::string(e.what()) + " (see --help)");
    }

    // The commands' results aren't returned, so a command can end the program with a failing
    // status only by throwing.
    try {
        if (infoCommand->parsed()) {
            Host::runInfo(info, std::cout);
        } else if (renderCommand->parsed()) {
            // The names were limited by the option's check, including the two older ones, so the
            // fallback matters only if that list and sampleFormatNamed disagree.
            render.format = Host::sampleFormatNamed(format).value_or(Host::SampleFormat::Float32);
            render.progress = !quiet;
            Host::runRender(render, std::cout);
        } else if (analyzeCommand->parsed()) {
            Host::runAnalyze(analyze, std::cout);
        } else if (saveCommand->parsed()) {
            Host::runSave(save, std::cout);
        } else if (validateCommand->parsed()) {
            Host::runValidate(validate, std::cout);
        } else if (editCommand->parsed()) {
            Host::runEdit(edit, std::cout);
        } else if (snapshotCommand->parsed()) {
            Host::runSnapshot(snapshot, std::cout);
        } else if (benchCommand->parsed()) {
            // The null test has to come first, as parsed() can't be called in a build without the
            // subcommand.
            Host::runBench(bench, std::cout);
        } else if (convertCommand != nullptr && convertCommand->parsed()) {
            Host::runConvert(convert, std::cout);
        }
    } catch (const Host::UsageError& e) {
        return fail(kUsage, e.what());
    } catch (const Host::HostError& e) {
        return fail(kFailure, e.what());
    } catch (const std::exception& e) {
        // Catches standard library failures, such as running out of memory inside a command, and
        // gives them the same status as a plug-in or file error.
        return fail(kFailure, e.what());
    }
    std::cout.flush();
    return kSuccess;
}

}  // namespace

// The outer handler covers the stages of run() that lie outside its own try blocks. Without it an
// exception from there would end in std::terminate, with no message in the program's usual form
// and no defined exit status.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (...) {
        // What escapes run(): the command line's setup or an allocation failing. Nothing to
        // build a message with.
        std::fputs("vornalux-host: error: internal failure\n", stderr);
        return kFailure;
    }
}
