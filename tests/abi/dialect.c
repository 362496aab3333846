/* SPDX-License-Identifier: MIT */
/* Compiled in every C and C++ dialect that users still build in. */
#include <framebuffer.h>

int dialect_check(void);

int dialect_check(void)
{
    FrameBlock *block = fb_block();
    if (!block)
        return FB_FLAG_GONE;
    fb_set_color(FB_MODE_XOR);
    fb_circle(FB_WIDTH / 2, FB_HEIGHT / 2, 10);
    return block->pixels[FB_HEIGHT - 1][FB_WIDTH - 1] + (int)block->palette[0].blue;
}
