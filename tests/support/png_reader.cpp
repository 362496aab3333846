// SPDX-License-Identifier: MIT
// png_reader.cpp - PNG input through libpng's simplified interface.
#include "png_reader.h"

#include <png.h>

#include <cstdio>
#include <cstring>

// Reads a PNG in two ways. read_png lets libpng's simplified interface turn the file into 8-bit
// RGB, while read_indexed_png goes through the row-by-row interface so that indices and palette
// come back as stored. Both report failure through an empty result and not an exception.
RgbImage read_png(const std::filesystem::path &path)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    RgbImage out;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return out;
    image.format = PNG_FORMAT_RGB;
    // The size follows from the format, so the format must be set first: 4 x 2 pixels of RGB take
    // 24 bytes.
    std::vector<uint8_t> data(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, data.data(), 0, nullptr)) {
        png_image_free(&image);
        return out;
    }
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.data = std::move(data);
    return out;
}

namespace
{

// libpng's errors return here by longjmp: nothing to clean up but its own.
bool read_indexed(FILE *file, IndexedImage *out)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The test of info comes first, because png_jmpbuf needs a valid png; the destroy call accepts
    // null pointers.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_init_io(png, file);
    png_read_info(png, info);
    out->width = static_cast<int>(png_get_image_width(png, info));
    out->height = static_cast<int>(png_get_image_height(png, info));
    out->bit_depth = png_get_bit_depth(png, info);
    out->color_type = png_get_color_type(png, info);
    png_colorp colours = nullptr;
    int count = 0;
    if (png_get_PLTE(png, info, &colours, &count))
        for (int i = 0; i < count; ++i)
            out->palette.push_back(Rgb{colours[i].red, colours[i].green, colours[i].blue});
    // Only at 8 bits does each index fill one byte. For other images indices stays empty, though
    // size, type and any palette are still reported.
    if (out->color_type == PNG_COLOR_TYPE_PALETTE && out->bit_depth == 8) {
        out->indices.resize(static_cast<size_t>(out->width) * out->height);
        for (int y = 0; y < out->height; ++y)
            png_read_row(png, &out->indices[static_cast<size_t>(y) * out->width], nullptr);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

} // namespace

IndexedImage read_indexed_png(const std::filesystem::path &path)
{
    IndexedImage out;
    FILE *file = std::fopen(path.c_str(), "rb");
    if (!file)
        return out;
    // An error midway may leave some fields filled, so all are reset and color_type is -1 again.
    if (!read_indexed(file, &out))
        out = IndexedImage{};
    std::fclose(file);
    return out;
}

std::string describe(const Rgb &c)
{
    char text[32];
    std::snprintf(text, sizeof text, "(%d, %d, %d)", c.r, c.g, c.b);
    return text;
}
