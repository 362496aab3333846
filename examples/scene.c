/* SPDX-License-Identifier: MIT */
/* scene.c - a first program: open the picture, give a few palette entries
 * colours of your own, draw with them, give it a title, and wait for Enter.
 *
 *     cc scene.c $(pkg-config --cflags --libs framebuffer) -o scene
 */
#include <framebuffer.h>

#include <stdio.h>

/* Palette entries this program uses; 0 (white) and 255 (black) are there
 * from the start. */
enum { SKY = 1, GRASS, SUN, WALL, ROOF, WINDOW };

int main(void)
{
    /* fb_open returns the search's error when no viewer was found, yet the
     * picture is open and drawable: fb_block() tells the two apart. */
    unsigned int rc = fb_open(1);
    if (!fb_block()) {
        fprintf(stderr, "scene: cannot open the picture (error %u)\n", rc);
        return 1;
    }
    if (rc != 0)
        fprintf(stderr, "scene: no viewer (error %u); drawing all the same\n", rc);

    fb_set_palette(SKY, 135, 206, 235);
    fb_set_palette(GRASS, 34, 139, 34);
    fb_set_palette(SUN, 255, 215, 0);
    fb_set_palette(WALL, 205, 133, 63);
    fb_set_palette(ROOF, 178, 34, 34);
    fb_set_palette(WINDOW, 255, 255, 224);

    fb_set_color(SKY);
    fb_box(0, 0, 639, 339); /* filled boxes include both corners */
    fb_set_color(GRASS);
    fb_box(0, 340, 639, 479);

    fb_set_color(SUN); /* a filled sun, row by row; its rim a circle */
    for (int dy = -40; dy <= 40; ++dy) {
        int half = 40;
        while (half * half + dy * dy > 40 * 40)
            --half;
        fb_line((uint32_t)(540 - half), (uint32_t)(90 + dy), (uint32_t)(540 + half),
                (uint32_t)(90 + dy));
    }
    fb_circle(540, 90, 40);

    fb_set_color(WALL);
    fb_box(200, 220, 400, 380);
    fb_set_color(ROOF); /* the roof: lines from the eaves to the ridge */
    for (uint32_t x = 190; x <= 410; ++x)
        fb_line(x, 220, 300, 150);
    fb_set_color(WINDOW);
    fb_box(230, 250, 280, 300);
    fb_box(320, 250, 370, 300);
    fb_set_color(255); /* black outlines over them */
    fb_rect(230, 250, 280, 300);
    fb_rect(320, 250, 370, 300);
    fb_rect(200, 220, 400, 380);

    /* A title across the top, twice the font's size, centred by its width. */
    const char *title = "A house in the sun";
    fb_set_text_style(2, FB_TEXT_RIGHT);
    fb_text((FB_WIDTH - (int32_t)fb_text_width(title)) / 2, 16, title);

    printf("Press Enter to end.\n");
    getchar(); /* or end of input */
    return (int)fb_close();
}
