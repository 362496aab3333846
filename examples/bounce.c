/* SPDX-License-Identifier: MIT */
/* bounce.c - a sprite bouncing round the picture, drawn in XOR mode so
 * that drawing it a second time rubs it out. Each step is one whole frame:
 * between fb_frame_begin and fb_frame_end the viewer keeps showing the
 * last whole picture, so it never shows the sprite half moved. fb_frame_wait
 * keeps a steady 50 frames a second. Ends after 5 seconds.
 */
#include <framebuffer.h>

#include <stdio.h>

#define SIZE 40
#define RATE 50

static void draw_sprite(uint32_t x, uint32_t y)
{
    fb_box(x, y, x + SIZE - 1, y + SIZE - 1);
    fb_circle((int32_t)(x + SIZE / 2), (int32_t)(y + SIZE / 2), SIZE / 2 + 4);
}

int main(void)
{
    unsigned int rc = fb_open(1);
    if (!fb_block()) {
        fprintf(stderr, "bounce: cannot open the picture (error %u)\n", rc);
        return 1;
    }
    fb_set_palette(1, 255, 0, 0); /* 0 ^ 1 = 1 is red where the sprite lies */
    fb_set_color(1);
    fb_set_mode(FB_MODE_XOR);

    int x = 100, y = 60, dx = 7, dy = 5;
    draw_sprite((uint32_t)x, (uint32_t)y);
    for (int frame = 0; frame < 5 * RATE; ++frame) {
        fb_frame_begin();
        draw_sprite((uint32_t)x, (uint32_t)y); /* rub out the old one */
        if (x + dx < 0 || x + dx + SIZE > FB_WIDTH)
            dx = -dx;
        if (y + dy < 0 || y + dy + SIZE > FB_HEIGHT)
            dy = -dy;
        x += dx;
        y += dy;
        draw_sprite((uint32_t)x, (uint32_t)y);
        fb_frame_end();
        fb_frame_wait(RATE);
    }
    return (int)fb_close();
}
