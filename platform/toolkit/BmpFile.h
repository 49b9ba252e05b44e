// Windows bitmap files: reading the forms the module carries (a whole .bmp file, or the bare
// header-and-pixels form of a Win32 BITMAP resource) and writing 8-bit palette and 24-bit files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/toolkit/Image.h"

// Decodes 1-, 4-, 8-, 24- and 32-bit uncompressed bitmaps, bottom-up or top-down. False (and an
// empty image) for anything else or for bytes that end early.
bool decodeBmp(const unsigned char* bytes, std::size_t size, Image& out);

using Palette = std::vector<CColor>;  // at most 256 entries

// A whole file: 8 bits per pixel, one palette index per pixel (rows top to bottom).
std::vector<unsigned char> encodeBmp8(int width, int height, const Palette& palette,
                                      const std::vector<std::uint8_t>& indices);
// A whole file: 24 bits per pixel.
std::vector<unsigned char> encodeBmp24(const Image& image);
