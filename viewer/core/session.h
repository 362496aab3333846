// SPDX-License-Identifier: MIT
// session.h - one viewer run: the link to the client, the picture taken
// from it, and whether the client is gone.
#ifndef VIEWER_SESSION_H
#define VIEWER_SESSION_H

#include "client_link.h"
#include "picture.h"
#include "recording.h"

#include <memory>
#include <string>

struct ViewerSession {
    ClientLink link;
    std::unique_ptr<Picture> picture = std::make_unique<Picture>();
    std::string title;
    bool client_gone = false;
    bool linger = true;  // the window stays once the client is gone
    Recording recording; // off unless FB_VIEWER_RECORD asks for it
};

// Acknowledges the client and takes its first picture.
void start_session(ViewerSession *s);

enum class Tick {
    nothing, // no change since the last tick
    changed, // a new picture to show
    closed   // the client is gone; this was its final picture
};

// Takes what changed since the last tick (with `look` false, only the
// flags: no output would look at the picture; what they name is taken
// later). When the client has closed or ended, takes the final picture
// whatever the flags say and detaches.
Tick poll_client(ViewerSession *s, bool look = true);

#endif
