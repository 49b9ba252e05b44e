// vornalux-lv2-ttl: writes the LV2 bundle's Turtle files from the parameter table and the
// compiled factory bank.
// Usage: vornalux-lv2-ttl -o BUNDLE_DIR --bank factory.fxb [--texts DIR] [--no-ui]
//                         [--version MINOR MICRO]
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/bank/BankFile.h"
#include "tools/bank/ProgramText.h"
#include "tools/lv2/Ttl.h"

namespace fs = std::filesystem;

namespace {

// Replaces the content of out. An empty file counts as a success and gives an empty string.
bool readFile(const fs::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), {});
    return static_cast<bool>(in) || in.eof();
}

bool writeFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

int fail(const std::string& message) {
    std::cerr << "vornalux-lv2-ttl: " << message << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path outDir, bankPath, textsDir;
    Lv2Ttl::Bundle bundle;
    // An option takes its value by advancing i, so the value is not read as an option itself. An
    // option whose value is missing falls through to the usage message and status 2, while later
    // failures return 1.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "-o" && hasValue) {
            outDir = argv[++i];
        } else if (a == "--bank" && hasValue) {
            bankPath = argv[++i];
        } else if (a == "--texts" && hasValue) {
            textsDir = argv[++i];
        } else if (a == "--no-ui") {
            bundle.withUi = false;
        } else if (a == "--version" && i + 2 < argc) {
            bundle.minorVersion = std::atoi(argv[++i]);
            bundle.microVersion = std::atoi(argv[++i]);
        } else {
            std::cerr << "usage: vornalux-lv2-ttl -o BUNDLE_DIR --bank factory.fxb [--texts DIR] "
                         "[--no-ui] [--version MINOR MICRO]\n";
            return 2;
        }
    }
    if (outDir.empty() || bankPath.empty()) return fail("-o and --bank are needed");

    std::string bank;
    if (!readFile(bankPath, bank)) return fail("cannot read " + bankPath.string());
    // This points into the storage of bank, and chunks below does too, so bank must not be changed
    // or moved until the presets are built.
    const auto* bytes = reinterpret_cast<const unsigned char*>(bank.data());
    ProgramFileContents contents;
    std::string error;
    // The decoded contents serve only for this check; the presets are copied from the raw bytes.
    // The exact size matters because the chunk offsets below are computed without further bounds
    // tests.
    if (!decodeProgramFile(std::span(bytes, bank.size()), contents, error) || !contents.isBank ||
        bank.size() != kBankFileSize) {
        return fail(bankPath.string() + ": not a bank file" + (error.empty() ? "" : ": " + error));
    }

    std::vector<fs::path> texts;
    if (!textsDir.empty()) {
        for (const auto& entry : fs::directory_iterator(textsDir)) {
            const std::string name = entry.path().filename().string();
            // The suffix is eight characters long, so a file named just ".vxp.txt" is skipped: its
            // slug would be empty.
            if (name.size() > 8 && name.ends_with(".vxp.txt")) texts.push_back(entry.path());
        }
        // Directory order is unspecified. Texts are paired with programs by position alone, so
        // their names must sort in bank order: "10-x" comes before "2-x", while "02-x" comes
        // before "10-x".
        std::sort(texts.begin(), texts.end());
    }

    // Each preset's state is the program's chunk exactly as the bank holds it.
    const unsigned char* chunks = bytes + kBankFileHeaderSize + sizeof(std::int32_t);
    for (int i = 0; i < kNumPrograms; ++i) {
        Lv2Ttl::Preset preset;
        std::memcpy(&preset.program, chunks + static_cast<std::size_t>(i) * kProgramChunkSize,
                    kProgramChunkSize);
        // Programs beyond the last text get a numbered slug and no comment or category, as all do
        // without --texts. Texts beyond the last program are ignored.
        if (static_cast<std::size_t>(i) < texts.size()) {
            preset.slug = Lv2Ttl::slugOf(texts[static_cast<std::size_t>(i)].filename().string());
            std::string text;
            if (readFile(texts[static_cast<std::size_t>(i)], text)) {
                // The text's own description and category where it gives them, else its
                // leading comment.
                ProgramRecord parsed{};
                ProgramNotes notes;
                std::string error;
                // The parsed record is dropped, since only the notes are wanted. A text that fails
                // to parse does not stop the run: the preset keeps its slug and can still take its
                // comment from the leading lines.
                if (parseProgramText(text, parsed, notes, error)) {
                    preset.comment = notes.description;
                    preset.category = notes.category;
                }
                if (preset.comment.empty()) preset.comment = Lv2Ttl::commentOf(text);
            }
        } else {
            preset.slug = "program-" + std::to_string(i);
        }
        bundle.presets.push_back(std::move(preset));
    }

    std::error_code ec;
    // The result in ec is not examined: if the directory could not be made, opening the first file
    // in it fails and is reported below.
    fs::create_directories(outDir, ec);
    if (!writeFile(outDir / "manifest.ttl", Lv2Ttl::manifest(bundle)) ||
        !writeFile(outDir / "vornalux.ttl", Lv2Ttl::plugin(bundle)) ||
        !writeFile(outDir / "presets.ttl", Lv2Ttl::presets(bundle))) {
        return fail("cannot write into " + outDir.string());
    }
    return 0;
}
