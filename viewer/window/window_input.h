// SPDX-License-Identifier: MIT
// window_input.h - the window's keyboard and mouse events as the client's
// events, kept in what the client has been told is held.
#ifndef VIEWER_WINDOW_INPUT_H
#define VIEWER_WINDOW_INPUT_H

#include "framebuffer.h"
#include "input_link.h"
#include "layout.h"

#include <SDL_events.h>

#include <cstddef>
#include <cstdint>

// The client's code (FB_KEY_*) for an SDL key code.
uint32_t key_code_from_sdl(SDL_Keycode sym);

// The most events one SDL event makes: a text of up to 32 bytes.
inline constexpr size_t kMostEventsPerSdlEvent = 32;

// The client's events for ev, into out (room for kMostEventsPerSdlEvent);
// their count, 0 for an event the client has no use for. `at` is the
// picture pixel under the pointer for a motion or button event (the caller
// maps it from the window). Keeps *held up to date.
size_t client_events(const SDL_Event &ev, PicturePoint at, HeldInput *held, FbEvent *out);

#endif
