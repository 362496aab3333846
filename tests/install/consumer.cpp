// SPDX-License-Identifier: MIT
// A C++ program of one's own, built against the installed library.
#include <framebuffer.h>

#include <cstdio>

int main()
{
    fb_open(0);
    FrameBlock *block = fb_block();
    if (!block)
        return 1;
    fb_set_color(3);
    fb_line(0, 0, 639, 479);
    bool ok = block->pixels[479][639] == 3;
    fb_close();
    std::puts(ok ? "drew" : "wrong");
    return ok ? 0 : 1;
}
