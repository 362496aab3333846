// SPDX-License-Identifier: MIT
// png_file.cpp - the picture as shown, through the shared PNG encoder.
#include "png_file.h"

#include "png_encoder.h"

#include <cstring>

namespace
{

// Hands out the row in place, so the third parameter goes unused. These are palette indices; their
// colours come from the image's palette.
const uint8_t *picture_row(const void *picture, uint32_t y, uint8_t *)
{
    return static_cast<const Picture *>(picture)->pixels[y];
}

} // namespace

// Works from pixels and palette alone, so picture.shown need not be up to date.
bool write_png(const std::string &path, const Picture &picture, bool durable, std::string *error)
{
    fb::PngColour palette[FB_PALETTE_SIZE];
    for (int i = 0; i < FB_PALETTE_SIZE; ++i)
        palette[i] = {picture.palette[i].red, picture.palette[i].green, picture.palette[i].blue};
    // The image only points to the local palette and the caller's picture, so both must outlive
    // the png_write_file call.
    fb::PngImage image = {.width = FB_WIDTH,
                          .height = FB_HEIGHT,
                          .palette = palette,
                          .row = picture_row,
                          .picture = &picture,
                          .durable = durable};
    if (uint32_t err = fb::png_write_file(path.c_str(), image)) {
        *error = "cannot write " + path + ": " + std::strerror(static_cast<int>(err));
        return false;
    }
    return true;
}
