// SPDX-License-Identifier: MIT
// snapshots.h - the viewer without a window: a PNG file per picture.
#ifndef VIEWER_SNAPSHOTS_H
#define VIEWER_SNAPSHOTS_H

#include "session.h"

#include <string>

// Writes frame-000001.png, frame-000002.png, … into the snapshot folder
// (see claim_snapshot_folder), one for each picture a window would have
// shown, and final.png once the client is gone. A picture that cannot be
// written is skipped and reported once until a write succeeds again; the
// final picture is tried in any case, with the folder made again if it went.
// Returns the exit status: 0, or 1 when no folder can be claimed or the
// final picture cannot be written.
int run_snapshots(ViewerSession *s, const std::string &folder);

#endif
