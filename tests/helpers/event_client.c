/* SPDX-License-Identifier: MIT */
/* event_client - a client for the input tests: opens the picture, draws
 * index (x + 3y) mod 256 at each pixel (x, y), asks for
 * input (with FB_INPUT_ALL_KEYS given "all"), says "enable=N", then writes
 * one line per event until the viewer is gone or standard input ends:
 *   ev TYPE key=K mods=M button=B flags=F x=X y=Y
 * A line "state K" on standard input is answered with
 *   state down=D buttons=B x=X y=Y
 * for key K (a number) as fb_key_down and fb_mouse see it; a line
 * "save PATH" with "saved=N", fb_save_png's result.
 *   event_client [all] */
#include "framebuffer.h"

#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static void print_event(const FbEvent *e)
{
    printf("ev %u key=%lu mods=%u button=%u flags=%u x=%d y=%d\n", e->type, (unsigned long)e->key,
           e->mods, e->button, e->flags, e->x, e->y);
}

/* 0 once standard input has ended. */
static int answer_line(void)
{
    char line[512];
    if (!fgets(line, sizeof line, stdin))
        return 0;
    if (strncmp(line, "state ", 6) == 0) {
        int x, y;
        unsigned long key = strtoul(line + 6, NULL, 0);
        unsigned buttons = fb_mouse(&x, &y);
        printf("state down=%d buttons=%u x=%d y=%d\n", fb_key_down((uint32_t)key), buttons, x, y);
    } else if (strncmp(line, "save ", 5) == 0) {
        line[strcspn(line, "\n")] = '\0';
        printf("saved=%u\n", fb_save_png(line + 5));
    }
    return 1;
}

static void draw_pattern(void)
{
    static uint8_t pixels[FB_HEIGHT][FB_WIDTH];
    for (int y = 0; y < FB_HEIGHT; ++y)
        for (int x = 0; x < FB_WIDTH; ++x)
            pixels[y][x] = (uint8_t)(x + 3 * y);
    fb_put_pixels(0, 0, FB_WIDTH, FB_HEIGHT, &pixels[0][0], FB_WIDTH);
}

int main(int argc, char **argv)
{
    uint32_t flags = argc > 1 && strcmp(argv[1], "all") == 0 ? FB_INPUT_ALL_KEYS : 0;
    fb_open(1);
    draw_pattern();
    setvbuf(stdout, NULL, _IOLBF, 0);
    setvbuf(stdin, NULL, _IONBF, 0);
    printf("enable=%u\n", fb_input_enable(flags));
    for (;;) {
        struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {fb_event_fd(), POLLIN, 0}};
        if (poll(fds, fds[1].fd >= 0 ? 2 : 1, -1) < 0)
            break;
        if (fds[0].revents && !answer_line())
            break;
        FbEvent e;
        int gone = 0;
        while (!gone && fb_poll_event(&e)) {
            print_event(&e);
            gone = e.type == FB_EV_VIEWER_GONE;
        }
        if (gone)
            break;
    }
    return (int)fb_close();
}
