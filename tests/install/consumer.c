/* SPDX-License-Identifier: MIT */
/* A C program of one's own, built against the installed library. */
#include <framebuffer.h>

#include <stdio.h>

int main(void)
{
    fb_open(0); /* no viewer on PATH here: the picture exists all the same */
    FrameBlock *block = fb_block();
    if (!block)
        return 1;
    fb_set_color(9);
    fb_box(10, 10, 20, 20);
    int ok = block->pixels[15][15] == 9 && block->frame_flag == FB_FLAG_CHANGED;
    fb_circle(320, 240, 100);                /* needs libm, linked statically */
    ok = ok && fb_save_png("drew.png") == 0; /* and libpng */
    fb_close();
    puts(ok ? "drew" : "wrong");
    return ok ? 0 : 1;
}
