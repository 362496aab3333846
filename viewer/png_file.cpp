// SPDX-License-Identifier: MIT
// png_file.cpp - PNG output through libpng.
#include "png_file.h"

#include "os.h"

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
    // In the same folder, so that the rename cannot cross file systems;
    // named for this process, as several viewers may share one folder; and
    // short, so that a final name of the longest length still has room.
    const size_t slash = path.rfind('/');
    const std::string partial = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) +
                                ".Tevlar.Exe-" + std::to_string(os_process_id()) + ".part";
    FILE *file = std::fopen(partial.c_str(), "wbe");
    if (!file) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string reason;
    bool ok = encode(file, shown, &reason);
    if (std::fclose(file) != 0 && ok) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(partial.c_str(), path.c_str()) != 0) {
        reason = std::strerror(errno);
        ok = false;
    }
    if (!ok) {
        std::remove(partial.c_str());
        *error = "cannot write " + path + ": " + reason;
    }
    return ok;
}
