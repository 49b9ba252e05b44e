// vornalux-host convert: a Vornalux program from a VST 2 program file (.fxp) into an LV2 preset
// (.ttl, or a bundle folder .lv2 a host loads as a user preset), or from an LV2 preset or state
// (Turtle, read with serd) into a program file. The chunk moves byte for byte; no plug-in is
// loaded, so the chunk is checked here as the plug-in would check it.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "host/cli/Commands.h"
#include "host/core/HostError.h"
#include "host/core/PluginInfo.h"
#include "host/io/Base64.h"
#include "host/io/FileIo.h"
#include "host/io/FxFile.h"
#include "host/io/Lv2Preset.h"
#include "host/io/PatchFiles.h"
#include "host/io/TurtleState.h"
#include "host/io/VornaluxProgram.h"

namespace Host {

namespace {

// Compared as a whole string with the literal's datatype, so the reader must have expanded a
// prefixed form such as xsd:base64Binary before lv2ToProgramFile sees it.
constexpr std::string_view kBase64Type = "http://www.w3.org/2001/XMLSchema#base64Binary";
constexpr std::size_t kNamesShown = 3;  // presets named when a file holds several

// Ignores case, so "PAD.FXP" ends with ".fxp". The length test comes first because stepping back
// from the end of a shorter path would leave the string.
bool endsWith(const std::string& path, std::string_view suffix) {
    if (path.size() < suffix.size()) return false;
    return std::equal(suffix.begin(), suffix.end(),
                      path.end() - static_cast<std::ptrdiff_t>(suffix.size()), [](char a, char b) {
                          // tolower is undefined for negative values, which a plain char can hold
                          // for bytes outside ASCII; hence the casts.
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// A folder path without the separators that may end it ("x.lv2/" is "x.lv2").
std::string withoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    // The loop stops at one character, so "/" stays the root folder instead of becoming empty,
    // while "x.lv2//" gives "x.lv2".
    return path;
}

// A view, not a copy: the string must outlive the span. Callers pass named strings, which last
// until the write returns.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// An empty fault text means the chunk is accepted. Both directions call this before writing
// anything, so a refused chunk leaves no output behind.
void requireTakenChunk(std::span<const std::uint8_t> chunk, const std::string& path) {
    const std::string fault = VornaluxProgram::chunkFault(chunk);
    if (!fault.empty()) {
        throw HostError("the program in " + path + " is not one Vornalux takes: " + fault);
    }
}

// ---- .fxp to LV2 ----

FxFile readProgramFile(const std::string& path) {
    FxFile file = readPatchFile(path);
    // A bank is refused here, since the conversion handles a single program. The checks run from
    // outside in: kind of file, then plug-in, then the chunk itself, so the message names the
    // broadest mismatch.
    if (file.kind != FxKind::Program) {
        throw HostError(path + " is a " + describe(file.kind) + ", expected a " +
                        describe(FxKind::Program));
    }
    if (file.pluginId != VornaluxProgram::kUniqueId) {
        throw HostError(path + " belongs to the plug-in " + uniqueIdText(file.pluginId) +
                        ", not to Vornalux " + uniqueIdText(VornaluxProgram::kUniqueId));
    }
    requireTakenChunk(file.chunk, path);
    return file;
}

// Expects a folder path without a trailing slash, as file names are joined to it with "/". An
// existing folder is accepted as long as it has no manifest.ttl.
void writeBundle(const std::string& folder, const std::string& label,
                 std::span<const std::uint8_t> chunk) {
    requireFolderOf(folder);
    const std::filesystem::path where = pathFromArgument(folder);
    std::error_code error;
    // The error_code overloads answer false when the path can't be examined, rather than throwing;
    // create_directory below then meets the same path and has its own error check.
    if (std::filesystem::exists(where, error) && !std::filesystem::is_directory(where, error)) {
        throw HostError("cannot write bundle " + folder + ": it is a file, not a folder");
    }
    if (std::filesystem::exists(where / "manifest.ttl", error)) {
        throw HostError("cannot write bundle " + folder +
                        ": it holds a manifest.ttl already (choose a new folder)");
    }
    // For a folder that exists already this returns false without setting an error, so the error
    // code is tested and not the result. It creates the last level only; the parent must be there.
    std::filesystem::create_directory(where, error);
    if (error) {
        throw HostError("cannot write bundle " + folder + ": " + error.message());
    }
    // All texts are built before the first write, so a failure in making them leaves no
    // half-filled bundle.
    const std::string presetFile = lv2PresetFileName(label);
    const std::string manifest = lv2BundleManifest(presetFile, label);
    const std::string preset = lv2PresetTurtle(label, chunk);
    writeWholeFile(folder + "/" + presetFile, bytesOf(preset));
    // The manifest goes last because LV2 hosts find a bundle's contents through it. If writing the
    // preset throws, the folder has no manifest, and a second attempt isn't stopped by the check
    // above.
    writeWholeFile(folder + "/manifest.ttl", bytesOf(manifest));
}

void programFileToLv2(const ConvertOptions& options, bool bundle) {
    const FxFile file = readProgramFile(options.input);
    // The name in the file's header wins; the one stored inside the chunk serves only when the
    // header's is empty.
    const std::string label =
        file.programName.empty() ? VornaluxProgram::name(file.chunk) : file.programName;
    if (bundle) {
        writeBundle(withoutTrailingSlash(options.output), label, file.chunk);
        return;
    }
    const std::string preset = lv2PresetTurtle(label, file.chunk);
    writeWholeFile(options.output, bytesOf(preset));
}

// ---- LV2 to .fxp ----

std::string presetText(const StateProgram& program) {
    // Quotes mark a label and angle brackets a URI. Either one, without its marks, is what --name
    // accepts.
    return program.label.empty() ? "<" + program.preset + ">" : "'" + program.label + "'";
}

// The one program of ours the file holds, or the one named.
StateProgram chooseProgram(const TurtleStates& states, const ConvertOptions& options) {
    const std::string& path = options.input;
    std::vector<StateProgram> ours;
    for (const StateProgram& program : states.programs) {
        // A program that names no plug-in counts as ours; the chunk check in lv2ToProgramFile
        // still has to accept its bytes.
        if (program.plugin.empty() || program.plugin == VornaluxProgram::kPluginUri) {
            ours.push_back(program);
        }
    }
    // Two different failures are told apart: the file names some other plug-in, or it has no
    // program property for Vornalux at all.
    if (ours.empty()) {
        const auto other =
            std::find_if(states.plugins.begin(), states.plugins.end(),
                         [](const std::string& uri) { return uri != VornaluxProgram::kPluginUri; });
        if (other != states.plugins.end()) {
            throw HostError(path + " is a preset or state of the plug-in <" + *other +
                            ">, not of Vornalux <" + std::string(VornaluxProgram::kPluginUri) +
                            ">");
        }
        throw HostError(path + " holds no Vornalux program (no <" +
                        std::string(VornaluxProgram::kProgramUri) + "> property)");
    }
    if (options.name.empty()) {
        if (ours.size() == 1) return ours.front();
        std::string names;
        // Five programs list as "'A', 'B', 'C', ...": the first three, then the dots added below.
        for (std::size_t i = 0; i < std::min(ours.size(), kNamesShown); ++i) {
            names += (i == 0 ? "" : ", ") + presetText(ours[i]);
        }
        throw UsageError(path + " holds " + std::to_string(ours.size()) +
                         " programs: choose one with --name LABEL or --name URI (" + names +
                         (ours.size() > kNamesShown ? ", ..." : "") + ")");
    }
    std::vector<StateProgram> named;
    std::copy_if(ours.begin(), ours.end(), std::back_inserter(named), [&](const StateProgram& p) {
        // An exact, case-sensitive match. options.name can't be empty here, so presets without a
        // label aren't matched by accident.
        return p.label == options.name || p.preset == options.name;
    });
    if (named.empty()) {
        throw UsageError(path + " holds no preset labelled or named '" + options.name + "'");
    }
    // Labels may repeat within one file, so an ambiguous choice is refused rather than settled by
    // file order.
    if (named.size() > 1) {
        throw UsageError(path + " holds " + std::to_string(named.size()) + " presets labelled '" +
                         options.name + "': choose one by its URI");
    }
    return named.front();
}

void lv2ToProgramFile(const ConvertOptions& options) {
    const std::string& path = options.input;
    const std::vector<std::uint8_t> bytes = readWholeFile(path, kTurtleInput);
    if (std::find(bytes.begin(), bytes.end(), std::uint8_t{0}) != bytes.end()) {
        throw HostError("bad Turtle file " + path + ": it holds a zero byte (it is no text)");
    }
    TurtleStates states;
    try {
        // The view points into bytes, which lives until the end of this function.
        states = readTurtleStates(
            std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
    } catch (const TurtleError& error) {
        throw HostError("bad Turtle file " + path + ": " + error.what());
    }
    const StateProgram program = chooseProgram(states, options);
    // A URI, or a literal of another datatype, stops here before any decoding. The datatype is
    // quoted only when there is one to show.
    if (!program.literal || program.datatype != kBase64Type) {
        throw HostError("the program in " + path + " is not an xsd:base64Binary literal" +
                        (program.literal && !program.datatype.empty()
                             ? " (its datatype is <" + program.datatype + ">)"
                             : ""));
    }
    std::vector<std::uint8_t> chunk;
    try {
        chunk = base64Decode(program.value);
    } catch (const Base64Error& error) {
        throw HostError("the program in " + path + " is not base64: " + error.what());
    }
    requireTakenChunk(chunk, path);

    // As `vornalux-host save` writes a program of Vornalux.
    FxFile file;
    file.kind = FxKind::Program;
    file.pluginId = VornaluxProgram::kUniqueId;
    file.pluginVersion = VornaluxProgram::kVersion;
    file.count = VornaluxProgram::kNumParams;
    // Must run before the chunk is moved into the file on the next line. The name comes from the
    // chunk, so a preset's Turtle label isn't carried into the .fxp.
    file.programName = VornaluxProgram::name(chunk);
    file.chunk = std::move(chunk);
    writeWholeFile(options.output, file.serialize());
}

}  // namespace

// The stream is unnamed because nothing is printed on success, which also leaves the name out free
// for the output path.
void runConvert(const ConvertOptions& options, std::ostream& /*out*/) {
    const std::string& in = options.input;
    const std::string out = withoutTrailingSlash(options.output);
    std::error_code error;
    // Tested before the extensions, so that a bundle folder given as IN gets this advice instead
    // of the general message. A missing path answers false and goes on to the reader.
    if (std::filesystem::is_directory(pathFromArgument(in), error)) {
        throw UsageError(in + " is a folder: name the .ttl file in it that holds the program (a "
                              "bundle's preset file, or the state.ttl of a saved state)");
    }
    // IN's extension alone decides the direction; OUT's must then fit it. These checks all come
    // before any file is read.
    if (endsWith(in, ".fxp")) {
        const bool bundle = endsWith(out, ".lv2");
        if (!bundle && !endsWith(out, ".ttl")) {
            throw UsageError("OUT must be a .ttl file or a bundle folder ending in .lv2 when IN "
                             "is a .fxp file");
        }
        if (!options.name.empty()) {
            throw UsageError("--name chooses among the presets of a Turtle file; IN is a .fxp "
                             "file");
        }
        programFileToLv2(options, bundle);
    } else if (endsWith(in, ".ttl")) {
        if (!endsWith(out, ".fxp")) {
            throw UsageError("OUT must be a .fxp file when IN is a .ttl file");
        }
        lv2ToProgramFile(options);
    } else {
        throw UsageError("IN must be a .fxp file, or a .ttl file (an LV2 preset or state)");
    }
}

}  // namespace Host
