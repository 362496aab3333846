// snapshots.h - the viewer without a window: a PNG file per picture.
#ifndef VIEWER_SNAPSHOTS_H
#define VIEWER_SNAPSHOTS_H

#include "session.h"

#include <string>

// Writes frame-0001.png, frame-0002.png, … into folder, one for each
// picture a window would have shown, and final.png once the client is gone.
// Returns the exit status: 0, or 1 when a file cannot be written.
int run_snapshots(ViewerSession *s, const std::string &folder);

// A file name for a picture saved now: the title (after its last '/') made
// safe for a file name, then the local date and time.
std::string snapshot_name(const std::string &title);

#endif
