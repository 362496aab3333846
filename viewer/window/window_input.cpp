// SPDX-License-Identifier: MIT
// window_input.cpp - SDL's keyboard and mouse events as the client's.
#include "window_input.h"

#include "key_list.h"

#include <algorithm>
#include <limits>

namespace
{

// Starts from a zeroed event and stamps it with the modifiers and pointer position in *held.
// Callers therefore update *held first, then fill in only what their kind of event adds, such as a
// key or a button.
FbEvent event(uint8_t type, const SDL_Event &ev, const HeldInput &held)
{
    FbEvent e = {};
    e.type = type;
    e.mods = held.mods;
    e.x = held.x;
    e.y = held.y;
    e.time_ms = ev.common.timestamp;
    return e;
}

uint8_t fb_mods(Uint16 mods)
{
    return static_cast<uint8_t>(
        (mods & KMOD_SHIFT ? FB_MOD_SHIFT : 0) | (mods & KMOD_CTRL ? FB_MOD_CTRL : 0) |
        (mods & KMOD_ALT ? FB_MOD_ALT : 0) | (mods & KMOD_GUI ? FB_MOD_GUI : 0));
}

// Saturates rather than wraps: 40000 becomes 32767, where a bare cast would give -25536.
int16_t clamp16(long v)
{
    return static_cast<int16_t>(std::clamp<long>(v, std::numeric_limits<int16_t>::min(),
                                                 std::numeric_limits<int16_t>::max()));
}

// The code points of UTF-8 text; a malformed sequence is passed over.
size_t code_points(const char *text, size_t room, uint32_t *out)
{
    size_t n = 0;
    const auto *s = reinterpret_cast<const unsigned char *>(text);
    while (*s && n < room) {
        // The top bits of the lead byte tell how many continuation bytes follow: 0xC3 >> 5 is 6,
        // so one; 0xE2 >> 4 is 14, so two. A stray continuation byte such as 0x80 matches no case
        // and gives -1.
        int extra = *s < 0x80         ? 0
                    : (*s >> 5) == 6  ? 1
                    : (*s >> 4) == 14 ? 2
                    : (*s >> 3) == 30 ? 3
                                      : -1;
        if (extra < 0) {
            ++s;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three extra
        // bytes. For C3 A9, 0xC3 leaves 3, and 3 << 6 | 0x29 is 0xE9.
        uint32_t cp = extra == 0 ? *s : *s & (0x3Fu >> extra);
        int i = 1;
        // Stops at the first byte that is not a continuation, the closing NUL included, so a
        // sequence cut short never reads past the end of the text. The byte that stopped it is
        // then looked at afresh as a lead byte.
        for (; i <= extra && (s[i] & 0xC0) == 0x80; ++i)
            cp = cp << 6 | (s[i] & 0x3Fu);
        s += i;
        if (i == extra + 1)
            out[n++] = cp;
    }
    return n;
}

size_t key_event(const SDL_KeyboardEvent &k, const SDL_Event &ev, HeldInput *held, FbEvent *out)
{
    bool down = ev.type == SDL_KEYDOWN;
    uint32_t key = key_code_from_sdl(k.keysym.sym);
    // Set before event() is called below, since event() copies the modifiers out of *held.
    held->mods = fb_mods(k.keysym.mod);
    if (!k.repeat)
        hold_key(held, key, down);
    out[0] = event(down ? FB_EV_KEY_DOWN : FB_EV_KEY_UP, ev, *held);
    out[0].key = key;
    out[0].flags = k.repeat ? FB_EVF_REPEAT : 0;
    return 1;
}

size_t pointer_event(uint8_t type, PicturePoint at, const SDL_Event &ev, HeldInput *held,
                     FbEvent *out)
{
    // Compared before the new position overwrites the old one, which event() then reads back from
    // *held.
    bool moved = at.x != held->x || at.y != held->y;
    held->x = static_cast<int16_t>(at.x);
    held->y = static_cast<int16_t>(at.y);
    // Only moves are dropped here; a button event at an unchanged position still goes out.
    if (type == FB_EV_MOUSE_MOVE && !moved)
        return 0; // the same picture pixel: a larger window's finer steps
    out[0] = event(type, ev, *held);
    return 1;
}

size_t button_event(PicturePoint at, const SDL_Event &ev, HeldInput *held, FbEvent *out)
{
    Uint8 b = ev.button.button;
    if (b != SDL_BUTTON_LEFT && b != SDL_BUTTON_MIDDLE && b != SDL_BUTTON_RIGHT)
        return 0;
    bool down = ev.type == SDL_MOUSEBUTTONDOWN;
    // SDL numbers the buttons from 1, so left, middle and right become bits 1, 2 and 4.
    uint8_t bit = static_cast<uint8_t>(1u << (b - 1));
    held->buttons = down ? held->buttons | bit : held->buttons & ~bit;
    // The count can be ignored: a button type is never dropped, so out[0] is always filled.
    pointer_event(down ? FB_EV_BUTTON_DOWN : FB_EV_BUTTON_UP, at, ev, held, out);
    out[0].button = b;
    return 1;
}

size_t window_event(const SDL_Event &ev, HeldInput *held, FbEvent *out)
{
    switch (ev.window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        out[0] = event(FB_EV_FOCUS_IN, ev, *held);
        return 1;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        out[0] = event(FB_EV_FOCUS_OUT, ev, *held);
        return 1;
    case SDL_WINDOWEVENT_LEAVE:
        // Leaving the window is told as a move to (-1, -1), off the picture. A second leave in a
        // row finds that position already held and makes no event.
        return pointer_event(FB_EV_MOUSE_MOVE, {-1, -1}, ev, held, out);
    default:
        return 0;
    }
}

} // namespace

uint32_t key_code_from_sdl(SDL_Keycode sym)
{
    // The named keys are matched before the general rules below, so the table's code wins. Two
    // entries with the same SDL code would not compile, being duplicate case labels.
    switch (sym) {
#define KEY(name, code, sdl, xk)                                                                   \
    case sdl:                                                                                      \
        return code;
        FB_NAMED_KEYS(KEY)
#undef KEY
    default:
        break;
    }
    // SDL makes its codes by the same rule.
    if (sym & SDLK_SCANCODE_MASK)
        return kFbKeyScanCode | static_cast<uint32_t>(sym & ~SDLK_SCANCODE_MASK);
    // A code without the scancode bit passes through unchanged, so SDLK_a stays 97 unless the
    // table names it.
    return static_cast<uint32_t>(sym);
}

size_t client_events(const SDL_Event &ev, PicturePoint at, HeldInput *held, FbEvent *out)
{
    switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return key_event(ev.key, ev, held, out);
    case SDL_TEXTINPUT: {
        uint32_t cps[kMostEventsPerSdlEvent];
        size_t n = code_points(ev.text.text, kMostEventsPerSdlEvent, cps);
        // One event for each code point, all with the same time, modifiers and position.
        for (size_t i = 0; i < n; ++i) {
            out[i] = event(FB_EV_TEXT, ev, *held);
            out[i].key = cps[i];
        }
        return n;
    }
    case SDL_MOUSEMOTION:
        return pointer_event(FB_EV_MOUSE_MOVE, at, ev, held, out);
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return button_event(at, ev, held, out);
    case SDL_MOUSEWHEEL: {
        long sign = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
        out[0] = event(FB_EV_WHEEL, ev, *held);
        // For a wheel event x and y carry the steps turned, replacing the pointer position that
        // event() put there. With a flipped direction, a y of 1 becomes -1.
        out[0].x = clamp16(sign * ev.wheel.x);
        out[0].y = clamp16(sign * ev.wheel.y);
        return out[0].x || out[0].y ? 1 : 0;
    }
    case SDL_WINDOWEVENT:
        return window_event(ev, held, out);
    default:
        return 0;
    }
}
