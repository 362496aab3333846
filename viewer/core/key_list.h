// SPDX-License-Identifier: MIT
// key_list.h - every key the public header names, once: its name, its
// FB_KEY_* code, and the code each source of keys knows it by (SDL's, for
// the window; the X11 keysym, for remote viewers). A new source adds its column here, so that one
// key never reaches the client as two codes.
#ifndef VIEWER_KEY_LIST_H
#define VIEWER_KEY_LIST_H

#include "framebuffer.h"

// KEY(name, FB_KEY_* code, SDL key code, X11 keysym)
#define FB_NAMED_KEYS(KEY)                                                                         \
    KEY(BACKSPACE, FB_KEY_BACKSPACE, SDLK_BACKSPACE, XK_BackSpace)                                 \
    KEY(TAB, FB_KEY_TAB, SDLK_TAB, XK_Tab)                                                         \
    KEY(RETURN, FB_KEY_RETURN, SDLK_RETURN, XK_Return)                                             \
    KEY(ESCAPE, FB_KEY_ESCAPE, SDLK_ESCAPE, XK_Escape)                                             \
    KEY(SPACE, FB_KEY_SPACE, SDLK_SPACE, XK_space)                                                 \
    KEY(DELETE, FB_KEY_DELETE, SDLK_DELETE, XK_Delete)                                             \
    KEY(F1, FB_KEY_F1, SDLK_F1, XK_F1)                                                             \
    KEY(F2, FB_KEY_F2, SDLK_F2, XK_F2)                                                             \
    KEY(F3, FB_KEY_F3, SDLK_F3, XK_F3)                                                             \
    KEY(F4, FB_KEY_F4, SDLK_F4, XK_F4)                                                             \
    KEY(F5, FB_KEY_F5, SDLK_F5, XK_F5)                                                             \
    KEY(F6, FB_KEY_F6, SDLK_F6, XK_F6)                                                             \
    KEY(F7, FB_KEY_F7, SDLK_F7, XK_F7)                                                             \
    KEY(F8, FB_KEY_F8, SDLK_F8, XK_F8)                                                             \
    KEY(F9, FB_KEY_F9, SDLK_F9, XK_F9)                                                             \
    KEY(F10, FB_KEY_F10, SDLK_F10, XK_F10)                                                         \
    KEY(F11, FB_KEY_F11, SDLK_F11, XK_F11)                                                         \
    KEY(F12, FB_KEY_F12, SDLK_F12, XK_F12)                                                         \
    KEY(INSERT, FB_KEY_INSERT, SDLK_INSERT, XK_Insert)                                             \
    KEY(HOME, FB_KEY_HOME, SDLK_HOME, XK_Home)                                                     \
    KEY(PAGE_UP, FB_KEY_PAGE_UP, SDLK_PAGEUP, XK_Page_Up)                                          \
    KEY(END, FB_KEY_END, SDLK_END, XK_End)                                                         \
    KEY(PAGE_DOWN, FB_KEY_PAGE_DOWN, SDLK_PAGEDOWN, XK_Page_Down)                                  \
    KEY(RIGHT, FB_KEY_RIGHT, SDLK_RIGHT, XK_Right)                                                 \
    KEY(LEFT, FB_KEY_LEFT, SDLK_LEFT, XK_Left)                                                     \
    KEY(DOWN, FB_KEY_DOWN, SDLK_DOWN, XK_Down)                                                     \
    KEY(UP, FB_KEY_UP, SDLK_UP, XK_Up)                                                             \
    KEY(LEFT_CTRL, FB_KEY_LEFT_CTRL, SDLK_LCTRL, XK_Control_L)                                     \
    KEY(LEFT_SHIFT, FB_KEY_LEFT_SHIFT, SDLK_LSHIFT, XK_Shift_L)                                    \
    KEY(LEFT_ALT, FB_KEY_LEFT_ALT, SDLK_LALT, XK_Alt_L)                                            \
    KEY(LEFT_GUI, FB_KEY_LEFT_GUI, SDLK_LGUI, XK_Super_L)                                          \
    KEY(RIGHT_CTRL, FB_KEY_RIGHT_CTRL, SDLK_RCTRL, XK_Control_R)                                   \
    KEY(RIGHT_SHIFT, FB_KEY_RIGHT_SHIFT, SDLK_RSHIFT, XK_Shift_R)                                  \
    KEY(RIGHT_ALT, FB_KEY_RIGHT_ALT, SDLK_RALT, XK_Alt_R)                                          \
    KEY(RIGHT_GUI, FB_KEY_RIGHT_GUI, SDLK_RGUI, XK_Super_R)

// A key without a name above: 0x40000000 plus its scan code unless it types
// a character, which is then its code, as the public header says.
inline constexpr uint32_t kFbKeyScanCode = 0x40000000u;

#endif
