// SPDX-License-Identifier: MIT
// remote_input.h - what a remote viewer sends (X11 keysyms, a pointer at a
// picture pixel with a mask of buttons) as the SDL events the window would
// have had, so that the client gets the very events the window gives it.
#ifndef VIEWER_REMOTE_INPUT_H
#define VIEWER_REMOTE_INPUT_H

#include <SDL_events.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// What one remote viewer holds.
struct RemoteHeld {
    std::vector<SDL_Keycode> keys;
    uint8_t mask = 0; // RFB buttons: bit 0 left, 1 middle, 2 right, 3 to 6 the wheel
    int x = -1, y = -1;
};

// The most SDL events one message makes: a key and its text; or a move,
// three buttons and four wheel steps.
inline constexpr size_t kMostRemoteSdlEvents = 8;

// SDL's key code for an X11 keysym: the named keys by key_list.h, a key
// that types a character by that character (a letter in lower case); 0
// for a keysym the client has no code for.
SDL_Keycode sdl_key_from_keysym(uint32_t keysym);

// A key pressed or released: its key event (a repeat when pressed again
// while held) and, for a press that types a character without Ctrl, the
// text. Their count, into out.
size_t remote_key_events(uint32_t keysym, bool down, RemoteHeld *held, uint32_t time_ms,
                         SDL_Event *out);

// A pointer message at (x, y), picture pixels: a move when it moved, a
// press or release for each of the three buttons that changed, a wheel
// step for each wheel button pressed. Their count, into out.
size_t remote_pointer_events(int x, int y, uint8_t mask, RemoteHeld *held, uint32_t time_ms,
                             SDL_Event *out);

// Releases, as the viewer leaves, of every key and button it held.
std::vector<SDL_Event> remote_release_events(RemoteHeld *held, uint32_t time_ms);

#endif
