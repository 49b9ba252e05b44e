/*
 * Checks that the tables and contents named in an ELF or PE header lie inside the file.
 * checkModuleFile opens the path as a FileBytes source, and moduleLayoutProblem picks the format
 * by the leading bytes and hands over to elfProblem or peProblem. Both work from the outside in: a
 * header is read and bounded before its table, and the table before the ranges its entries give.
 * Problems travel back as optional text, and checkModuleFile alone turns them into an exception.
 */
#include "host/core/ModuleFile.h"

#include <algorithm>
#include <fstream>
#include <utility>

#include "host/core/HostError.h"
#include "host/io/FileIo.h"

namespace Host {

namespace {

constexpr std::size_t kMaxTableBytes = std::size_t{1} << 24;  // more is a damaged count

// Little- or big-endian fields of a header held in memory; a field past its end reads as 0.
class Fields {
public:
    Fields(std::vector<std::uint8_t> bytes, bool bigEndian)
        : data(std::move(bytes)), big(bigEndian) {}

    // Builds the value from its most significant byte down. The bytes 34 12 (hex) read
    // little-endian take 12 first, then 34, and give 0x1234. A width above 8 would shift the
    // leading bytes out.
    std::uint64_t get(std::size_t offset, std::size_t width) const {
        std::uint64_t value = 0;
        if (offset + width > data.size()) {
            return 0;
        }
        for (std::size_t i = 0; i < width; ++i) {
            const std::uint64_t byte = data[offset + (big ? i : width - 1 - i)];
            value = (value << 8) | byte;
        }
        return value;
    }
    std::size_t size() const { return data.size(); }

private:
    std::vector<std::uint8_t> data;
    bool big;
};

// "ends at byte N, past the end of the file (M bytes)" when [offset, offset + length) does not
// fit into the file; empty when it does.
std::string pastTheEnd(std::uint64_t offset, std::uint64_t length, std::uint64_t fileSize) {
    // Written as a subtraction because offset + length could wrap around for damaged 64-bit
    // fields; the first test keeps fileSize - offset from going below zero. An empty range exactly
    // at the end of the file fits.
    if (offset <= fileSize && length <= fileSize - offset) {
        return {};
    }
    // A sum that wraps is reported as the largest 64-bit number. For offset 900 and length 200 in
    // a file of 1000 bytes, the text says byte 1100.
    const std::uint64_t end = offset + length < offset ? UINT64_MAX : offset + length;
    return "ends at byte " + std::to_string(end) + ", past the end of the file (" +
           std::to_string(fileSize) + " bytes)";
}

// Turns "no complaint" into an empty optional, so that callers can test and return the result in
// one if statement.
std::optional<std::string> truncated(const std::string& what, const std::string& where) {
    if (where.empty()) {
        return std::nullopt;
    }
    return "it is truncated or damaged: " + what + " " + where;
}

// Expects the 16 identification bytes already read and matched. Byte 4 gives the class, which
// decides the field offsets and widths below, and byte 5 the byte order, where 2 means big-endian.
std::optional<std::string> elfProblem(const ByteSource& file,
                                      const std::vector<std::uint8_t>& ident) {
    const bool wide = ident[4] == 2;  // ELFCLASS64
    if ((ident[4] != 1 && !wide) || (ident[5] != 1 && ident[5] != 2)) {
        return "it is an ELF file of an unknown class or byte order";
    }
    const std::size_t headerSize = wide ? 64 : 52;
    const Fields header(file.read(0, headerSize), ident[5] == 2);
    // A short read has to stop here: Fields returns 0 past its end, so the checks below would take
    // missing fields for real zeros.
    if (header.size() < headerSize) {
        return "it is truncated: the ELF header is cut short";
    }
    const std::size_t word = wide ? 8 : 4;
    const std::uint64_t phoff = header.get(wide ? 32 : 28, word);
    const std::uint64_t shoff = header.get(wide ? 40 : 32, word);
    const std::uint64_t phentsize = header.get(wide ? 54 : 42, 2);
    const std::uint64_t phnum = header.get(wide ? 56 : 44, 2);
    const std::uint64_t shentsize = header.get(wide ? 58 : 46, 2);
    // A count of 0 with a table present means the real count is in the first entry; checking
    // that entry's place is enough here.
    const std::uint64_t shnum =
        header.get(wide ? 60 : 48, 2) == 0 && shoff != 0 ? 1 : header.get(wide ? 60 : 48, 2);
    const std::uint64_t size = file.size();
    const std::size_t phMin = wide ? 56 : 32;
    const std::size_t shMin = wide ? 64 : 40;

    if (phnum == 0) {
        return "it has no program headers, so nothing to load";
    }
    // Entries longer than the minimum are accepted, and the loops below step by the size the file
    // gives. Shorter ones would let the fields of one entry run into the next.
    if (phentsize < phMin || (shnum > 0 && shentsize < shMin)) {
        return "it is damaged: its ELF header gives table entries too short to be real";
    }
    // Both factors are 16-bit fields, so the products cannot overflow 64 bits. The cap comes
    // before the reads, so a damaged count cannot cause a huge allocation.
    if (phnum * phentsize > kMaxTableBytes || shnum * shentsize > kMaxTableBytes) {
        return "it is damaged: its ELF header gives an impossibly large table";
    }
    if (auto p =
            truncated("the program header table", pastTheEnd(phoff, phnum * phentsize, size))) {
        return p;
    }
    const Fields segments(file.read(phoff, static_cast<std::size_t>(phnum * phentsize)),
                          ident[5] == 2);
    for (std::uint64_t i = 0; i < phnum; ++i) {
        const std::size_t at = static_cast<std::size_t>(i * phentsize);
        const std::uint64_t offset = segments.get(at + (wide ? 8 : 4), word);
        // This is the size in the file, not in memory: a segment may be larger in memory, where
        // the rest is filled with zeros, and that is no damage.
        const std::uint64_t length = segments.get(at + (wide ? 32 : 16), word);
        if (auto p = truncated("segment " + std::to_string(i), pastTheEnd(offset, length, size))) {
            return p;
        }
    }
    if (shnum == 0) {
        return std::nullopt;
    }
    if (auto p =
            truncated("the section header table", pastTheEnd(shoff, shnum * shentsize, size))) {
        return p;
    }
    const Fields sections(file.read(shoff, static_cast<std::size_t>(shnum * shentsize)),
                          ident[5] == 2);
    for (std::uint64_t i = 0; i < shnum; ++i) {
        const std::size_t at = static_cast<std::size_t>(i * shentsize);
        const std::uint64_t type = sections.get(at + 4, 4);
        // A section without file bytes, such as .bss, may still state a size; checking it would
        // reject sound modules.
        if (type == 0 || type == 8) {  // SHT_NULL, SHT_NOBITS: no bytes in the file
            continue;
        }
        const std::uint64_t offset = sections.get(at + (wide ? 24 : 16), word);
        const std::uint64_t length = sections.get(at + (wide ? 32 : 20), word);
        if (auto p = truncated("section " + std::to_string(i), pastTheEnd(offset, length, size))) {
            return p;
        }
    }
    return std::nullopt;
}

std::optional<std::string> peProblem(const ByteSource& file) {
    const std::uint64_t size = file.size();
    const Fields dos(file.read(0, 64), false);
    if (dos.size() < 64) {
        return "it is truncated: the DOS header is cut short";
    }
    // The DOS header stores the position of the PE header at this offset. The 24 bytes checked
    // next are the 4-byte signature and the 20-byte COFF header.
    const std::uint64_t pe = dos.get(0x3C, 4);
    if (auto p = truncated("the PE header", pastTheEnd(pe, 24, size))) {
        return p;
    }
    const Fields coff(file.read(pe, 24), false);
    if (coff.get(0, 4) != 0x00004550) {  // "PE\0\0"
        return "it is an MZ file without a PE header";
    }
    const std::uint64_t count = coff.get(6, 2);
    // The section table follows the optional header, whose size is the field at 20. With the PE
    // header at 128 and an optional header of 240 bytes, the table starts at 392.
    const std::uint64_t table = pe + 24 + coff.get(20, 2);
    // No cap is needed as for ELF: a 16-bit count of 40-byte entries stays below 3 MB.
    if (auto p = truncated("the section table", pastTheEnd(table, count * 40, size))) {
        return p;
    }
    const Fields sections(file.read(table, static_cast<std::size_t>(count * 40)), false);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t length = sections.get(static_cast<std::size_t>(i * 40 + 16), 4);
        const std::uint64_t offset = sections.get(static_cast<std::size_t>(i * 40 + 20), 4);
        if (length == 0) {
            continue;  // uninitialised data only
        }
        if (auto p = truncated("section " + std::to_string(i), pastTheEnd(offset, length, size))) {
            return p;
        }
    }
    return std::nullopt;
}

class FileBytes : public ByteSource {
public:
    // If the file cannot be opened, the seek does nothing and tellg gives -1, so the length
    // becomes 0 and ok() reports false.
    explicit FileBytes(const std::string& path) : stream(pathFromArgument(path), std::ios::binary) {
        stream.seekg(0, std::ios::end);
        const std::streamoff end = stream.tellg();
        length = end > 0 ? static_cast<std::uint64_t>(end) : 0;
    }
    bool ok() const { return static_cast<bool>(stream); }
    std::uint64_t size() const override { return length; }
    // The count is cut to what the file holds: from offset 90 of 100 bytes, a request for 64
    // returns 10. The stream is mutable because reading moves its position, so one object must not
    // be read from two threads at once.
    std::vector<std::uint8_t> read(std::uint64_t offset, std::size_t count) const override {
        if (offset >= length) {
            return {};
        }
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(count, length - offset));
        std::vector<std::uint8_t> bytes(n);
        // A former short read leaves error flags set, and the stream would then refuse to read
        // again.
        stream.clear();
        stream.seekg(static_cast<std::streamoff>(offset));
        stream.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(n));
        // Keeps only the bytes that arrived, in case the file has shrunk since its length was
        // taken.
        bytes.resize(static_cast<std::size_t>(std::max<std::streamsize>(stream.gcount(), 0)));
        return bytes;
    }

private:
    mutable std::ifstream stream;
    std::uint64_t length = 0;
};

}  // namespace

std::optional<std::string> moduleLayoutProblem(const ByteSource& file) {
    const std::vector<std::uint8_t> ident = file.read(0, 16);
    // All 16 bytes are required, so that elfProblem can index them; a shorter file with the same
    // beginning is reported as neither format.
    if (ident.size() >= 16 && ident[0] == 0x7F && ident[1] == 'E' && ident[2] == 'L' &&
        ident[3] == 'F') {
        return elfProblem(file, ident);
    }
    if (ident.size() >= 2 && ident[0] == 'M' && ident[1] == 'Z') {
        return peProblem(file);
    }
    return "it is neither an ELF nor a PE file";
}

// Has to run before the module is mapped, as the Plugin constructor does.
void checkModuleFile(const std::string& path) {
    const FileBytes file(path);
    if (!file.ok()) {
        return;  // the loader reports what it cannot open
    }
    if (const auto problem = moduleLayoutProblem(file)) {
        throw HostError(path + " is not a loadable module: " + *problem);
    }
}

}  // namespace Host
