// vornalux-embed: writes a C++ source holding files as byte arrays and the table that
// platform/resources/EmbeddedResources.h declares.
//
//   vornalux-embed OUTPUT.cpp TYPE ID FILE [TYPE ID FILE]...
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;
constexpr int kBytesPerLine = 24;

// One TYPE ID FILE triple, with the whole file held in memory. Its position in the vector becomes
// the number in the name of its generated array.
struct Entry {
    std::string type;
    int id;
    std::vector<unsigned char> bytes;
};

// The type is pasted unescaped into a string literal of the generated source, so a quote or a
// backslash here would break that source. The ranges are ASCII and do not depend on the locale.
bool validType(std::string_view type) {
    return !type.empty() && std::ranges::all_of(type, [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_';
    });
}

int fail(int status, const std::string& message) {
    std::cerr << "vornalux-embed: " << message << "\n";
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << "usage: vornalux-embed OUTPUT.cpp TYPE ID FILE [TYPE ID FILE]...\n";
        return kSuccess;
    }
    // The first argument is the output, so the rest must come in threes: four arguments give one
    // resource, three are refused. The output alone is accepted and writes a table without
    // resources.
    if (args.empty() || (args.size() - 1) % 3 != 0) {
        return fail(kUsageError, "usage: vornalux-embed OUTPUT.cpp TYPE ID FILE [TYPE ID FILE]...");
    }
    std::vector<Entry> entries;
    for (std::size_t i = 1; i < args.size(); i += 3) {
        Entry entry;
        entry.type = std::string(args[i]);
        if (!validType(entry.type)) {
            return fail(kUsageError, "resource type \"" + entry.type + "\" is not a plain name");
        }
        const std::string_view id = args[i + 1];
        // The parse stops at the first character that is not part of a number, so "12x" leaves end
        // before the x and is refused. Empty or overflowing text sets ec, and "-3" parses but
        // fails the sign test.
        const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), entry.id);
        if (ec != std::errc() || end != id.data() + id.size() || entry.id < 0) {
            return fail(kUsageError, "resource id \"" + std::string(id) + "\" is not a number");
        }
        std::ifstream in(std::string(args[i + 2]), std::ios::binary);
        if (!in) return fail(kFailure, std::string(args[i + 2]) + ": cannot be opened");
        entry.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        entries.push_back(std::move(entry));
    }

    std::string text = "// Written by vornalux-embed at build time.\n"
                       "#include \"platform/resources/EmbeddedResources.h\"\n\nnamespace {\n";
    for (std::size_t e = 0; e < entries.size(); ++e) {
        const auto& bytes = entries[e].bytes;
        // C++ has no arrays of length zero, so an empty file gets one element, which is zero. The
        // table row still gives its size as 0.
        text += "\nalignas(16) const unsigned char resource" + std::to_string(e) + "[" +
                std::to_string(bytes.empty() ? 1 : bytes.size()) + "] = {";
        for (std::size_t b = 0; b < bytes.size(); ++b) {
            text += (b % kBytesPerLine == 0) ? "\n    " : " ";
            text += std::to_string(bytes[b]) + ",";
        }
        text += "\n};\n";
    }
    text += "\n}  // namespace\n\nconst EmbeddedResource kEmbeddedResources[] = {\n";
    for (std::size_t e = 0; e < entries.size(); ++e) {
        text += "    {\"" + entries[e].type + "\", " + std::to_string(entries[e].id) +
                ", resource" + std::to_string(e) + ", " + std::to_string(entries[e].bytes.size()) +
                "},\n";
    }
    // An array without a stated length needs at least one initializer, hence this filler row. The
    // count written below stays 0.
    if (entries.empty()) text += "    {\"\", 0, nullptr, 0},\n";
    text +=
        "};\n\nconst std::size_t kNumEmbeddedResources = " + std::to_string(entries.size()) + ";\n";

    const std::string output(args[0]);
    // The text goes to a neighbouring file first and is renamed into place, so a failed write
    // leaves an existing output as it was.
    const std::string temporary = output + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // Closing flushes the buffer, so the test that follows also sees errors that show up only
        // then.
        out.close();
        if (!out) return fail(kFailure, output + ": cannot be written");
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::remove(temporary.c_str());
        return fail(kFailure, output + ": cannot be written");
    }
    return kSuccess;
}
