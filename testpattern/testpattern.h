// SPDX-License-Identifier: MIT
// testpattern.h - the test-pattern program's run sequence and phases.
#ifndef TESTPATTERN_H
#define TESTPATTERN_H

#include <cstdint>

// Opens the picture, draws the three phases with a wait for a character on
// standard input between them, closes; returns fb_close's result.
uint32_t run_test_pattern();

// Takes one character from standard input; end of input or an error ends
// the wait at once.
void wait_for_input();

// A blue grid on white inside magenta, blue and magenta frames.
void draw_grid_and_frames();

// A band of all 256 colours over rows 0 to 255, a blue circle and square
// over it, a mid-grey bar at the right edge.
void draw_band_and_figures();

// Turns every valid palette entry i into the grey (i, i, i).
void load_grey_ramp();

#endif
