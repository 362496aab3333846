// SPDX-License-Identifier: MIT
// png_file.cpp - the picture as shown, through the shared PNG encoder.
#include "png_file.h"

#include "png_encoder.h"

#include <cstring>

namespace
{

const uint8_t *rgb_row(const void *picture, uint32_t y, uint8_t *row)
{
    const Argb *shown = static_cast<const Argb(*)[FB_WIDTH]>(picture)[y];
    for (int x = 0; x < FB_WIDTH; ++x) {
        Argb c = shown[x];
        row[3 * x] = static_cast<uint8_t>(c >> 16);
        row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
        row[3 * x + 2] = static_cast<uint8_t>(c);
    }
    return row;
}

} // namespace

bool write_png(const std::string &path, const Argb (*shown)[FB_WIDTH], std::string *error)
{
    fb::PngImage image = {.width = FB_WIDTH,
                          .height = FB_HEIGHT,
                          .kind = fb::PngKind::rgb,
                          .palette = nullptr,
                          .row = rgb_row,
                          .picture = shown,
                          .compression = 1, // pictures are flat colour: fast is small enough
                          .filter_rows = true};
    if (uint32_t err = fb::png_write_file(path.c_str(), image)) {
        *error = "cannot write " + path + ": " + std::strerror(static_cast<int>(err));
        return false;
    }
    return true;
}
