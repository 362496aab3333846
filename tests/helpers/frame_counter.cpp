// SPDX-License-Identifier: MIT
// frame_counter - a client that numbers its frames for a reader of the
// screen: frame 0, then after a line on standard input frames 1 to COUNT,
// each a whole frame with its number in two corners and a moving bar
// between them, paced by fb_frame_wait(RATE) ("display":
// FB_FRAME_DISPLAY). Prints the
// ticks fb_frame_wait said were missed, then waits for a line before it
// closes.
//   frame_counter RATE|display COUNT
#include "frame_number.h"
#include "framebuffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace
{

constexpr uint32_t kWhite = 1, kBlack = 2, kBar = 3;

void number_at(int x, int y, unsigned n)
{
    for (int k = 0; k < kNumberBits; ++k) {
        fb_set_color((n >> k) & 1 ? kWhite : kBlack);
        uint32_t left = uint32_t(x + k * kNumberCell), top = uint32_t(y);
        fb_box(left, top, left + kNumberCell - 1, top + kNumberCell - 1);
    }
}

// Frame i: its number in both corners, drawn at the frame's two ends.
void draw_frame(unsigned i)
{
    fb_frame_begin();
    number_at(kNumberTopX, kNumberTopY, i);
    fb_set_color(kBlack);
    fb_box(0, 200, 639, 239);
    fb_set_color(kBar);
    uint32_t at = (i * 8) % 600;
    fb_box(at, 200, at + 39, 239);
    struct timespec slow = {0, 1'000'000}; // a torn copy would show it
    nanosleep(&slow, nullptr);
    number_at(kNumberBottomX, kNumberBottomY, i);
    fb_frame_end();
}

void wait_for_line()
{
    char line[16];
    if (!std::fgets(line, sizeof line, stdin))
        std::exit(3);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    uint32_t rate =
        std::strcmp(argv[1], "display") == 0 ? FB_FRAME_DISPLAY : uint32_t(std::atoi(argv[1]));
    unsigned count = unsigned(std::atoi(argv[2]));
    uint32_t opened = fb_open(1);
    std::printf("open=%u\n", opened);
    std::fflush(stdout);
    if (!fb_block())
        return 1;
    fb_set_palette(kWhite, 255, 255, 255);
    fb_set_palette(kBlack, 0, 0, 0);
    fb_set_palette(kBar, 0, 128, 255);
    // Frame 0, which the reader does not count, before the line: a fresh
    // window's first paint of a changed picture sets up what the later ones
    // reuse, and may take longer than a frame. Paced as the others, so that
    // from frame 1 on each asks as they do; the ticks the line took are no
    // frame's.
    draw_frame(0);
    fb_frame_wait(rate);
    wait_for_line();
    fb_frame_wait(rate);
    unsigned long missed = 0;
    for (unsigned i = 1; i <= count; ++i) {
        draw_frame(i);
        missed += fb_frame_wait(rate);
    }
    std::printf("missed=%lu\n", missed);
    std::fflush(stdout);
    wait_for_line();
    return static_cast<int>(fb_close());
}
