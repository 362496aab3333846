// SPDX-License-Identifier: MIT
// run.cpp - the test pattern's run sequence.
#include "framebuffer.h"
#include "testpattern.h"

#include <cstdio>

void wait_for_input()
{
    std::getchar(); // end of input or an error: go on at once
}

uint32_t run_test_pattern()
{
    fb_open(1); // without a viewer the drawing still goes on
    draw_grid_and_frames();
    wait_for_input();
    draw_band_and_figures();
    wait_for_input();
    load_grey_ramp();
    return fb_close();
}
