// SPDX-License-Identifier: MIT
// window_keys.h - the window's own keys, in one table.
#ifndef VIEWER_WINDOW_KEYS_H
#define VIEWER_WINDOW_KEYS_H

#include <SDL_events.h>
#include <SDL_keyboard.h>

#include <vector>

enum class WindowAction { quit, save, scale, full_screen };

struct WindowKey {
    SDL_Keycode key;
    WindowAction action;
    int scale; // for WindowAction::scale
};

// The window's key for a key pressed with the modifiers mods (KMOD_*), or
// NULL when the key is not the window's. When the client takes all keys,
// the window's keys need Ctrl; otherwise they are the window's with any
// modifiers.
const WindowKey *window_key(SDL_Keycode key, Uint16 mods, bool client_takes_all_keys);

// Which key events are the window's. A key is the window's or the client's
// from its first press to its release, whatever the modifiers do between,
// so that its repeats and its release go where its press went.
struct WindowKeyRouting {
    std::vector<SDL_Keycode> kept; // pressed as the window's, not released yet
    bool swallow_text = false;     // the text the last press typed is the window's
};

enum class KeyRoute {
    client, // the client's (when it takes events)
    kept,   // the window's, with nothing to do
    act     // the window's: do *key's action
};

// Where ev goes: key presses, repeats and releases, and the text typed.
// Any other event is the client's.
KeyRoute route_key(WindowKeyRouting *r, const SDL_Event &ev, bool client_takes_all_keys,
                   const WindowKey **key);

#endif
