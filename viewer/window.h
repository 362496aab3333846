// SPDX-License-Identifier: MIT
// window.h - the viewer's window.
#ifndef VIEWER_WINDOW_H
#define VIEWER_WINDOW_H

#include "input_link.h"
#include "session.h"

#include <string>

// Shows the client's picture until the user closes the window (Escape, Q
// or the window's close button). Call open_display first. S saves the
// picture on screen as a PNG file in save_folder; 1 to 4 set the scale, F
// toggles full screen. Keys and the mouse go to the client through input
// once it asks for them. Returns the exit status.
int run_window(ViewerSession *s, InputLink *input, bool background, const std::string &save_folder);

#endif
