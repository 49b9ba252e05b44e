// The layout check of module files, on images made in memory: a PE file with one section, and
// ELF images whose tables or segments leave the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "host/core/ModuleFile.h"

namespace {

class Bytes : public Host::ByteSource {
public:
    explicit Bytes(std::vector<std::uint8_t> b) : bytes(std::move(b)) {}
    std::uint64_t size() const override { return bytes.size(); }
    std::vector<std::uint8_t> read(std::uint64_t offset, std::size_t count) const override {
        if (offset >= bytes.size()) {
            return {};
        }
        const std::size_t n = std::min<std::size_t>(count, bytes.size() - offset);
        return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                bytes.begin() + static_cast<std::ptrdiff_t>(offset + n)};
    }

    std::vector<std::uint8_t> bytes;
};

void put(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t value, int width) {
    for (int i = 0; i < width; ++i) {
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// DOS header, PE header at 64, no optional header, one section of 100 bytes at 200: 300 bytes.
std::vector<std::uint8_t> peImage() {
    std::vector<std::uint8_t> b(300, 0);
    b[0] = 'M';
    b[1] = 'Z';
    put(b, 0x3C, 64, 4);
    std::memcpy(&b[64], "PE\0\0", 4);
    put(b, 64 + 6, 1, 2);   // one section
    put(b, 64 + 20, 0, 2);  // no optional header
    put(b, 88 + 16, 100, 4);
    put(b, 88 + 20, 200, 4);
    return b;
}

// A 64-bit little-endian ELF header, one program header at 64 (a segment of 200 bytes at 0) and
// two section headers at 120 (a null one and one of 56 bytes at 200): 376 bytes.
std::vector<std::uint8_t> elfImage() {
    std::vector<std::uint8_t> b(376, 0);
    std::memcpy(b.data(),
                "\x7f"
                "ELF",
                4);
    b[4] = 2;            // 64-bit
    b[5] = 1;            // little-endian
    put(b, 32, 64, 8);   // e_phoff
    put(b, 40, 248, 8);  // e_shoff
    put(b, 54, 56, 2);   // e_phentsize
    put(b, 56, 1, 2);    // e_phnum
    put(b, 58, 64, 2);   // e_shentsize
    put(b, 60, 2, 2);    // e_shnum
    put(b, 64 + 8, 0, 8);
    put(b, 64 + 32, 200, 8);   // p_filesz
    put(b, 312 + 4, 1, 4);     // SHT_PROGBITS
    put(b, 312 + 24, 200, 8);  // sh_offset
    put(b, 312 + 32, 48, 8);   // sh_size
    return b;
}

TEST(ModuleFile, LayoutsThatHoldTogetherPass) {
    EXPECT_EQ(Host::moduleLayoutProblem(Bytes(peImage())), std::nullopt);
    EXPECT_EQ(Host::moduleLayoutProblem(Bytes(elfImage())), std::nullopt);
}

TEST(ModuleFile, NamesWhatLiesPastTheEnd) {
    const auto cut = [](std::vector<std::uint8_t> b, std::size_t size) {
        b.resize(size);
        return b;
    };
    std::vector<std::uint8_t> bigSegment = elfImage();
    put(bigSegment, 64 + 32, 1u << 30, 8);
    std::vector<std::uint8_t> wrapping = elfImage();
    put(wrapping, 64 + 8, UINT64_MAX - 10, 8);         // offset + size wraps around
    std::vector<std::uint8_t> hugeTable = elfImage();  // 65535 entries of 65535 bytes
    put(hugeTable, 54, 0xFFFF, 2);
    put(hugeTable, 56, 0xFFFF, 2);
    std::vector<std::uint8_t> noSegments = elfImage();
    put(noSegments, 56, 0, 2);
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* message;
    } cases[] = {
        {"PE section", cut(peImage(), 250),
         "section 0 ends at byte 300, past the end of the file (250 bytes)"},
        {"PE section table", cut(peImage(), 100), "the section table ends at byte 128"},
        {"PE header", cut(peImage(), 70), "the PE header ends at byte 88"},
        {"ELF section table", cut(elfImage(), 375), "the section header table ends at byte 376"},
        {"ELF segment", bigSegment, "segment 0 ends at byte 1073741824"},
        {"ELF segment wrapping", wrapping, "segment 0 ends at byte 18446744073709551615"},
        {"ELF program headers", cut(elfImage(), 100), "the program header table ends at byte 120"},
        {"ELF header", cut(elfImage(), 40), "the ELF header is cut short"},
        {"no segments", noSegments, "no program headers"},
        {"huge table", hugeTable, "an impossibly large table"},
        {"text", {'n', 'o', 't', ' ', 'E', 'L', 'F'}, "neither an ELF nor a PE file"},
        {"empty", {}, "neither an ELF nor a PE file"},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> problem = Host::moduleLayoutProblem(Bytes(c.bytes));
        ASSERT_TRUE(problem.has_value()) << c.what;
        EXPECT_NE(problem->find(c.message), std::string::npos) << c.what << ": " << *problem;
    }
}

}  // namespace
