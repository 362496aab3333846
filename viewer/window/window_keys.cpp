// SPDX-License-Identifier: MIT
// window_keys.cpp - the window's own keys.
#include "window_keys.h"

#include <algorithm>

namespace
{

// Tevlar.Exe(1) lists these keys; its check reads them from this table.
constexpr WindowKey kWindowKeys[] = {
    {SDLK_ESCAPE, WindowAction::quit, 0}, {SDLK_q, WindowAction::quit, 0},
    {SDLK_s, WindowAction::save, 0},      {SDLK_1, WindowAction::scale, 1},
    {SDLK_2, WindowAction::scale, 2},     {SDLK_3, WindowAction::scale, 3},
    {SDLK_4, WindowAction::scale, 4},     {SDLK_f, WindowAction::full_screen, 0},
};

} // namespace

const WindowKey *window_key(SDL_Keycode key, Uint16 mods, bool client_takes_all_keys)
{
    if (client_takes_all_keys && !(mods & KMOD_CTRL))
        return nullptr;
    // The result points into the constant table, so it stays valid and the caller has nothing to
    // free.
    for (const WindowKey &k : kWindowKeys)
        if (k.key == key)
            return &k;
    return nullptr;
}

KeyRoute route_key(WindowKeyRouting *r, const SDL_Event &ev, bool client_takes_all_keys,
                   const WindowKey **key)
{
    auto kept = [&](SDL_Keycode sym) {
        return std::find(r->kept.begin(), r->kept.end(), sym) != r->kept.end();
    };
    if (ev.type == SDL_KEYDOWN) {
        SDL_Keycode sym = ev.key.keysym.sym;
        // A repeat never gives KeyRoute::act, so holding a window key down does its action once.
        // *key is left unwritten here, so it is to be read only after act.
        if (ev.key.repeat) { // goes where its press went
            r->swallow_text = kept(sym);
            return r->swallow_text ? KeyRoute::kept : KeyRoute::client;
        }
        // Drops an entry left by an earlier press whose release never came, so that a key is
        // listed at most once and a press now meant for the client is not still counted as the
        // window's.
        r->kept.erase(std::remove(r->kept.begin(), r->kept.end(), sym), r->kept.end());
        *key = window_key(sym, ev.key.keysym.mod, client_takes_all_keys);
        // Set anew on every press, so a flag left by a window key that typed no text, such as
        // Escape, does not swallow the next key's text.
        r->swallow_text = *key != nullptr;
        if (!*key)
            return KeyRoute::client;
        r->kept.push_back(sym);
        return KeyRoute::act;
    }
    if (ev.type == SDL_KEYUP) {
        // Looked up by key alone: when Ctrl is let go before Q, the release of Q still goes where
        // its press went.
        auto it = std::find(r->kept.begin(), r->kept.end(), ev.key.keysym.sym);
        if (it == r->kept.end())
            return KeyRoute::client;
        r->kept.erase(it);
        return KeyRoute::kept;
    }
    if (ev.type == SDL_TEXTINPUT && r->swallow_text) {
        r->swallow_text = false;
        return KeyRoute::kept;
    }
    return KeyRoute::client;
}
