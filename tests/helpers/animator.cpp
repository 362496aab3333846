// SPDX-License-Identifier: MIT
// animator - a client for the animation tests: COUNT frames at 60 a second,
// each the whole picture in one colour, red and blue by turns, drawn in two
// halves with a slow part between them. With "frames" each is drawn between
// fb_frame_begin and fb_frame_end; with "plain" it is not, so a viewer that
// copies at the wrong moment shows a picture torn between two colours.
// With "sprite" each frame moves a 32 x 32 box over a still picture.
//   animator frames|plain|sprite COUNT
#include "framebuffer.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    bool frames = std::strcmp(argv[1], "frames") == 0;
    int count = std::atoi(argv[2]);
    fb_open(1);
    if (!fb_block())
        return 1;
    fb_set_palette(1, 255, 0, 0);
    fb_set_palette(2, 0, 0, 255);
    if (std::strcmp(argv[1], "sprite") == 0) {
        fb_set_color(2);
        fb_box(0, 0, FB_WIDTH - 1, FB_HEIGHT - 1);
        uint32_t x = 0, y = 0;
        for (int i = 0; i < count; ++i) {
            fb_frame_begin();
            fb_set_color(2);
            fb_box(x, y, x + 31, y + 31); // where it was
            x = uint32_t(i * 4) % (FB_WIDTH - 32);
            y = uint32_t(i * 3) % (FB_HEIGHT - 32);
            fb_set_color(1);
            fb_box(x, y, x + 31, y + 31);
            fb_frame_end();
            fb_frame_wait(60);
        }
        return static_cast<int>(fb_close());
    }
    for (int i = 0; i < count; ++i) {
        if (frames)
            fb_frame_begin();
        fb_set_color(1 + i % 2);
        fb_box(0, 0, FB_WIDTH - 1, FB_HEIGHT / 2 - 1);
        struct timespec slow = {0, 4'000'000};
        nanosleep(&slow, nullptr);
        fb_box(0, FB_HEIGHT / 2, FB_WIDTH - 1, FB_HEIGHT - 1);
        if (frames)
            fb_frame_end();
        fb_frame_wait(60);
    }
    return static_cast<int>(fb_close());
}
