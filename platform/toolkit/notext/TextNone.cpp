#include "platform/toolkit/TextRenderer.h"

// A build without a text system: widths are estimated and nothing is drawn.
void renderText(Image&, const CRect&, const CRect&, std::string_view, const TextStyle&) {}

int measureText(std::string_view text, CFont font, int) {
    return static_cast<int>(text.size()) * fontDescription(font).pixelHeight / 2;
}

bool textRenderingAvailable() { return false; }
