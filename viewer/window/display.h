// SPDX-License-Identifier: MIT
// display.h - opening the display the window goes on, and waiting on it.
#ifndef VIEWER_DISPLAY_H
#define VIEWER_DISPLAY_H

#include <string>

struct SDL_Window;

// Opens a display a person can see. Unless SDL_VIDEODRIVER names a driver,
// the off-screen and dummy drivers are refused: they would leave a viewer
// running that nobody can see or close. The libraries' own complaints are
// kept off standard error. On failure says which failure, with *message,
// one line for the user, and the display closed again.
enum class DisplayFailure {
    none,
    none_named,  // no display set, or no display system at all
    unreachable, // the display named (or the driver asked for) cannot be opened
};
DisplayFailure open_display(std::string *message);

// The descriptor of the window's display connection, readable when events
// come from it; -1 on a video driver that has none to wait on (SDL then
// waits itself).
int display_connection(SDL_Window *window);

#endif
