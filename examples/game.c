/* SPDX-License-Identifier: MIT */
/* game.c - a sprite that comes in from the left edge to the middle, then
 * moves with the arrow keys in the viewer's window; Escape ends the game. The sprite is a
 * ball whose corners are its transparent colour, put with fb_put_sprite at
 * signed positions, so it may stand partly off the picture. FB_INPUT_ALL_KEYS brings the viewer's
 * own keys (Escape, Q, S, 1 to 4, F) to the game too; the viewer's actions move to Ctrl+key.
 *
 * Without a window to take keys from (headless, or an older viewer) the
 * input call says ENOTSUP, and the sprite walks by itself for 5 seconds,
 * coming in from the left again when it leaves at the right. A line of
 * help at scale 2 stays in the top-left corner, drawn again over the ball.
 */
#include <framebuffer.h>

#include <errno.h>
#include <stdint.h>
#include <stdio.h>

#define SIZE 24
#define RATE 60
#define STEP 4
#define BACKGROUND 0 /* the opening palette's white */
#define FILL 1
#define RIM 2
#define CLEAR 3 /* the sprite's transparent colour */
#define HELP 4

static uint8_t ball[SIZE][SIZE];
static uint8_t blank[SIZE][SIZE]; /* the background, to take the ball away */

static void make_ball(void)
{
    for (int r = 0; r < SIZE; ++r)
        for (int c = 0; c < SIZE; ++c) {
            int dx = 2 * c + 1 - SIZE, dy = 2 * r + 1 - SIZE, d = dx * dx + dy * dy;
            ball[r][c] = d > SIZE * SIZE ? CLEAR : d > (SIZE - 6) * (SIZE - 6) ? RIM : FILL;
            blank[r][c] = BACKGROUND;
        }
}

static const char *help;

/* The help goes on last, so that the ball passes under it and taking the
 * ball away never leaves a hole in it. */
static void move_sprite(int from_x, int from_y, int to_x, int to_y)
{
    fb_frame_begin();
    fb_put_sprite(from_x, from_y, SIZE, SIZE, &blank[0][0], SIZE, FB_NO_KEY);
    fb_put_sprite(to_x, to_y, SIZE, SIZE, &ball[0][0], SIZE, CLEAR);
    fb_set_color(HELP);
    fb_text(8, 8, help);
    fb_frame_end();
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

    fb_set_palette(FILL, 0, 160, 0);
    fb_set_palette(RIM, 0, 80, 0);
    fb_set_palette(HELP, 0, 0, 0);
    fb_set_text_style(2, FB_TEXT_RIGHT);
    help = keys ? "Arrows move, Esc ends" : "Walking by itself";
    make_ball();
    int x = -SIZE, y = FB_HEIGHT / 2; /* just off the left edge */
    int arrived = 0;                  /* at the middle, where the keys take it */
    for (int frame = 0; keys || frame < 5 * RATE; ++frame) {
        FbEvent e;
        while (fb_poll_event(&e)) {
            if ((e.type == FB_EV_KEY_DOWN && e.key == FB_KEY_ESCAPE) || e.type == FB_EV_VIEWER_GONE)
                return (int)fb_close();
        }
        /* The keys held now, not how often they were pressed: the sprite
         * moves while an arrow is down, at the frame rate. Until it is in
         * the middle it comes in by itself. */
        arrived = arrived || x >= FB_WIDTH / 2;
        int coming_in = keys && !arrived;
        int dx = keys && !coming_in ? STEP * (fb_key_down(FB_KEY_RIGHT) - fb_key_down(FB_KEY_LEFT))
                                    : STEP; /* walking, it too starts off the left edge */
        int dy = keys ? (coming_in ? 0 : STEP * (fb_key_down(FB_KEY_DOWN) - fb_key_down(FB_KEY_UP)))
                      : STEP / 2;
        int nx = x + dx, ny = y + dy;
        if (keys && !coming_in && (nx < 0 || nx + SIZE > FB_WIDTH))
            nx = x;
        else if (!keys && nx >= FB_WIDTH) /* gone at the right: in again at the left */
            nx = -SIZE;
        if (ny < 0 || ny + SIZE > FB_HEIGHT)
            ny = keys ? y : (ny < 0 ? FB_HEIGHT - SIZE : 0);
        if (nx != x || ny != y) {
            move_sprite(x, y, nx, ny);
            x = nx;
            y = ny;
        }
        fb_frame_wait(RATE);
    }
    return (int)fb_close();
}
