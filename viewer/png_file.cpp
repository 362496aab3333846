// png_file.cpp - PNG output through libpng.
#include "png_file.h"

#include <png.h>
#include <unistd.h>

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
        *error = "out of memory";
        return false;
    }
    static png_byte row[FB_WIDTH * 3];
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        *error = "the PNG encoder failed";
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
    // Named for this process: several viewers may share one folder.
    const std::string partial = path + "." + std::to_string(getpid()) + ".part";
    FILE *file = std::fopen(partial.c_str(), "wb");
    if (!file) {
        *error = "cannot write " + partial + ": " + std::strerror(errno);
        return false;
    }
    bool ok = encode(file, shown, error);
    if (std::fclose(file) != 0 && ok) {
        *error = "cannot write " + partial + ": " + std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(partial.c_str(), path.c_str()) != 0) {
        *error = "cannot rename " + partial + ": " + std::strerror(errno);
        ok = false;
    }
    if (!ok)
        std::remove(partial.c_str());
    return ok;
}
