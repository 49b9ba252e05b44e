/*
 * Carries patches between files and a plug-in as opaque chunks. Loading reads and parses the file,
 * compares its kind and plug-in id, and only then calls setChunk, so a mismatched file leaves the
 * plug-in untouched. Failures to parse or to set the chunk are rethrown as HostError with the path
 * added.
 */
#include "host/io/PatchFiles.h"

#include <optional>

#include "host/io/FileIo.h"
#include "host/core/HostError.h"
#include "host/core/Plugin.h"
#include "host/core/PluginInfo.h"

namespace Host {

namespace {

// An empty expected accepts either kind.
void load(Plugin& plugin, const std::string& path, std::optional<FxKind> expected) {
    const FxFile file = readPatchFile(path);
    if (expected && file.kind != *expected) {
        throw HostError(path + " is a " + describe(file.kind) + ", expected a " +
                        describe(*expected));
    }
    const std::int32_t id = plugin.effect().uniqueID;
    if (file.pluginId != id) {
        throw HostError(path + " belongs to the plug-in " + uniqueIdText(file.pluginId) +
                        ", not to " + uniqueIdText(id));
    }
    try {
        // The flag tells the plug-in whether the chunk is one program or the whole bank, so it
        // must follow the file's kind.
        plugin.setChunk(file.chunk, file.kind == FxKind::Program, file.formatVersion, file.pluginId,
                        file.pluginVersion, file.count);
    } catch (const HostError& error) {
        throw HostError(std::string(error.what()) + " from " + path);
    }
}

}  // namespace

FxFile readPatchFile(const std::string& path) {
    const std::vector<std::uint8_t> bytes = readWholeFile(path, kPatchInput);
    try {
        return FxFile::parse(bytes);
    } catch (const FxFileError& error) {
        throw HostError("bad patch file " + path + ": " + error.what());
    }
}

void loadPatchFile(Plugin& plugin, const std::string& path, FxKind expected) {
    load(plugin, path, expected);
}

// The {} is an empty optional, which skips the kind check.
void loadAnyPatchFile(Plugin& plugin, const std::string& path) { load(plugin, path, {}); }

FxFile capturePatch(Plugin& plugin, FxKind kind) {
    const AEffect& effect = plugin.effect();
    FxFile file;
    file.kind = kind;
    file.formatVersion = FxFile::kVersion;
    file.pluginId = effect.uniqueID;
    file.pluginVersion = effect.version;
    // count depends on the kind: parameters for a program, programs for a bank.
    if (kind == FxKind::Program) {
        file.count = effect.numParams;
        file.programName = plugin.text(effGetProgramName);
    } else {
        file.count = effect.numPrograms;
    }
    file.chunk = plugin.getChunk(kind == FxKind::Program);
    return file;
}

}  // namespace Host
