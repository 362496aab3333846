/* SPDX-License-Identifier: MIT */
/* game.c - a sprite moved with the arrow keys in the viewer's window;
 * Escape ends the game. FB_INPUT_ALL_KEYS brings the viewer's own keys
 * (Escape, Q, S, 1 to 4, F) to the game too; the viewer's actions move
 * to Ctrl+key.
 *
 * Without a window to take keys from (headless, or an older viewer) the
 * input call says ENOTSUP, and the sprite walks by itself for 5 seconds.
 */
#include <framebuffer.h>

#include <errno.h>
#include <stdio.h>

#define SIZE 24
#define RATE 60
#define STEP 4

static void draw_sprite(int x, int y)
{
    fb_box((uint32_t)x, (uint32_t)y, (uint32_t)(x + SIZE - 1), (uint32_t)(y + SIZE - 1));
}

int main(void)
{
    unsigned int rc = fb_open(1);
    if (!fb_block()) {
        fprintf(stderr, "game: cannot open the picture (error %u)\n", rc);
        return 1;
    }
    int keys = fb_input_enable(FB_INPUT_ALL_KEYS) == 0;
    if (!keys)
        fprintf(stderr, "game: no keys from the viewer; the sprite walks by itself\n");

    fb_set_palette(1, 0, 160, 0);
    fb_set_color(1);
    fb_set_mode(FB_MODE_XOR); /* drawn twice, the sprite is gone again */
    int x = FB_WIDTH / 2, y = FB_HEIGHT / 2;
    draw_sprite(x, y);
    for (int frame = 0; keys || frame < 5 * RATE; ++frame) {
        FbEvent e;
        while (fb_poll_event(&e)) {
            if ((e.type == FB_EV_KEY_DOWN && e.key == FB_KEY_ESCAPE) || e.type == FB_EV_VIEWER_GONE)
                return (int)fb_close();
        }
        /* The keys held now, not how often they were pressed: the sprite
         * moves while an arrow is down, at the frame rate. */
        int dx = keys ? STEP * (fb_key_down(FB_KEY_RIGHT) - fb_key_down(FB_KEY_LEFT)) : STEP;
        int dy = keys ? STEP * (fb_key_down(FB_KEY_DOWN) - fb_key_down(FB_KEY_UP)) : STEP / 2;
        int nx = x + dx, ny = y + dy;
        if (nx < 0 || nx + SIZE > FB_WIDTH)
            nx = keys ? x : (nx < 0 ? FB_WIDTH - SIZE : 0);
        if (ny < 0 || ny + SIZE > FB_HEIGHT)
            ny = keys ? y : (ny < 0 ? FB_HEIGHT - SIZE : 0);
        if (nx != x || ny != y) {
            fb_frame_begin();
            draw_sprite(x, y);
            draw_sprite(nx, ny);
            fb_frame_end();
            x = nx;
            y = ny;
        }
        fb_frame_wait(RATE);
    }
    return (int)fb_close();
}
