// SPDX-License-Identifier: MIT
// png_reader.h - reading PNG files back in tests: as RGB, or as stored.
#ifndef TESTS_PNG_READER_H
#define TESTS_PNG_READER_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
    bool operator==(const Rgb &o) const
    {
        return r == o.r && g == o.g && b == o.b;
    }
};

struct RgbImage {
    int width = 0, height = 0;
    std::vector<uint8_t> data; // width * height * 3
    Rgb at(int x, int y) const
    {
        const uint8_t *p = &data[(static_cast<size_t>(y) * width + x) * 3];
        return Rgb{p[0], p[1], p[2]};
    }
};

// An empty image (width 0) when the file cannot be read.
RgbImage read_png(const std::filesystem::path &path);

// A palette image as stored: its indices and its palette, unconverted.
struct IndexedImage {
    int width = 0, height = 0, bit_depth = 0, color_type = -1;
    std::vector<uint8_t> indices; // width * height, when 8-bit palette
    std::vector<Rgb> palette;
};

// color_type -1 when the file cannot be read.
IndexedImage read_indexed_png(const std::filesystem::path &path);

std::string describe(const Rgb &c);

#endif
