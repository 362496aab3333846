// SPDX-License-Identifier: MIT
// key_list.h - every key the public header names, once: its name, its
// FB_KEY_* code, and the code each source of keys knows it by (SDL's, for
// the window). A new source adds its column here, so that one key never
// reaches the client as two codes.
#ifndef VIEWER_KEY_LIST_H
#define VIEWER_KEY_LIST_H

#include "framebuffer.h"

// KEY(name, FB_KEY_* code, SDL key code)
#define FB_NAMED_KEYS(KEY)                                                                         \
    KEY(BACKSPACE, FB_KEY_BACKSPACE, SDLK_BACKSPACE)                                               \
    KEY(TAB, FB_KEY_TAB, SDLK_TAB)                                                                 \
    KEY(RETURN, FB_KEY_RETURN, SDLK_RETURN)                                                        \
    KEY(ESCAPE, FB_KEY_ESCAPE, SDLK_ESCAPE)                                                        \
    KEY(SPACE, FB_KEY_SPACE, SDLK_SPACE)                                                           \
    KEY(DELETE, FB_KEY_DELETE, SDLK_DELETE)                                                        \
    KEY(F1, FB_KEY_F1, SDLK_F1)                                                                    \
    KEY(F2, FB_KEY_F2, SDLK_F2)                                                                    \
    KEY(F3, FB_KEY_F3, SDLK_F3)                                                                    \
    KEY(F4, FB_KEY_F4, SDLK_F4)                                                                    \
    KEY(F5, FB_KEY_F5, SDLK_F5)                                                                    \
    KEY(F6, FB_KEY_F6, SDLK_F6)                                                                    \
    KEY(F7, FB_KEY_F7, SDLK_F7)                                                                    \
    KEY(F8, FB_KEY_F8, SDLK_F8)                                                                    \
    KEY(F9, FB_KEY_F9, SDLK_F9)                                                                    \
    KEY(F10, FB_KEY_F10, SDLK_F10)                                                                 \
    KEY(F11, FB_KEY_F11, SDLK_F11)                                                                 \
    KEY(F12, FB_KEY_F12, SDLK_F12)                                                                 \
    KEY(INSERT, FB_KEY_INSERT, SDLK_INSERT)                                                        \
    KEY(HOME, FB_KEY_HOME, SDLK_HOME)                                                              \
    KEY(PAGE_UP, FB_KEY_PAGE_UP, SDLK_PAGEUP)                                                      \
    KEY(END, FB_KEY_END, SDLK_END)                                                                 \
    KEY(PAGE_DOWN, FB_KEY_PAGE_DOWN, SDLK_PAGEDOWN)                                                \
    KEY(RIGHT, FB_KEY_RIGHT, SDLK_RIGHT)                                                           \
    KEY(LEFT, FB_KEY_LEFT, SDLK_LEFT)                                                              \
    KEY(DOWN, FB_KEY_DOWN, SDLK_DOWN)                                                              \
    KEY(UP, FB_KEY_UP, SDLK_UP)                                                                    \
    KEY(LEFT_CTRL, FB_KEY_LEFT_CTRL, SDLK_LCTRL)                                                   \
    KEY(LEFT_SHIFT, FB_KEY_LEFT_SHIFT, SDLK_LSHIFT)                                                \
    KEY(LEFT_ALT, FB_KEY_LEFT_ALT, SDLK_LALT)                                                      \
    KEY(LEFT_GUI, FB_KEY_LEFT_GUI, SDLK_LGUI)                                                      \
    KEY(RIGHT_CTRL, FB_KEY_RIGHT_CTRL, SDLK_RCTRL)                                                 \
    KEY(RIGHT_SHIFT, FB_KEY_RIGHT_SHIFT, SDLK_RSHIFT)                                              \
    KEY(RIGHT_ALT, FB_KEY_RIGHT_ALT, SDLK_RALT)                                                    \
    KEY(RIGHT_GUI, FB_KEY_RIGHT_GUI, SDLK_RGUI)

// A key without a name above: 0x40000000 plus its scan code unless it types
// a character, which is then its code, as the public header says.
inline constexpr uint32_t kFbKeyScanCode = 0x40000000u;

#endif
