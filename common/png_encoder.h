// SPDX-License-Identifier: MIT
// png_encoder.h - the one PNG encoder of the library and the viewer: a
// picture of 8-bit samples, palette or RGB, written as a whole file.
#ifndef FB_COMMON_PNG_ENCODER_H
#define FB_COMMON_PNG_ENCODER_H

#include <cstddef>
#include <cstdint>

namespace fb
{

struct PngColour {
    uint8_t red, green, blue;
};

enum class PngKind {
    palette, // one byte a pixel, an index into `palette`
    rgb      // three bytes a pixel: red, green, blue
};

// Gives row y, row_bytes long: a pointer into the picture itself, or
// `scratch` (row_bytes long) filled with it.
typedef const uint8_t *(*PngRow)(const void *picture, uint32_t y, uint8_t *scratch);

struct PngImage {
    uint32_t width, height;
    PngKind kind;
    const PngColour *palette; // palette: its 256 colours
    PngRow row;
    const void *picture; // handed to row
    int compression;     // zlib's level 0 to 9; -1 for libpng's own choice
    bool filter_rows;    // libpng's adaptive row filters; off suits palette pictures
    bool durable;        // on the disk before it is named (see fb_plat_file_commit)
};

// The zlib level of every palette picture, the library's and the viewer's
// alike, so that the same picture gives the same bytes.
inline constexpr int kPalettePngCompression = -1;

// Writes image to path, whole or not at all (see fb_plat_file_begin): 0,
// or the errno value of what failed (ENOMEM when the encoder itself
// failed). libpng prints nothing.
uint32_t png_write_file(const char *path, const PngImage &image);

} // namespace fb

#endif
