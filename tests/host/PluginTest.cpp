#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ProbeModule.h"
#include "host/core/HostError.h"
#include "host/io/PatchFiles.h"
#include "host/core/Plugin.h"
#include "host/core/PluginInfo.h"

using namespace HostTest;
using Host::HostError;
using Host::Plugin;

namespace {

// The process id keeps test processes that run at the same time apart; within one process the same
// name gives the same path.
std::filesystem::path scratchFile(const std::string& name) {
    return std::filesystem::temp_directory_path() /
           ("vornalux-host-test-" + std::to_string(::getpid()) + "-" + name);
}

std::string writeScratch(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = scratchFile(name);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // a caller opens the path. The caller has to remove the file.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

std::string loadError(const std::string& path) {
    try {
        Plugin plugin(path);
    } catch (const HostError& error) {
        return error.what();
    }
    // None of the expected messages occurs in this text, so a module that loads by mistake fails
    // its case.
    return "(loaded)";
}

}  // namespace

struct LoadFailure {
    const char* what;
    std::string path;
    const char* message;
};

TEST(PluginLoad, RefusesWhatIsNotAWorkingPlugin) {
    const std::string text = writeScratch("text.so", {'n', 'o', 't', ' ', 'E', 'L', 'F'});
    const LoadFailure cases[] = {
        {"missing file", "/nonexistent/plugin.so",
         "cannot read plug-in /nonexistent/plugin.so: No such file"},
        {"directory", std::filesystem::temp_directory_path().string(), "it is a directory"},
        {"not a module", text, " is not a loadable module: "},
        {"no entry function", kProbeNoEntry, "exports neither VSTPluginMain nor main"},
        {"null effect", kProbeNull, "entry function returned no effect (null)"},
        {"bad magic", kProbeBadMagic, "bad magic 0x4E6F7065 (expected 'VstP')"},
    };
    for (const LoadFailure& c : cases) {
        const std::string message = loadError(c.path);
        EXPECT_NE(message.find(c.message), std::string::npos) << c.what << ": " << message;
    }
    // The text file has to exist until the loop is done; removed earlier, its case would get the
    // missing-file message.
    std::filesystem::remove(text);
}

// The system's loader maps a truncated module's segments past the end of the file and faults
// (a bus error) when it touches them: the host refuses the file before.
TEST(PluginLoad, RefusesATruncatedModuleBeforeLoadingIt) {
    std::ifstream in(kProbe, std::ios::binary);
    const std::vector<std::uint8_t> module{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    ASSERT_GT(module.size(), 8000u);
    for (std::size_t size : {std::size_t{64}, std::size_t{1000}, std::size_t{4000},
                             module.size() / 2, module.size() - 1}) {
        const std::string cut = writeScratch(
            "cut.so", {module.begin(), module.begin() + static_cast<std::ptrdiff_t>(size)});
        const std::string message = loadError(cut);
        EXPECT_NE(message.find(" is not a loadable module: it is truncated"), std::string::npos)
            << size << ": " << message;
        std::filesystem::remove(cut);
    }
}

TEST(PluginLoad, AnswersCallsBeforeTheEffectExistsAndRunsTheLifecycle) {
    {
        Plugin plugin(kProbe);
        EXPECT_EQ(probeLog(kProbe).hostVersion, 2400);  // asked with a null effect
        EXPECT_EQ(plugin.effect().uniqueID, fourCharCode('P', 'r', 'b', 'e'));
        plugin.resume();
    }
    const std::vector<std::int32_t> expected = {effOpen,        effMainsChanged, effStartProcess,
                                                effStopProcess, effMainsChanged, effClose};
    EXPECT_EQ(probeLog(kProbe).opcodes, expected);
}

TEST(PluginLoad, ReadsStringsLongerThanTheirConventionalSize) {
    Plugin plugin(kProbe);
    // The probe writes 32 bytes into each of these 8-byte fields.
    EXPECT_EQ(plugin.text(effGetParamName, 1), "probe parameter number 1");
    EXPECT_EQ(plugin.text(effGetParamLabel, 0), "units-of-probing");
}

TEST(PluginInfo, ReportsIdentityPinsParametersAndPrograms) {
    Plugin plugin(kProbe);
    plugin.setProgram(2);
    const Host::PluginInfo info = Host::PluginInfo::gather(plugin);
    EXPECT_EQ(info.effectName, "Probe");
    EXPECT_EQ(info.vendor, "Test Bench");
    EXPECT_EQ(info.product, "Probe Instrument");
    EXPECT_EQ(info.vendorVersion, 1234);
    EXPECT_EQ(Host::fourCharText(info.uniqueId), "Prbe");
    EXPECT_EQ(info.version, 7);
    EXPECT_EQ(info.category, kPlugCategSynth);
    EXPECT_EQ(Host::flagNames(info.flags),
              (std::vector<std::string>{"CanReplacing", "ProgramChunks", "IsSynth"}));
    ASSERT_EQ(info.outputs.size(), 2u);
    EXPECT_TRUE(info.outputs[1].given);
    EXPECT_EQ(info.outputs[1].label, "Probe 2");
    EXPECT_EQ(info.outputs[1].flags, kVstPinIsActive | kVstPinIsStereo);
    ASSERT_EQ(info.parameters.size(), 3u);
    EXPECT_EQ(info.parameters[2].name, "probe parameter number 2");
    EXPECT_FLOAT_EQ(info.parameters[2].value, 0.52f);  // program 2's own values
    EXPECT_TRUE(info.parameters[0].automatable);
    EXPECT_FALSE(info.parameters[1].automatable);
    // Names come from switching programs, and the current program is put back.
    EXPECT_FALSE(info.programNamesIndexed);
    EXPECT_EQ(info.programs, (std::vector<std::string>{"Probe program 0", "Probe program 1",
                                                       "Probe program 2", "Probe program 3"}));
    EXPECT_EQ(plugin.dispatch(effGetProgram), 2);
    const auto canDo = std::find_if(info.canDo.begin(), info.canDo.end(),
                                    [](const auto& c) { return c.text == "receiveVstEvents"; });
    ASSERT_NE(canDo, info.canDo.end());
    EXPECT_EQ(canDo->answer, 1);
}

TEST(PluginInfo, UsesIndexedProgramNamesWhenGiven) {
    Plugin plugin(kProbeIndexed);
    const Host::PluginInfo info = Host::PluginInfo::gather(plugin);
    EXPECT_TRUE(info.programNamesIndexed);
    // The last name carries the index 3, so the indexed query has run to the last program.
    EXPECT_EQ(info.programs.back(), "Indexed 3");
}

TEST(PluginInfo, FlagAndIdTextsShowUnknownBitsAndBytes) {
    // A bit without a name is shown as a hexadecimal number and not dropped.
    EXPECT_EQ(Host::flagNames(effFlagsHasEditor | 0x40000),
              (std::vector<std::string>{"HasEditor", "0x40000"}));
    // Bytes are taken from the top down: 0x41 is 'A', 0x00 and 0x0A are not printable and become
    // escapes, 0x7A is 'z'.
    EXPECT_EQ(Host::fourCharText(0x41000A7A), "A\\x00\\x0Az");
    EXPECT_EQ(Host::categoryName(kPlugCategGenerator), "Generator");
}

TEST(PluginChunks, GivesEachChunkATerminatingZeroAndRestoresState) {
    std::vector<std::uint8_t> chunk;
    {
        Plugin plugin(kProbe);
        plugin.setProgram(3);
        chunk = plugin.getChunk(true);
    }
    Plugin fresh(kProbe);
    fresh.setChunk(chunk, true, 1, fresh.effect().uniqueID, 7, 3);
    EXPECT_TRUE(probeLog(kProbe).chunkTerminated);
    EXPECT_EQ(probeLog(kProbe).lastChunk, std::string(chunk.begin(), chunk.end()));
    EXPECT_FLOAT_EQ(fresh.parameter(1), 0.28f);  // program 3's value, now in program 0
    const auto& ops = probeLog(kProbe).opcodes;
    const auto set = std::find(ops.begin(), ops.end(), effSetChunk);
    ASSERT_NE(set, ops.end());
    EXPECT_EQ(*(set - 1), effBeginLoadProgram);
}

TEST(PatchFiles, RefusesFilesOfAnotherPluginOrKindAndPluginsWithoutChunks) {
    std::string bank, program, unreadable;
    {
        Plugin plugin(kProbe);
        bank = writeScratch("bank.fxb", Host::capturePatch(plugin, Host::FxKind::Bank).serialize());
        Host::FxFile other = Host::capturePatch(plugin, Host::FxKind::Program);
        other.pluginId = fourCharCode('a', 'm', 's', 'y');
        program = writeScratch("other.fxp", other.serialize());
        Host::FxFile refused = Host::capturePatch(plugin, Host::FxKind::Program);
        const std::string text = "not a probe chunk";
        refused.chunk.assign(text.begin(), text.end());
        unreadable = writeScratch("refused.fxp", refused.serialize());
    }
    const std::string garbage = writeScratch("garbage.fxp", {'C', 'c', 'n', 'K', 0, 0});
    struct Case {
        const char* plugin;
        std::string file;
        Host::FxKind kind;
        std::string message;
    } cases[] = {
        {kProbe, program, Host::FxKind::Program,
         program + " belongs to the plug-in 'amsy' (1634562937), not to 'Prbe' (1349673573)"},
        {kProbe, bank, Host::FxKind::Program,
         bank + " is a bank file (FBCh), expected a program file (FPCh)"},
        {kProbe, garbage, Host::FxKind::Program, "bad patch file " + garbage + ": file is 6 bytes"},
        {kProbe, "/nonexistent.fxb", Host::FxKind::Bank, "cannot read patch file /nonexistent.fxb"},
        {kProbeNoChunks, bank, Host::FxKind::Bank,
         "the plug-in does not load its state from chunks (no effFlagsProgramChunks)"},
        // The probe answers 0 to a chunk it cannot read and 1 to its own state.
        {kProbe, unreadable, Host::FxKind::Program,
         "the plug-in refused the program from " + unreadable},
    };
    for (const Case& c : cases) {
        Plugin plugin(c.plugin);
        try {
            Host::loadPatchFile(plugin, c.file, c.kind);
            ADD_FAILURE() << c.message << ": loaded";
        } catch (const HostError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
    Plugin noChunks(kProbeNoChunks);
    EXPECT_THROW(noChunks.getChunk(false), HostError);
    for (const std::string& f : {bank, program, garbage, unreadable}) std::filesystem::remove(f);
}
