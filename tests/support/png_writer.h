// SPDX-License-Identifier: MIT
// png_writer.h - writing PNG files from tests: palette indices, or RGB.
#ifndef TESTS_PNG_WRITER_H
#define TESTS_PNG_WRITER_H

#include <cstdint>
#include <filesystem>

// width x height 8-bit indices into palette_rgb (256 entries of red, green,
// blue); false when the file cannot be written.
bool write_indexed_png(const std::filesystem::path &path, const uint8_t *indices, int width,
                       int height, const uint8_t *palette_rgb);

// width x height pixels of red, green, blue.
bool write_rgb_png(const std::filesystem::path &path, const uint8_t *rgb, int width, int height);

#endif
