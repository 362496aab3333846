// SPDX-License-Identifier: MIT
// png_file.cpp - PNG output through libpng.
#include "png_file.h"

#include "partial_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{

// libpng reports errors by longjmp; nothing with a destructor may live
// between setjmp and the calls that can jump.
bool encode(FILE *file, const Argb (*shown)[FB_WIDTH], std::string *error)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        *error = std::strerror(ENOMEM);
        return false;
    }
    static png_byte row[FB_WIDTH * 3];
    errno = 0;
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // Most often a write that failed, and errno says why (a full disk).
        *error = errno ? std::strerror(errno) : "the PNG encoder failed";
        return false;
    }
    png_init_io(png, file);
    png_set_compression_level(png, 1); // pictures are flat colour: fast is small enough
    png_set_IHDR(png, info, FB_WIDTH, FB_HEIGHT, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < FB_HEIGHT; ++y) {
        for (int x = 0; x < FB_WIDTH; ++x) {
            Argb c = shown[y][x];
            row[3 * x] = static_cast<png_byte>(c >> 16);
            row[3 * x + 1] = static_cast<png_byte>(c >> 8);
            row[3 * x + 2] = static_cast<png_byte>(c);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool write_png(const std::string &path, const Argb (*shown)[FB_WIDTH], std::string *error)
{
    PartialFile f;
    if (!open_partial(path, "", &f, error))
        return false;
    std::string reason;
    bool ok = encode(f.file, shown, &reason);
    if (!close_partial(&f, ok, &reason)) {
        *error = "cannot write " + path + ": " + reason;
        return false;
    }
    return true;
}
