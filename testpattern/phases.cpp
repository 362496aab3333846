// SPDX-License-Identifier: MIT
// phases.cpp - the test pattern's three drawing phases.
#include "framebuffer.h"
#include "testpattern.h"

// The frames go on after the grid, so their one-pixel outlines cover the grid lines at row 0 and
// column 0.
void draw_grid_and_frames()
{
    fb_set_palette(1, 0, 0, 255);
    fb_set_palette(2, 255, 0, 255);
    fb_set_color(1);
    for (uint32_t y = 0; y < FB_HEIGHT; y += 5)
        fb_line(0, y, FB_WIDTH - 1, y);
    for (uint32_t x = 0; x < FB_WIDTH; x += 5)
        fb_line(x, 0, x, FB_HEIGHT - 1);
    fb_set_color(2);
    fb_rect(0, 0, 639, 479);
    fb_rect(2, 2, 637, 477);
    fb_set_color(1);
    fb_rect(1, 1, 638, 478);
    fb_set_color(2);
}

void draw_band_and_figures()
{
    // Row i takes colour i, so changing palette entry i later recolours that row without
    // redrawing.
    for (uint32_t i = 0; i < FB_PALETTE_SIZE; ++i) {
        fb_set_color(static_cast<int>(i));
        fb_line(0, i, FB_WIDTH - 1, i);
    }
    fb_set_color(1);
    fb_circle(200, 200, 100);
    fb_rect(80, 80, 400, 400);
    fb_set_color(127);
    // Drawn last, these 40 columns (600 to 639) cover the right end of the band.
    fb_box(600, 0, 639, 479);
}

void load_grey_ramp()
{
    // palette_count is read afresh before every pass.
    for (uint32_t i = 0;; ++i) {
        // Fetched again on each pass, so a null block ends the loop before palette_count is read.
        FrameBlock *block = fb_block();
        if (!block || i >= block->palette_count)
            break;
        int grey = static_cast<int>(i & 0xFF);
        fb_set_palette(i, grey, grey, grey);
    }
}
