/* SPDX-License-Identifier: MIT */
/* palette_cycle.c - a colour wheel that turns without drawing a pixel: the
 * picture is drawn once, each angle in its own palette index, and then only
 * the palette changes. Ends after 4 seconds.
 */
#include <framebuffer.h>

#include <math.h>
#include <stdio.h>

#define RATE 30
#define PI 3.14159265358979

/* A hue, 0 to 1, as red, green and blue. */
static void hue_to_rgb(double h, int *r, int *g, int *b)
{
    double c[3];
    for (int i = 0; i < 3; ++i) {
        double t = fmod(h + 1.0 - i / 3.0, 1.0) * 6.0;
        c[i] = t < 1 ? t : t < 3 ? 1 : t < 4 ? 4 - t : 0;
    }
    *r = (int)(c[0] * 255);
    *g = (int)(c[1] * 255);
    *b = (int)(c[2] * 255);
}

int main(void)
{
    unsigned int rc = fb_open(1);
    if (!fb_block()) {
        fprintf(stderr, "palette_cycle: cannot open the picture (error %u)\n", rc);
        return 1;
    }
    /* Index 1 to 254 by angle round the centre; 0 and 255 stay white and
     * black. One fb_put_pixels call per row. */
    static uint8_t row[FB_WIDTH];
    for (int y = 0; y < FB_HEIGHT; ++y) {
        for (int x = 0; x < FB_WIDTH; ++x) {
            double a = atan2(y - FB_HEIGHT / 2, x - FB_WIDTH / 2) / (2 * PI) + 0.5;
            row[x] = (uint8_t)(1 + (int)(a * 253.999));
        }
        fb_put_pixels(0, (uint32_t)y, FB_WIDTH, 1, row, sizeof row);
    }
    fb_set_color(255);
    fb_circle(FB_WIDTH / 2, FB_HEIGHT / 2, 200);

    for (int step = 0; step < 4 * RATE; ++step) {
        for (int i = 1; i <= 254; ++i) {
            int r, g, b;
            hue_to_rgb((i - 1) / 254.0 + step / (double)RATE / 4, &r, &g, &b);
            fb_set_palette((uint32_t)i, r, g, b);
        }
        fb_frame_wait(RATE);
    }
    return (int)fb_close();
}
