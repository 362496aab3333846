// SPDX-License-Identifier: MIT
// png_save.cpp - the picture as an 8-bit palette PNG file.
#include "platform.h"
#include "surface.h"

#include <png.h>

#include <cerrno>
#include <climits>
#include <csetjmp>

namespace
{

struct PngOutput {
    int fd;
    uint32_t error; // errno value of a failed write
};

// libpng reports failures by calling these; nothing is printed.
[[noreturn]] void on_png_error(png_structp png, png_const_charp)
{
    longjmp(png_jmpbuf(png), 1);
}

void on_png_warning(png_structp, png_const_charp)
{
}

void on_png_write(png_structp png, png_bytep data, size_t size)
{
    auto *out = static_cast<PngOutput *>(png_get_io_ptr(png));
    if (uint32_t err = fb_plat_file_write(out->fd, data, size)) {
        out->error = err;
        png_error(png, "write failed");
    }
}

void on_png_flush(png_structp)
{
}

// Writes the block's pixels as indices into its 256-entry palette. Plain
// data only from here on: libpng's errors return by longjmp.
uint32_t write_palette_png(FrameBlock *block, PngOutput *out)
{
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, on_png_error, on_png_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return ENOMEM;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return out->error ? out->error : ENOMEM;
    }
    png_set_write_fn(png, out, on_png_write, on_png_flush);
    png_set_IHDR(png, info, FB_WIDTH, FB_HEIGHT, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color palette[FB_PALETTE_SIZE];
    for (int i = 0; i < FB_PALETTE_SIZE; ++i)
        palette[i] =
            png_color{block->palette[i].red, block->palette[i].green, block->palette[i].blue};
    png_set_PLTE(png, info, palette, FB_PALETTE_SIZE);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE); // best for palette images
    png_write_info(png, info);
    for (int y = 0; y < FB_HEIGHT; ++y)
        png_write_row(png, block->pixels[y]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return 0;
}

} // namespace

extern "C" uint32_t fb_save_png(const char *path)
{
    FrameBlock *block = fb_block();
    if (!block)
        return EBADF;
    if (!path)
        return EINVAL;
    if (!*path)
        return ENOENT;
    char temp[PATH_MAX];
    PngOutput out = {-1, 0};
    if (uint32_t err = fb_plat_file_begin(path, &out.fd, temp, sizeof temp))
        return err;
    if (uint32_t err = write_palette_png(block, &out)) {
        fb_plat_file_discard(out.fd, temp);
        return err;
    }
    return fb_plat_file_commit(out.fd, temp, path);
}
