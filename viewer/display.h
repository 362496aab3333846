// SPDX-License-Identifier: MIT
// display.h - opening the display the window goes on.
#ifndef VIEWER_DISPLAY_H
#define VIEWER_DISPLAY_H

#include <string>

// Opens a display a person can see. Unless SDL_VIDEODRIVER names a driver,
// the off-screen and dummy drivers are refused: they would leave a viewer
// running that nobody can see or close. The libraries' own complaints are
// kept off standard error. On failure returns false with *message, one
// line for the user, and the display closed again.
bool open_display(std::string *message);

// Lets go of the display.
void close_display();

#endif
