/*
 * Copies the pixels into a buffer with cairo's row layout, then has cairo encode it and pass the
 * PNG bytes to writeToFile piece by piece. A failed write leaves its errno in PngOutput, because
 * cairo's status says only that writing failed. Errors are thrown after the surface and the file
 * are closed, and the system's reason goes before cairo's.
 */
#include "host/editor/PngFile.h"

#include <cairo.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/core/HostError.h"

namespace Host {

namespace {

// The file and the reason of its first failed write.
struct PngOutput {
    std::FILE* file;
    int error = 0;
};

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<PngOutput*>(closure);
    if (std::fwrite(data, 1, length, out->file) == length) {
        return CAIRO_STATUS_SUCCESS;
    }
    // Kept at once, as later calls may change errno.
    out->error = errno;
    return CAIRO_STATUS_WRITE_ERROR;
}

}  // namespace

void writePng(const std::string& path, const WindowPixels& pixels) {
    const std::size_t count =
        static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(pixels.height);
    // The size must match exactly, because the row copies below read width words for each of
    // height rows.
    if (pixels.width <= 0 || pixels.height <= 0 || pixels.rgb.size() != count) {
        throw HostError("cannot write " + path + ": no pixels to write");
    }
    // Cairo's RGB24 rows are native 32-bit words 0x00RRGGBB, padded to its stride.
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, pixels.width);
    // Cairo answers -1 for a width it cannot handle.
    if (stride <= 0) {
        throw HostError("cannot write " + path + ": the image is too wide");
    }
    const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * sizeof(std::uint32_t);
    std::vector<unsigned char> data(static_cast<std::size_t>(stride) *
                                    static_cast<std::size_t>(pixels.height));
    for (int y = 0; y < pixels.height; ++y) {
        std::memcpy(data.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(stride),
                    pixels.rgb.data() +
                        static_cast<std::size_t>(y) * static_cast<std::size_t>(pixels.width),
                    rowBytes);
    }
    // Opened only after the checks, since "wb" empties an existing file.
    PngOutput out{std::fopen(path.c_str(), "wb")};
    if (!out.file) {
        throw HostError("cannot write " + path + ": " + std::strerror(errno));
    }
    // The surface borrows data and does not copy it, so the vector must outlive the surface.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        data.data(), CAIRO_FORMAT_RGB24, pixels.width, pixels.height, stride);
    cairo_status_t status = cairo_surface_status(surface);
    if (status == CAIRO_STATUS_SUCCESS) {
        status = cairo_surface_write_to_png_stream(surface, writeToFile, &out);
    }
    cairo_surface_destroy(surface);
    // Closing flushes buffered bytes, so a full disk may show only here. An earlier write error is
    // kept, being the first cause.
    if (std::fclose(out.file) != 0 && out.error == 0) {
        out.error = errno;
    }
    if (out.error != 0) {
        throw HostError("cannot write " + path + ": " + std::strerror(out.error));
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        throw HostError("cannot write " + path + ": " + cairo_status_to_string(status));
    }
}

}  // namespace Host
