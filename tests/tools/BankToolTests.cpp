// The vornalux-bank command line: compiling the factory folder, decompiling it back, counts,
// failures and usage errors with their exit statuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "FactoryTexts.h"
#include "tools/bank/BankFile.h"
#include "tools/bank/BankTool.h"
#include "tools/bank/ProgramText.h"

namespace fs = std::filesystem;

namespace {

// Drives the command line in process: run hands an argument list to runBankTool and returns its
// exit status with both captured streams, and the tests compare these with the files left on disk.
// The fixture gives each test a folder under the system's temporary directory, which copyFactory
// fills with numbered copies of the factory texts. The tests go from whole-bank and single-program
// round trips to refusals, where the status tells a failed job from a wrong command line. Refusals
// are also checked for their message and, when a bank is refused, for leaving no output file.
struct ToolRun {
    ToolStatus status;
    std::string out;
    std::string err;
};

// The views point into args, which is taken by value and so outlives the call to the tool.
ToolRun run(std::vector<std::string> args) {
    const std::vector<std::string_view> views(args.begin(), args.end());
    std::ostringstream out;
    std::ostringstream err;
    const ToolStatus status = runBankTool(views, out, err);
    return {status, out.str(), err.str()};
}

// Binary mode keeps line endings and bank bytes as they are on disk. A file that can't be opened
// reads as an empty string.
std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The temporary stream closes at the end of the statement, so the text is on disk before the tool
// is started on it.
void writeAll(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A fresh folder per test, removed afterwards.
class BankToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() / ("vornalux-bank-test-" + std::string(info->name()));
        // A run that was cut short may have left its folder behind; stale files would upset the
        // checks that an output doesn't exist.
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // The committed texts copied into a folder of their own, `count` of them.
    fs::path copyFactory(const std::string& name, std::size_t count) {
        fs::path folder = dir / name;
        fs::create_directories(folder);
        const auto texts = readFactoryTexts();
        for (std::size_t i = 0; i < count; ++i) {
            // Wraps round when more copies are asked for than there are texts: with 32 texts, copy
            // 32 takes text 0 again.
            const auto& source = texts[i % texts.size()];
            // The number in front keeps repeated texts apart, as copies 0 and 32 begin with 100
            // and 132, and keeps the names in copy order when sorted.
            writeAll(folder / (std::to_string(100 + i) + source.path.filename().string()),
                     source.text);
        }
        return folder;
    }

    fs::path dir;
};

}  // namespace

TEST_F(BankToolTest, CompilesTheFactoryFolderAndDecompilesItBack) {
    const fs::path bank = dir / "factory.fxb";
    const ToolRun compiled = run({"compile", "-o", bank.string(), VORNALUX_FACTORY_DIR});
    ASSERT_EQ(compiled.status, ToolStatus::Success) << compiled.err;
    const std::string bytes = readAll(bank);
    ASSERT_EQ(bytes.size(), kBankFileSize);
    // The bank's neighbour with the .part ending must not be left over after a successful compile.
    EXPECT_FALSE(fs::exists(bank.string() + ".part"));

    const fs::path out = dir / "texts";
    const ToolRun decompiled = run({"decompile", bank.string(), "-d", out.string()});
    ASSERT_EQ(decompiled.status, ToolStatus::Success) << decompiled.err;

    // Each decompiled file carries the committed file's name and its program.
    const auto texts = readFactoryTexts();
    ASSERT_EQ(texts.size(), static_cast<std::size_t>(kNumPrograms));
    for (const auto& [path, source] : texts) {
        SCOPED_TRACE(path.filename().string());
        const fs::path back = out / path.filename();
        ASSERT_TRUE(fs::exists(back));
        // The expected text is made from the parsed record, not taken from the committed file,
        // because comments and notes aren't part of a record and can't come back out of a bank.
        ProgramRecord program{};
        std::string error;
        ASSERT_TRUE(parseProgramText(source, program, error)) << error;
        EXPECT_EQ(readAll(back), formatProgramText(program));
    }

    // And the decompiled folder compiles to the same bytes.
    const fs::path again = dir / "again.fxb";
    ASSERT_EQ(run({"compile", "-o", again.string(), out.string()}).status, ToolStatus::Success);
    // Equal bytes also mean that the programs kept their order in the bank, not just their
    // contents.
    EXPECT_EQ(readAll(again), bytes);
}

TEST_F(BankToolTest, ProgramFileRoundTrip) {
    const auto texts = readFactoryTexts();
    ASSERT_FALSE(texts.empty());
    const fs::path fxp = dir / "one.fxp";
    const ToolRun compiled =
        run({"compile", "--program", "-o", fxp.string(), texts.front().path.string()});
    ASSERT_EQ(compiled.status, ToolStatus::Success) << compiled.err;
    EXPECT_EQ(fs::file_size(fxp), kProgramFileSize);

    // With no destination given, a single program is printed to the output stream. A bank in the
    // same position is a usage error, as UsageErrorsExitWithTwo checks.
    const ToolRun printed = run({"decompile", fxp.string()});
    ASSERT_EQ(printed.status, ToolStatus::Success) << printed.err;
    ProgramRecord program{};
    std::string error;
    ASSERT_TRUE(parseProgramText(texts.front().text, program, error)) << error;
    EXPECT_EQ(printed.out, formatProgramText(program));
}

TEST_F(BankToolTest, ABankNeedsExactlyThirtyTwoPrograms) {
    // One below and one above the limit, then a lone program. The bank path is the same in each
    // round, which works because no round may create it.
    for (const std::size_t count : {31u, 33u, 1u}) {
        SCOPED_TRACE(count);
        const fs::path folder = copyFactory("n" + std::to_string(count), count);
        const fs::path bank = dir / "bank.fxb";
        const ToolRun r = run({"compile", "-o", bank.string(), folder.string()});
        EXPECT_EQ(r.status, ToolStatus::Failure);
        EXPECT_EQ(r.err,
                  "vornalux-bank: a bank needs 32 programs, " + std::to_string(count) + " given\n");
        EXPECT_FALSE(fs::exists(bank));
    }
    // The same copying with the right count succeeds, so the refusals above come from the count
    // and not from the renamed files.
    const fs::path folder = copyFactory("exact", 32);
    EXPECT_EQ(run({"compile", "-o", (dir / "ok.fxb").string(), folder.string()}).status,
              ToolStatus::Success);
}

TEST_F(BankToolTest, AWrongTextFailsNamingFileAndLineAndWritesNothing) {
    const fs::path folder = copyFactory("bad", 32);
    // The order of a directory listing is unspecified, so any of the 32 copies may be the broken
    // one; the check below uses whichever path came first.
    const fs::path broken = fs::directory_iterator(folder)->path();
    writeAll(broken, "Name = \"Broken\"\n\nOsc1 Type = sawtooth\n");
    const fs::path bank = dir / "bank.fxb";
    const ToolRun r = run({"compile", "-o", bank.string(), folder.string()});
    EXPECT_EQ(r.status, ToolStatus::Failure);
    EXPECT_NE(r.err.find(broken.string() + ": line 3: unknown entry text \"sawtooth\""),
              std::string::npos)
        << r.err;
    EXPECT_FALSE(fs::exists(bank));

    const ToolRun checked = run({"check", broken.string()});
    EXPECT_EQ(checked.status, ToolStatus::Failure);
    // Checking the one text reports exactly what compiling the whole folder did.
    EXPECT_EQ(checked.err, r.err);
}

TEST_F(BankToolTest, FileFailuresExitWithOne) {
    writeAll(dir / "noise.bin", "not a bank at all");
    // In turn: a missing text, a missing bank, a file that is no bank, and an output whose folder
    // doesn't exist.
    const std::vector<std::vector<std::string>> cases = {
        {"check", (dir / "missing.vxp.txt").string()},
        {"decompile", (dir / "missing.fxb").string()},
        {"decompile", (dir / "noise.bin").string()},
        {"compile", "--program", "-o", (dir / "nowhere" / "x.fxp").string(),
         readFactoryTexts().front().path.string()},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[1]);
        const ToolRun r = run(args);
        EXPECT_EQ(r.status, ToolStatus::Failure);
        // Searching backwards from position 0 can only match at the start, so this tests for a
        // prefix.
        EXPECT_EQ(r.err.rfind("vornalux-bank: ", 0), 0u) << r.err;
        // The first line break must be the last character. Empty output would pass this line,
        // since size() - 1 wraps round to npos, but it fails the prefix check above.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    }
}

TEST_F(BankToolTest, UsageErrorsExitWithTwo) {
    const std::string text = readFactoryTexts().front().path.string();
    const std::string out = (dir / "out").string();
    const fs::path bank = dir / "factory.fxb";
    ASSERT_EQ(run({"compile", "-o", bank.string(), VORNALUX_FACTORY_DIR}).status,
              ToolStatus::Success);
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"compile", text},
        {"compile", "-o"},
        {"compile", "--bogus", "-o", out, text},
        {"compile", "-o", out},
        {"compile", "--program", "-o", out, text, text},
        {"compile", "-o", out, "-d", out, text},
        {"decompile"},
        {"decompile", text, text},
        {"decompile", bank.string()},
        {"decompile", bank.string(), "-o", out, "-d", out},
        {"check"},
        {"check", "-o", out, text},
    };
    for (const auto& args : cases) {
        // The first case has no arguments, so there is no args[0] to show.
        SCOPED_TRACE(args.empty() ? std::string("(none)") : args[0]);
        const ToolRun r = run(args);
        EXPECT_EQ(r.status, ToolStatus::Usage) << r.err;
        EXPECT_EQ(r.err.rfind("vornalux-bank: ", 0), 0u) << r.err;
    }
    const ToolRun help = run({"--help"});
    EXPECT_EQ(help.status, ToolStatus::Success);
    EXPECT_NE(help.out.find("usage: vornalux-bank"), std::string::npos);
}
