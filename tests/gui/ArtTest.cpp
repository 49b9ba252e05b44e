/*
 * Draws the editor's pictures in memory and checks their sizes, their frames and a few key pixels.
 * Strips hold their frames one below the other, so a frame is picked by its row range. The last
 * test sends two pictures through palette reduction, BMP encoding and decoding, and compares the
 * result with the original pixel by pixel.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "platform/toolkit/BmpFile.h"
#include "tools/art/Art.h"

namespace {

// The size comes from `a` alone; `b` supplies just its top left corner. Both areas must lie inside
// the image.
bool sameArea(const Image& img, const CRect& a, const CRect& b) {
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (img.at(a.left + x, a.top + y) != img.at(b.left + x, b.top + y)) return false;
        }
    }
    return true;
}

TEST(Art, PicturesHaveTheirSizes) {
    struct Case {
        Image image;
        int width, height;
    };
    // The knob strip's 1500 rows are 60 frames of 25, and a button's 38 rows are two frames of 19.
    // Buttons 0 and 11 are the first and last icons.
    const Case cases[] = {
        {Art::panel(), 627, 612},      {Art::wavetableBackground(), 616, 187},
        {Art::modBox(), 148, 149},     {Art::menuStrip(95), 95, 14},
        {Art::menuStrip(27), 27, 14},  {Art::knobStrip(), 25, 1500},
        {Art::help(), 514, 386},       {Art::toolButton(0), 19, 38},
        {Art::toolButton(11), 19, 38},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.image.width(), c.width);
        EXPECT_EQ(c.image.height(), c.height);
    }
}

TEST(Art, KnobFramesAllDifferAndButtonsHaveTwoFrames) {
    const Image strip = Art::knobStrip();
    // Compares neighbours only: f = 1 sets rows 0 to 24 against rows 25 to 49.
    for (int f = 1; f < Art::kKnobFrames; ++f) {
        EXPECT_FALSE(
            sameArea(strip, CRect(0, (f - 1) * 25, 25, f * 25), CRect(0, f * 25, 25, (f + 1) * 25)))
            << f;
    }
    std::set<std::vector<std::uint32_t>> icons;
    for (int i = 0; i < 12; ++i) {
        const Image b = Art::toolButton(i);
        EXPECT_FALSE(sameArea(b, CRect(0, 0, 19, 19), CRect(0, 19, 19, 38))) << i;
        // Just the upper frame goes into the set, which drops duplicates, so two buttons with the
        // same released picture would lower the count below 12.
        std::vector<std::uint32_t> released;
        for (int y = 0; y < 19; ++y) {
            for (int x = 0; x < 19; ++x) released.push_back(b.at(x, y).pixel());
        }
        icons.insert(released);
    }
    EXPECT_EQ(icons.size(), 12u);  // twelve different icons
}

TEST(Art, WavetableBackgroundIsPlainWhiteAndModBoxGraphIsWhite) {
    const Image w = Art::wavetableBackground();
    for (int y = 0; y < w.height(); y += 7) {
        for (int x = 0; x < w.width(); x += 7) ASSERT_EQ(w.at(x, y), kWhiteCColor);
    }
    const Image box = Art::modBox();
    // Columns 18 to 145 and rows 1 to 128 span 128 by 128 pixels. Two opposite corners must be
    // white, and the pixel just left of the square must not be.
    EXPECT_EQ(box.at(18, 1), kWhiteCColor);
    EXPECT_EQ(box.at(145, 128), kWhiteCColor);
    EXPECT_NE(box.at(17, 64), kWhiteCColor);
}

// The 256-colour pictures survive their reduction: few colours exactly, many nearly.
TEST(Art, PaletteReductionKeepsThePicture) {
    for (const Image& img : {Art::menuStrip(50), Art::panel()}) {
        const Indexed indexed = quantize(img);
        // A pixel of the 8-bit file is a one-byte index, which reaches no more than 256 entries.
        ASSERT_LE(indexed.palette.size(), 256u);
        const std::vector<unsigned char> file =
            encodeBmp8(img.width(), img.height(), indexed.palette, indexed.indices);
        Image back;
        ASSERT_TRUE(decodeBmp(file.data(), file.size(), back));
        // The largest difference of any pixel, summed over red, green and blue.
        long worst = 0;
        for (int y = 0; y < img.height(); ++y) {
            for (int x = 0; x < img.width(); ++x) {
                const CColor a = img.at(x, y);
                const CColor b = back.at(x, y);
                worst =
                    std::max<long>(worst, std::abs(a.red - b.red) + std::abs(a.green - b.green) +
                                              std::abs(a.blue - b.blue));
            }
        }
        // Width 50 identifies the menu strip, which must come back exactly. The panel may be off
        // by 48 in total, for example 16 per channel.
        EXPECT_LE(worst, img.width() == 50 ? 0 : 48);
    }
}

}  // namespace
