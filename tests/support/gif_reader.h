// SPDX-License-Identifier: MIT
// gif_reader.h - reading an animated GIF back in tests, through giflib, as
// the pictures a player shows one after another.
#ifndef TESTS_GIF_READER_H
#define TESTS_GIF_READER_H

#include "png_reader.h"

#include <filesystem>
#include <string>
#include <vector>

struct GifFrame {
    RgbImage picture;                        // the whole screen once this frame is drawn
    int delay = 0;                           // in hundredths of a second
    int x = 0, y = 0, width = 0, height = 0; // the part this frame draws
};

struct GifAnimation {
    std::string error; // "" when the file was read whole
    int width = 0, height = 0;
    bool loops = false; // the application block that repeats it
    std::vector<GifFrame> frames;
};

// Each frame drawn over the one before as its disposal says, with its own
// colour table or the global one.
GifAnimation read_gif(const std::filesystem::path &path);

#endif
