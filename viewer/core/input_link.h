// SPDX-License-Identifier: MIT
// input_link.h - the viewer's end of the client's input socket: it says
// hello, takes the client's requests, and sends events without ever
// blocking on a client that does not read.
#ifndef VIEWER_INPUT_LINK_H
#define VIEWER_INPUT_LINK_H

#include "framebuffer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the client has been told is held, whichever source (the window,
// or any other) told it.
struct HeldInput {
    std::vector<uint32_t> keys; // FB_KEY_* held
    int16_t x = -1, y = -1;     // the picture pixel under the pointer
    uint8_t buttons = 0;        // bit 0 left, 1 middle, 2 right
    uint8_t mods = 0;           // FB_MOD_* of the last key event, for the text it typed
};

struct InputLink {
    int fd = -1;
    bool enabled = false;     // the client asked for events
    uint32_t flags = 0;       // the FB_INPUT_* flags it asked with
    bool state_asked = false; // the client wants the whole state again
    bool title_asked = false; // the client gave a new title, in `title`
    std::string title;
    int linger = -1;           // the client asked to keep the window (1) or not (0); -1: not asked
    bool frame_ready = false;  // the client said a whole frame is ready since the last look
    uint32_t frame_number = 0; // the latest such frame's number
    bool frame_asks_shown = false; // and it wants to be told once that frame is shown
    uint32_t dropped = 0;          // events lost since the last that went out
    HeldInput held;
};

// A key pressed or released into what is held; a key held is there once.
void hold_key(HeldInput *held, uint32_t key, bool down);

// Takes the socket named by FB_VIEWER_INPUT_FD (fd_text may be NULL: an
// older client, or none). False when there is none to take.
bool input_open(InputLink *link, const char *fd_text);

// The first message: what this viewer can do (fb::kWireFeature*).
void input_hello(InputLink *link, int16_t features);

// Whether the viewer shows or writes the picture: 0, or the errno value of
// why not. Said once, before the acknowledgement.
void input_status(InputLink *link, uint32_t error, bool writes_files);

// Tells the client that the files are whole: its close need wait no more.
void input_done(InputLink *link);

// Tells the client that its frame `number` is shown (at the display's
// refresh, or as soon as it was taken).
void input_shown(InputLink *link, uint32_t number, bool at_refresh);

// A line the viewer says, for the client's program.
void input_note(InputLink *link, const std::string &line);

// Takes the client's requests that wait. False once the client's end has
// closed (the client is gone); the link is closed then.
bool input_take_requests(InputLink *link);

// Sends an event once the client has asked for events. When the client's
// buffer is full the event is counted as lost, and one FB_EV_DROPPED with
// the count goes out before the next event that fits.
void input_send(InputLink *link, const FbEvent &event);

// Sends a pending FB_EV_DROPPED if there is room for it now.
void input_flush(InputLink *link);

// Answers a request for the state: link->held's keys, pointer and
// buttons. Clears state_asked.
void input_send_state(InputLink *link);

// Serves the client between events: takes its requests, sends the state
// when it asks for it or has just begun to take events (so that what it
// holds starts true), and a pending FB_EV_DROPPED.
void input_serve(InputLink *link);

void input_close(InputLink *link);

#endif
