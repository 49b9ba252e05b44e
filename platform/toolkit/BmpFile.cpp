/*
 * Turns bitmap bytes into an Image and back. decodeBmp reads either header form into one set of
 * variables, checks palette and pixel sizes against the byte count, and then converts row by row.
 * The two encoders share headers for the layout and append palette, rows and padding in file
 * order. rowBytes gives the row length in both directions, so they agree on the padding.
 */
#include "platform/toolkit/BmpFile.h"

#include <cstring>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::uint32_t kCoreHeaderSize = 12;  // OS/2 form with 16-bit sizes
constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kCompressionRgb = 0;
constexpr std::uint32_t kCompressionBitfields = 3;
constexpr int kMaxSide = 16384;  // larger pictures are refused, not allocated

std::uint32_t read16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t read32(const unsigned char* p) {
    // The top byte is widened first: as an int, a value of 128 or more shifted by 24 would reach
    // the sign bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void put16(std::vector<unsigned char>& out, std::uint32_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
void put32(std::vector<unsigned char>& out, std::uint32_t v) {
    put16(out, v & 0xFFFFu);
    put16(out, v >> 16);
}

std::size_t rowBytes(int width, int bits) {
    // Rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4
    // words, so 16 bytes.
    return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bits) + 31) / 32) * 4;
}

// File header and info header of an uncompressed bitmap; pixels follow the palette.
std::vector<unsigned char> headers(int width, int height, int bits, std::size_t paletteSize) {
    const std::size_t pixelBytes = rowBytes(width, bits) * static_cast<std::size_t>(height);
    const std::size_t offset = kFileHeaderSize + kInfoHeaderSize + paletteSize * 4;
    std::vector<unsigned char> out;
    // Room for the caller's palette and pixels too, so that appending them does not reallocate.
    out.reserve(offset + pixelBytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, static_cast<std::uint32_t>(offset + pixelBytes));
    put32(out, 0);
    put32(out, static_cast<std::uint32_t>(offset));
    put32(out, kInfoHeaderSize);
    put32(out, static_cast<std::uint32_t>(width));
    put32(out, static_cast<std::uint32_t>(height));  // positive: rows bottom-up
    put16(out, 1);
    put16(out, static_cast<std::uint32_t>(bits));
    put32(out, kCompressionRgb);
    put32(out, static_cast<std::uint32_t>(pixelBytes));
    put32(out, 2835);  // 72 dots per inch
    put32(out, 2835);
    put32(out, static_cast<std::uint32_t>(paletteSize));
    put32(out, 0);
    return out;
}

}  // namespace

bool decodeBmp(const unsigned char* bytes, std::size_t size, Image& out) {
    // Cleared first and assigned only at the end, so each early return leaves an empty image.
    out = Image();
    if (bytes == nullptr) return false;
    // A file starts with "BM" and its own header; a Win32 resource starts at the info header.
    std::size_t info = 0;
    // Stays 0 for the bare form; the start is then worked out from header and palette further
    // down.
    std::size_t pixelOffset = 0;
    if (size >= kFileHeaderSize && bytes[0] == 'B' && bytes[1] == 'M') {
        info = kFileHeaderSize;
        pixelOffset = read32(bytes + 10);
    }
    if (size < info + 4) return false;
    const std::uint32_t headerSize = read32(bytes + info);
    if (headerSize != kCoreHeaderSize && headerSize < kInfoHeaderSize) return false;
    if (size < info + headerSize) return false;

    std::int64_t width = 0;
    // 64 bits wide so that negating the lowest 32-bit height cannot overflow.
    std::int64_t height = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = kCompressionRgb;
    std::uint32_t colours = 0;
    std::size_t entrySize = 4;
    if (headerSize == kCoreHeaderSize) {
        width = read16(bytes + info + 4);
        height = static_cast<std::int16_t>(read16(bytes + info + 6));
        bits = read16(bytes + info + 10);
        entrySize = 3;
    } else {
        width = static_cast<std::int32_t>(read32(bytes + info + 4));
        height = static_cast<std::int32_t>(read32(bytes + info + 8));
        bits = read16(bytes + info + 14);
        compression = read32(bytes + info + 16);
        colours = read32(bytes + info + 32);
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return false;
    const bool paletted = bits == 1 || bits == 4 || bits == 8;
    if (!paletted && bits != 24 && bits != 32) return false;
    if (compression != kCompressionRgb && !(compression == kCompressionBitfields && bits == 32)) {
        return false;
    }

    std::size_t paletteStart = info + headerSize;
    // Longer headers hold the masks themselves, already counted in headerSize.
    if (compression == kCompressionBitfields && headerSize == kInfoHeaderSize) {
        paletteStart += 12;  // three colour masks follow the short header
    }
    Palette palette;
    if (paletted) {
        const std::uint32_t most = 1u << bits;
        // A count of 0 stands for the full palette, and a larger one is cut to what a pixel can
        // address: 16 entries at 4 bits.
        if (colours == 0 || colours > most) colours = most;
        if (size < paletteStart + colours * entrySize) return false;
        for (std::uint32_t i = 0; i < colours; ++i) {
            const unsigned char* e = bytes + paletteStart + i * entrySize;
            palette.push_back(CColor{e[2], e[1], e[0]});
        }
    }
    if (pixelOffset == 0) {
        pixelOffset = paletteStart + palette.size() * entrySize;
    }
    const std::size_t stride = rowBytes(static_cast<int>(width), static_cast<int>(bits));
    // Dividing avoids a product that could overflow. With 40 bytes left and a stride of 16, two
    // whole rows fit, so a height of 3 is refused. The stride is at least 4, as width is positive
    // by now.
    if (pixelOffset > size || (size - pixelOffset) / stride < static_cast<std::size_t>(height)) {
        return false;
    }

    // Palette indices read as pixel words, black beyond the palette.
    std::uint32_t words[256];
    // All 256 entries are set, so any byte is a valid index even when the palette is short.
    for (std::size_t i = 0; i < 256; ++i) {
        words[i] = (i < palette.size() ? palette[i] : kBlackCColor).pixel();
    }
    Image image(static_cast<int>(width), static_cast<int>(height));
    for (int y = 0; y < image.height(); ++y) {
        // Image rows run top to bottom: in a bottom-up file of height 3, row 0 comes from stored
        // row 2.
        const int sourceRow = topDown ? y : image.height() - 1 - y;
        const unsigned char* src =
            bytes + pixelOffset + static_cast<std::size_t>(sourceRow) * stride;
        std::uint32_t* dst = image.row(y);
        if (bits == 8) {
            for (int x = 0; x < image.width(); ++x) {
                dst[x] = words[src[x]];
            }
        } else if (paletted) {
            for (int x = 0; x < image.width(); ++x) {
                // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 gives bit 12, so
                // byte 1 and shift 8 - 4 - 4 = 0, the low half; x = 2 gives shift 4, the high
                // half.
                const std::size_t bit = static_cast<std::size_t>(x) * bits;
                const unsigned byte = src[bit / 8];
                const unsigned shift = 8 - bits - (bit % 8);
                dst[x] = words[(byte >> shift) & ((1u << bits) - 1u)];
            }
        } else {
            for (int x = 0; x < image.width(); ++x) {
                // Stored as blue, green, red; at 32 bits the fourth byte is skipped.
                const unsigned char* p = src + static_cast<std::size_t>(x) * (bits / 8);
                dst[x] = CColor{p[2], p[1], p[0]}.pixel();
            }
        }
    }
    out = std::move(image);
    return true;
}

// indices must hold width * height entries, without row padding. The header announces 256 palette
// entries whatever the palette's length, so that many are written, black after the last given one,
// and the pixels start at 14 + 40 + 1024 = 1078.
std::vector<unsigned char> encodeBmp8(int width, int height, const Palette& palette,
                                      const std::vector<std::uint8_t>& indices) {
    constexpr std::size_t kEntries = 256;
    std::vector<unsigned char> out = headers(width, height, 8, kEntries);
    for (std::size_t i = 0; i < kEntries; ++i) {
        const CColor c = i < palette.size() ? palette[i] : kBlackCColor;
        out.push_back(c.blue);
        out.push_back(c.green);
        out.push_back(c.red);
        out.push_back(0);
    }
    const std::size_t stride = rowBytes(width, 8);
    // Last row first, to match the positive height in the header.
    for (int y = height - 1; y >= 0; --y) {
        const std::size_t start = static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
        for (int x = 0; x < width; ++x) out.push_back(indices[start + static_cast<std::size_t>(x)]);
        for (std::size_t pad = static_cast<std::size_t>(width); pad < stride; ++pad) {
            out.push_back(0);
        }
    }
    return out;
}

std::vector<unsigned char> encodeBmp24(const Image& image) {
    std::vector<unsigned char> out = headers(image.width(), image.height(), 24, 0);
    const std::size_t stride = rowBytes(image.width(), 24);
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = 0; x < image.width(); ++x) {
            const CColor c = image.at(x, y);
            out.push_back(c.blue);
            out.push_back(c.green);
            out.push_back(c.red);
        }
        // At a width of 5, 15 colour bytes and one zero make the stride of 16.
        for (std::size_t pad = static_cast<std::size_t>(image.width()) * 3; pad < stride; ++pad) {
            out.push_back(0);
        }
    }
    return out;
}
