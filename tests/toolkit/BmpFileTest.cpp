/*
 * Builds small pictures in memory, turns them into BMP bytes with encodeBmp24 or encodeBmp8, reads
 * those bytes back with decodeBmp and compares the pixels. Other tests pass decodeBmp bytes that
 * are written out by hand, stripped of the file header, cut short or patched at one header field.
 * Nothing goes through the disk, so a failure points at the encoder, the decoder or their shared
 * idea of the layout.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/toolkit/BmpFile.h"

namespace {

constexpr std::size_t kFileHeader = 14;

// Colour depends on position in each channel, so swapped rows, columns or channels show up in a
// comparison. The products stay below 256 for the sizes used here: at x = 4 red is 160, at y = 3
// green is 150.
Image pattern(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            img.set(x, y,
                    CColor{static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 50),
                           static_cast<std::uint8_t>((x + y) * 17)});
        }
    }
    return img;
}

// The sizes are compared first because the loops read b at a's coordinates. A failed ASSERT leaves
// only this helper; the calling test goes on.
void expectSame(const Image& a, const Image& b) {
    ASSERT_EQ(a.width(), b.width());
    ASSERT_EQ(a.height(), b.height());
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            ASSERT_EQ(a.at(x, y).pixel(), b.at(x, y).pixel()) << x << "," << y;
        }
    }
}

// Widths 1..5 cover every row padding of 8-bit and 24-bit rows.
TEST(BmpFile, TrueColourRoundTripsForEveryRowPadding) {
    // BMP rows are filled up to a multiple of four bytes. At 24 bits, widths 1 to 5 take 3, 6, 9,
    // 12 and 15 bytes and need 1, 2, 3, 0 and 1 bytes of padding.
    for (int w = 1; w <= 5; ++w) {
        const Image img = pattern(w, 3);
        const std::vector<unsigned char> file = encodeBmp24(img);
        Image back;
        ASSERT_TRUE(decodeBmp(file.data(), file.size(), back));
        expectSame(img, back);
    }
}

// Row 0 starts with index 0 and row 1 with index 2, and the two differ in every column, so a
// picture read upside down fails.
TEST(BmpFile, PaletteRoundTripsAndKeepsRowsTopToBottom) {
    const Palette palette = {CColor{255, 0, 0}, CColor{0, 255, 0}, CColor{0, 0, 255}};
    for (int w = 1; w <= 5; ++w) {
        std::vector<std::uint8_t> indices;
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < w; ++x) {
                indices.push_back(static_cast<std::uint8_t>((x + 2 * y) % 3));
            }
        }
        const std::vector<unsigned char> file = encodeBmp8(w, 2, palette, indices);
        Image back;
        ASSERT_TRUE(decodeBmp(file.data(), file.size(), back));
        ASSERT_EQ(back.width(), w);
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < w; ++x) {
                EXPECT_EQ(back.at(x, y), palette[static_cast<std::size_t>((x + 2 * y) % 3)]);
            }
        }
    }
}

// A Win32 BITMAP resource is the file without its 14-byte file header.
TEST(BmpFile, ReadsTheResourceFormWithoutFileHeader) {
    const Image img = pattern(3, 4);
    std::vector<unsigned char> file = encodeBmp24(img);
    // The offset of the pixels is stored in the file header, so without it the decoder must work
    // out their place from the info header and the palette.
    const std::vector<unsigned char> resource(file.begin() + kFileHeader, file.end());
    Image back;
    ASSERT_TRUE(decodeBmp(resource.data(), resource.size(), back));
    expectSame(img, back);

    std::vector<std::uint8_t> indices(12, 1);
    file = encodeBmp8(3, 4, {kBlackCColor, CColor{9, 8, 7}}, indices);
    const std::vector<unsigned char> paletted(file.begin() + kFileHeader, file.end());
    ASSERT_TRUE(decodeBmp(paletted.data(), paletted.size(), back));
    EXPECT_EQ(back.at(2, 3), (CColor{9, 8, 7}));
}

TEST(BmpFile, ReadsTopDownAndFourBitPictures) {
    // 2 x 2, 4 bits, top-down (negative height), palette of two colours.
    std::vector<unsigned char> b = {'B',  'M',  0,    0, 0, 0, 0,  0,  0,  0, 62,   0,
                                    0,    0,    40,   0, 0, 0, 2,  0,  0,  0, 0xFE, 0xFF,
                                    0xFF, 0xFF, 1,    0, 4, 0, 0,  0,  0,  0, 0,    0,
                                    0,    0,    0,    0, 0, 0, 0,  0,  0,  0, 2,    0,
                                    0,    0,    0,    0, 0, 0, 10, 20, 30, 0, 40,   50,
                                    60,   0,    0x01, 0, 0, 0,  // top row: colour 0 then 1
                                    0x10, 0,    0,    0};       // bottom row: colour 1 then 0
    // In a 4-bit row the high half of a byte is the left pixel, so 0x01 is colour 0 then 1.
    // Palette entries lie as blue, green, red: 10, 20, 30 reads back as CColor{30, 20, 10}.
    Image img;
    ASSERT_TRUE(decodeBmp(b.data(), b.size(), img));
    EXPECT_EQ(img.at(0, 0), (CColor{30, 20, 10}));
    EXPECT_EQ(img.at(1, 0), (CColor{60, 50, 40}));
    EXPECT_EQ(img.at(0, 1), (CColor{60, 50, 40}));
    EXPECT_EQ(img.at(1, 1), (CColor{30, 20, 10}));
}

TEST(BmpFile, RefusesShortAndUnknownData) {
    const std::vector<unsigned char> file = encodeBmp24(pattern(4, 4));
    Image img;
    // The cuts fall before any data, inside the file header, inside the info header and one byte
    // before the end. Rows of 4 pixels take 12 bytes without padding, so the last cut loses a real
    // pixel byte.
    for (std::size_t cut : {std::size_t{0}, std::size_t{10}, std::size_t{30}, file.size() - 1}) {
        EXPECT_FALSE(decodeBmp(file.data(), cut, img)) << cut;
        EXPECT_TRUE(img.empty());
    }
    std::vector<unsigned char> compressed = file;
    compressed[kFileHeader + 16] = 1;  // run-length coding is not read
    EXPECT_FALSE(decodeBmp(compressed.data(), compressed.size(), img));
    std::vector<unsigned char> huge = file;
    // The width is a little-endian field at bytes 4 to 7 of the info header, so this sets its top
    // byte and gives 0x7F000004. Three bytes per pixel of that width no longer fit in 32 bits.
    huge[kFileHeader + 7] = 0x7F;  // width near 2^31
    EXPECT_FALSE(decodeBmp(huge.data(), huge.size(), img));
    EXPECT_FALSE(decodeBmp(nullptr, 100, img));
}

}  // namespace
