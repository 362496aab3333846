// SPDX-License-Identifier: MIT
// png_file.h - the picture as shown, written as a PNG file.
#ifndef VIEWER_PNG_FILE_H
#define VIEWER_PNG_FILE_H

#include "picture.h"

#include <string>

// Writes a 640 x 480 RGB PNG. The file appears whole or not at all (it is
// written under a temporary name and renamed). False, with *error set,
// when it cannot be written.
bool write_png(const std::string &path, const Argb (*shown)[FB_WIDTH], std::string *error);

#endif
