#include "tools/bank/BankTool.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tools/bank/BankFile.h"
#include "tools/bank/ProgramText.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTextSuffix = ".vxp.txt";

constexpr std::string_view kUsage =
    "usage: vornalux-bank <command> ...\n"
    "\n"
    "  compile -o BANK.fxb INPUT...           32 program texts into a bank file\n"
    "  compile --program -o PROGRAM.fxp TEXT  one program text into a program file\n"
    "  decompile FILE [-o TEXT | -d DIR]      a bank or program file (or a bare chunk) into\n"
    "                                         text: a program to TEXT or standard output,\n"
    "                                         a bank to DIR as NN-name.vxp.txt files\n"
    "  check INPUT...                         read program texts and report the first error\n"
    "\n"
    "An INPUT is a program text or a folder, whose *.vxp.txt files are taken in name order.\n"
    "Exit status: 0 success, 1 a file is wrong or cannot be written, 2 usage error.\n";

// One line of failure, told apart as a usage error or a file error.
struct Failure {
    ToolStatus status;
    std::string message;
};

struct Options {
    std::string command;
    std::vector<std::string> inputs;
    std::optional<std::string> output;
    std::optional<std::string> directory;
    bool program = false;
    bool help = false;
};

// The first argument is taken as the command without checking its name, which runBankTool does
// later; after it, options and inputs may be mixed. If -o or -d is repeated, the last value wins.
std::optional<Failure> parseOptions(std::span<const std::string_view> args, Options& options) {
    if (args.empty()) return Failure{ToolStatus::Usage, "no command given (try --help)"};
    options.command = std::string(args[0]);
    if (options.command == "--help" || options.command == "-h" || options.command == "help") {
        options.help = true;
        return std::nullopt;
    }
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string_view a = args[i];
        // Moves the loop's own index past the value it takes: in "compile -o a.fxb x", -o at index
        // 1 takes index 2 and the loop resumes at 3. Whatever follows is the value, even if it
        // starts with a dash.
        auto value = [&](std::optional<std::string>& into) -> std::optional<Failure> {
            if (i + 1 >= args.size()) {
                return Failure{ToolStatus::Usage, std::string(a) + " needs a value"};
            }
            into = std::string(args[++i]);
            return std::nullopt;
        };
        if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "-o" || a == "--output") {
            if (auto f = value(options.output)) return f;
        } else if (a == "-d" || a == "--directory") {
            if (auto f = value(options.directory)) return f;
        } else if (a == "--program") {
            options.program = true;
        } else if (a.size() > 1 && a.front() == '-') {
            return Failure{ToolStatus::Usage, "unknown option " + std::string(a)};
        } else {
            options.inputs.emplace_back(a);
        }
    }
    return std::nullopt;
}

// Binary mode hands the bytes over unchanged, which bank files need; program texts may therefore
// arrive with carriage returns, which parseProgramText removes.
std::optional<Failure> readFile(const fs::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return Failure{ToolStatus::Failure, path.string() + ": cannot be opened"};
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) return Failure{ToolStatus::Failure, path.string() + ": cannot be read"};
    return std::nullopt;
}

// Writes beside the target and renames, so that a failed run never leaves half a file.
std::optional<Failure> writeFile(const fs::path& path, std::string_view bytes) {
    // Same folder as the target, so the rename does not have to cross file systems: bank.fxb is
    // first written as bank.fxb.part.
    const fs::path temporary = path.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so a full disk may show only now; the test must come after
        // it. A file that could not be opened fails the same test, since the stream stays in its
        // failed state.
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return Failure{ToolStatus::Failure, path.string() + ": cannot be written"};
        }
    }
    std::error_code ec;
    // Replaces an existing target; until this succeeds, an older file of that name stays as it
    // was.
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return Failure{ToolStatus::Failure, path.string() + ": cannot be written"};
    }
    return std::nullopt;
}

bool endsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// The program texts named by the inputs: files as given, folders by their texts in name order.
std::optional<Failure> expandInputs(const std::vector<std::string>& inputs,
                                    std::vector<fs::path>& files) {
    if (inputs.empty()) return Failure{ToolStatus::Usage, "no program texts given"};
    for (const std::string& input : inputs) {
        std::error_code ec;
        // A path that does not exist counts as a file here, and readFile reports it later as one
        // that cannot be opened.
        if (!fs::is_directory(input, ec)) {
            files.emplace_back(input);
            continue;
        }
        std::vector<fs::path> found;
        // Subfolders are not entered. If the folder cannot be opened the loop runs zero times, and
        // ec tells that apart from an empty folder.
        for (const auto& entry : fs::directory_iterator(input, ec)) {
            if (entry.is_regular_file() &&
                endsWith(entry.path().filename().string(), kTextSuffix)) {
                found.push_back(entry.path());
            }
        }
        if (ec) return Failure{ToolStatus::Failure, input + ": cannot be listed"};
        // Directory order is unspecified, yet position decides a program's slot in the bank. The
        // sort compares text, so 10-a comes before 2-b, and it stays within one folder: the order
        // of the inputs themselves is kept.
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return std::nullopt;
}

std::optional<Failure> readPrograms(const std::vector<fs::path>& files,
                                    std::vector<ProgramRecord>& programs) {
    for (const fs::path& file : files) {
        std::string text;
        if (auto f = readFile(file, text)) return f;
        ProgramRecord program{};
        std::string error;
        if (!parseProgramText(text, program, error)) {
            return Failure{ToolStatus::Failure, file.string() + ": " + error};
        }
        programs.push_back(program);
    }
    return std::nullopt;
}

// Borrows the vector's memory, so the vector must outlive the view. In compile, the temporary from
// encodeProgramFile lasts until the end of the full expression, which includes the writeFile call.
std::string_view asText(const std::vector<unsigned char>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

std::optional<Failure> compile(const Options& options) {
    if (!options.output) return Failure{ToolStatus::Usage, "compile needs -o OUTPUT"};
    if (options.directory) return Failure{ToolStatus::Usage, "compile takes no -d"};
    std::vector<fs::path> files;
    if (auto f = expandInputs(options.inputs, files)) return f;
    // Counted after expansion, so a folder holding a single text is accepted too.
    if (options.program && files.size() != 1) {
        return Failure{ToolStatus::Usage, "compile --program takes exactly one program text"};
    }
    std::vector<ProgramRecord> programs;
    if (auto f = readPrograms(files, programs)) return f;
    if (options.program) return writeFile(*options.output, asText(encodeProgramFile(programs[0])));
    // The texts are parsed before they are counted, so a syntax error is reported ahead of a wrong
    // number. The count must be exact because the fixed-size span below has undefined behaviour
    // for any other length.
    if (programs.size() != kNumPrograms) {
        return Failure{ToolStatus::Failure,
                       "a bank needs 32 programs, " + std::to_string(programs.size()) + " given"};
    }
    const auto bank = encodeBankFile(std::span<const ProgramRecord, kNumPrograms>(programs));
    return writeFile(*options.output, asText(bank));
}

std::optional<Failure> check(const Options& options, std::ostream& out) {
    if (options.output || options.directory) {
        return Failure{ToolStatus::Usage, "check writes nothing and takes no -o or -d"};
    }
    std::vector<fs::path> files;
    if (auto f = expandInputs(options.inputs, files)) return f;
    std::vector<ProgramRecord> programs;
    if (auto f = readPrograms(files, programs)) return f;
    out << programs.size() << (programs.size() == 1 ? " program" : " programs") << " read\n";
    return std::nullopt;
}

// A file name from a program name: lower-case letters and digits joined by dashes.
std::string fileStem(const ProgramRecord& program) {
    std::string stem;
    // Set when characters were dropped after the stem began; the dash is added once another kept
    // character follows. "  Fat Bass #2!" becomes fat-bass-2: leading blanks, the run " #" and the
    // final mark leave no stray dashes.
    bool gap = false;
    for (std::size_t i = 0; i < kProgramNameSize && program.name[i] != '\0'; ++i) {
        const char c = program.name[i];
        const bool keep =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
        if (!keep) {
            gap = !stem.empty();
            continue;
        }
        if (gap) stem += '-';
        gap = false;
        stem += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return stem.empty() ? "program" : stem;
}

std::optional<Failure> decompile(const Options& options, std::ostream& out) {
    if (options.inputs.size() != 1) {
        return Failure{ToolStatus::Usage, "decompile takes exactly one file"};
    }
    if (options.output && options.directory) {
        return Failure{ToolStatus::Usage, "decompile takes -o or -d, not both"};
    }
    std::string bytes;
    if (auto f = readFile(options.inputs[0], bytes)) return f;
    ProgramFileContents contents;
    std::string error;
    const std::span<const unsigned char> data(reinterpret_cast<const unsigned char*>(bytes.data()),
                                              bytes.size());
    if (!decodeProgramFile(data, contents, error)) {
        return Failure{ToolStatus::Failure, options.inputs[0] + ": " + error};
    }
    if (!contents.isBank) {
        const std::string text = formatProgramText(contents.programs[0]);
        if (options.directory) {
            const fs::path dir(*options.directory);
            std::error_code ec;
            fs::create_directories(dir, ec);
            return writeFile(dir / (fileStem(contents.programs[0]) + std::string(kTextSuffix)),
                             text);
        }
        if (options.output) return writeFile(*options.output, text);
        out << text;
        return std::nullopt;
    }
    if (!options.directory) return Failure{ToolStatus::Usage, "a bank is written with -d DIR"};
    const fs::path dir(*options.directory);
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Tests the folder itself rather than the earlier error code, so one that already existed
    // passes.
    if (!fs::is_directory(dir, ec)) {
        return Failure{ToolStatus::Failure, dir.string() + ": cannot be created"};
    }
    for (std::size_t p = 0; p < contents.programs.size(); ++p) {
        char number[24];
        // Numbers start at 00 and keep programs of the same name in separate files; two digits
        // make name order equal bank order when the folder is compiled again.
        std::snprintf(number, sizeof number, "%02zu-", p);
        const fs::path file =
            dir / (number + fileStem(contents.programs[p]) + std::string(kTextSuffix));
        // A failure here leaves the files of earlier programs in place.
        if (auto f = writeFile(file, formatProgramText(contents.programs[p]))) return f;
    }
    return std::nullopt;
}

}  // namespace

ToolStatus runBankTool(std::span<const std::string_view> args, std::ostream& out,
                       std::ostream& err) {
    Options options;
    std::optional<Failure> failure = parseOptions(args, options);
    // Help wins over an unknown command, but not over an error that parseOptions found first.
    if (!failure && options.help) {
        out << kUsage;
        return ToolStatus::Success;
    }
    if (!failure) {
        if (options.command == "compile") {
            failure = compile(options);
        } else if (options.command == "decompile") {
            failure = decompile(options, out);
        } else if (options.command == "check") {
            failure = check(options, out);
        } else {
            failure =
                Failure{ToolStatus::Usage, "unknown command " + options.command + " (try --help)"};
        }
    }
    if (!failure) return ToolStatus::Success;
    err << "vornalux-bank: " << failure->message << "\n";
    return failure->status;
}
