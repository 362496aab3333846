// SPDX-License-Identifier: MIT
// window.h - the viewer's window.
#ifndef VIEWER_WINDOW_H
#define VIEWER_WINDOW_H

#include "session.h"

#include <string>

// Shows the client's picture until the user closes the window (Escape, Q
// or the window's close button). Call open_display first. S saves the picture on screen as a PNG
// file in save_folder. Returns the exit status.
int run_window(ViewerSession *s, bool background, const std::string &save_folder);

#endif
