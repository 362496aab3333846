// SPDX-License-Identifier: MIT
// window_title.cpp - the window's title.
#include "window_title.h"

#include <cstdio>

std::string window_title(const TitleFields &fields)
{
    std::string title = fields.base;
    if (fields.closed)
        title += " (closed)";
    if (fields.held_open)
        title += " (frame held open)";
    // The order here is the order in the title. Skipping an empty field drops its separator too,
    // so a title with only a note reads "demo:0 - " and then the note.
    for (const std::string *field : {&fields.pixel, &fields.note, &fields.recording})
        if (!field->empty())
            title += " - " + *field;
    return title;
}

std::string pixel_text(const Picture &picture, PicturePoint at)
{
    // Negative coordinates stand for off the picture; any other position must lie within it, as it
    // indexes the pixels directly.
    if (at.x < 0 || at.y < 0)
        return "";
    // Rows come first, so y is the outer index.
    uint8_t index = picture.pixels[at.y][at.x];
    const PaletteEntry &c = picture.palette[index];
    char text[64];
    std::snprintf(text, sizeof text, "x=%d y=%d index=%d #%02X%02X%02X", at.x, at.y, index, c.red,
                  c.green, c.blue);
    return text;
}
