// SPDX-License-Identifier: MIT
// png_file.h - the picture as shown, written as a PNG file.
#ifndef VIEWER_PNG_FILE_H
#define VIEWER_PNG_FILE_H

#include "picture.h"
#include "png_encoder.h"

#include <string>

// Writes the picture as an 8-bit palette PNG, byte for byte the file
// fb_save_png makes of the same picture. The file appears whole or not at
// all (it is written under a temporary name and renamed); `durable` puts it
// on the disk before it is named, for the files a program waits for. False,
// with *error set, when it cannot be written.
bool write_png(const std::string &path, const Picture &picture, bool durable, std::string *error);

// The same, durable, into the room `reserved` took for it (see
// fb::png_reserve), so that a full disk cannot lose it.
bool write_reserved_png(fb::PngReserved *reserved, const std::string &path, const Picture &picture,
                        std::string *error);

#endif
