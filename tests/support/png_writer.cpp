// SPDX-License-Identifier: MIT
// png_writer.cpp - PNG output through libpng's simplified interface.
#include "png_writer.h"

#include <png.h>

#include <cstring>

namespace
{

// Writes 8-bit pixels to a PNG file in one call; the two public functions differ only in the
// format they pass and in whether a colour table goes with it. A given table must hold 256
// entries, 768 bytes, however few the pixels use.
bool write_png(const std::filesystem::path &path, png_uint_32 format, const uint8_t *pixels,
               int width, int height, const uint8_t *colormap)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    image.colormap_entries = colormap ? 256 : 0;
    // The first 0 asks for no conversion to 8 bits, the second says that rows are packed without
    // padding.
    bool ok = png_image_write_to_file(&image, path.c_str(), 0, pixels, 0, colormap) != 0;
    png_image_free(&image);
    return ok;
}

} // namespace

bool write_indexed_png(const std::filesystem::path &path, const uint8_t *indices, int width,
                       int height, const uint8_t *palette_rgb)
{
    return write_png(path, PNG_FORMAT_RGB_COLORMAP, indices, width, height, palette_rgb);
}

bool write_rgb_png(const std::filesystem::path &path, const uint8_t *rgb, int width, int height)
{
    return write_png(path, PNG_FORMAT_RGB, rgb, width, height, nullptr);
}
