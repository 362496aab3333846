// SPDX-License-Identifier: MIT
// window_keys.h - the window's own keys, in one table.
#ifndef VIEWER_WINDOW_KEYS_H
#define VIEWER_WINDOW_KEYS_H

#include <SDL_keyboard.h>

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

#endif
