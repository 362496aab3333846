// window.h - the viewer's window.
#ifndef VIEWER_WINDOW_H
#define VIEWER_WINDOW_H

#include "session.h"

#include <string>

// Whether a display can be opened; call before run_window.
bool open_display();

// Shows the client's picture until the user closes the window (Escape, Q
// or the window's close button). S saves the picture on screen as a PNG
// file in save_folder. Returns the exit status.
int run_window(ViewerSession *s, bool background, const std::string &save_folder);

#endif
