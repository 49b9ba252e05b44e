// The toolkit's fonts, chosen by number, and the horizontal alignment of text in a rectangle.
#pragma once

enum CFont : int {
    kSystemFont = 0,
    kNormalFontVeryBig = 1,
    kNormalFontBig = 2,
    kNormalFont = 3,
    kNormalFontSmall = 4,      // Arial, 11 pixels
    kNormalFontSmaller = 5,    // Arial, 10 pixels
    kNormalFontVerySmall = 6,  // Arial, 9 pixels
    kSymbolFont = 7,
    kNumFonts = 8,
};

enum CHoriTxtAlign : int { kLeftText = 0, kCenterText, kRightText };

// Face styles that may be combined with a font.
enum CTxtFace : int { kNormalFace = 0, kBoldFace = 1, kItalicFace = 2 };

struct FontDescription {
    const char* family;  // a sans-serif family of variable pitch
    int pixelHeight;     // character cell height in pixels
};

// Family and height of a font number; unknown numbers answer the system font.
FontDescription fontDescription(CFont font);
