// SPDX-License-Identifier: MIT
// background_start.h - showing a new window minimised, without the focus.
#ifndef VIEWER_BACKGROUND_START_H
#define VIEWER_BACKGROUND_START_H

struct SDL_Window;

// Shows a window created hidden as minimised (iconic) and leaves the
// keyboard focus where it is.
void show_in_background(SDL_Window *window);

#endif
