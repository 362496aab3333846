/* SPDX-License-Identifier: MIT */
/* plot.c - y = tan(x) from -2 pi to 2 pi. The curve is drawn in signed
 * picture coordinates under FB_EDGES_CUT, with the plot area as the clip
 * rectangle: where it shoots off towards an asymptote it leaves the area
 * at its edge, and the axes round the area stay as they were drawn. Waits
 * for Enter. A title above, centred with fb_text_width, and a label on
 * each axis, the y one turned with FB_TEXT_UP. The area between the
 * curve and y = 0 is filled with fb_fill_polygon, one polygon a branch,
 * its rows as far off as the curve's: the fill is cut at the area too.
 *
 *     cc plot.c $(pkg-config --cflags --libs framebuffer) -lm -o plot
 */
#include <framebuffer.h>

#include <math.h>
#include <stdio.h>

enum { AXES = 1, ZERO, CURVE, LABELS, AREA };

/* The plot area in picture pixels, and the stretch of x and y it shows. */
enum { LEFT = 60, TOP = 40, RIGHT = 599, BOTTOM = 439 };
static const double kPi = 3.14159265358979323846;
static const double kYMax = 4.0;

static double x_at(int column)
{
    return -2 * kPi + 4 * kPi * (column - LEFT) / (RIGHT - LEFT);
}

/* The row of y, however far off the area: values beyond the 32-bit range
 * are held at its edge, which lies off the picture all the same. */
static int32_t row_of(double y)
{
    double row = (TOP + BOTTOM) / 2.0 - y * (BOTTOM - TOP) / (2 * kYMax);
    if (row > 2e9)
        return 2000000000;
    if (row < -2e9)
        return -2000000000;
    return (int32_t)floor(row + 0.5);
}

static void draw_axes(void)
{
    int k;
    fb_set_color(AXES);
    fb_rect(LEFT - 1, TOP - 1, RIGHT + 1, BOTTOM + 1);
    for (k = -4; k <= 4; ++k) { /* ticks at every half pi, below the area */
        uint32_t x = (uint32_t)(LEFT + (RIGHT - LEFT) * (k + 4) / 8);
        fb_line(x, BOTTOM + 2, x, BOTTOM + (k % 2 ? 5 : 9));
    }
    for (k = -4; k <= 4; ++k) { /* and at every whole y, left of it */
        uint32_t y = (uint32_t)row_of(k);
        fb_line(LEFT - 2, y, LEFT - (k ? 5 : 9), y);
    }
    fb_set_color(ZERO);
    fb_line(LEFT, (uint32_t)row_of(0), RIGHT, (uint32_t)row_of(0));
}

/* Whether the curve jumps across an asymptote between columns a and a + 1. */
static int asymptote_after(int column)
{
    double a = x_at(column), b = x_at(column + 1);
    return floor((a - kPi / 2) / kPi) != floor((b - kPi / 2) / kPi);
}

/* Each branch of the curve closed along y = 0 and filled. */
static void fill_under(void)
{
    static int32_t xy[2 * (RIGHT - LEFT + 3)];
    uint32_t n = 0;
    int column;
    fb_set_color(AREA);
    for (column = LEFT; column <= RIGHT; ++column) {
        if (n == 0) { /* a branch starts on the zero line */
            xy[n * 2] = column;
            xy[n * 2 + 1] = row_of(0);
            ++n;
        }
        xy[n * 2] = column;
        xy[n * 2 + 1] = row_of(tan(x_at(column)));
        ++n;
        if (column == RIGHT || asymptote_after(column)) {
            xy[n * 2] = column;
            xy[n * 2 + 1] = row_of(0);
            fb_fill_polygon(xy, n + 1);
            n = 0;
        }
    }
}

/* Left edge of s when its middle is to be at middle. */
static int32_t centred_at(int32_t middle, const char *s)
{
    return middle - (int32_t)fb_text_width(s) / 2;
}

static void draw_labels(void)
{
    static const char kTitle[] = "y = tan(x)";
    static const char kX[] = "x, from -2\xCF\x80 to 2\xCF\x80"; /* pi, U+03C0 */
    static const char kY[] = "y, from -4 to 4";
    fb_set_color(LABELS);
    fb_set_text_style(2, FB_TEXT_RIGHT);
    fb_text(centred_at(FB_WIDTH / 2, kTitle), 4, kTitle);
    fb_set_text_style(1, FB_TEXT_RIGHT);
    fb_text(centred_at((LEFT + RIGHT) / 2, kX), BOTTOM + 16, kX);
    /* Turned, the text runs up from y: its middle is width / 2 above. */
    fb_set_text_style(1, FB_TEXT_UP);
    fb_text(LEFT - 40, (TOP + BOTTOM) / 2 + (int32_t)fb_text_width(kY) / 2, kY);
    fb_set_text_style(1, FB_TEXT_RIGHT);
}

int main(void)
{
    int column;
    unsigned int rc = fb_open(1);
    if (!fb_block()) {
        fprintf(stderr, "plot: cannot open the picture (error %u)\n", rc);
        return 1;
    }
    fb_set_palette(AXES, 40, 40, 40);
    fb_set_palette(ZERO, 190, 190, 190);
    fb_set_palette(CURVE, 200, 30, 60);
    fb_set_palette(LABELS, 0, 0, 0);
    fb_set_palette(AREA, 250, 215, 222);
    fb_set_clip(LEFT, TOP, RIGHT, BOTTOM);
    fill_under();
    fb_set_clip(0, 0, 639, 479);
    draw_axes();
    draw_labels();

    fb_set_edges(FB_EDGES_CUT); /* the curve's rows are signed, far off or not */
    fb_set_clip(LEFT, TOP, RIGHT, BOTTOM);
    fb_set_color(CURVE);
    for (column = LEFT; column < RIGHT; ++column) {
        /* No segment across an asymptote: tan jumps from +inf to -inf there. */
        if (asymptote_after(column))
            continue;
        fb_line((uint32_t)column, (uint32_t)row_of(tan(x_at(column))), (uint32_t)(column + 1),
                (uint32_t)row_of(tan(x_at(column + 1))));
    }
    fb_set_clip(0, 0, 639, 479);
    fb_set_edges(FB_EDGES_CLAMP);

    puts("Press Enter to end.");
    getchar();
    return (int)fb_close();
}
