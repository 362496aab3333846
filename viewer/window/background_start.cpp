// SPDX-License-Identifier: MIT
// background_start.cpp - an iconic first map on X11, SDL's calls elsewhere.
//
// SDL cannot do this on X11 by itself: it maps the window first and asks
// for it to be minimised afterwards, by which time the window manager has
// shown it in front and given it the focus. SDL_ShowWindow would also wait
// for a MapNotify that an iconic window never gets.
#include "background_start.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#endif

namespace
{

#if defined(SDL_VIDEO_DRIVER_X11)
bool map_iconic(Display *display, Window window)
{
    XWMHints *hints = XGetWMHints(display, window);
    XWMHints fresh = {};
    XWMHints *h = hints ? hints : &fresh; // keeps SDL's input and group hints
    h->flags |= StateHint;
    h->initial_state = IconicState;
    XSetWMHints(display, window, h);
    if (hints)
        XFree(hints);
    // A user time of 0 asks the window manager not to focus the window
    // when it is mapped (and later restored by the user it gets the focus
    // as any other window).
    Atom user_time = XInternAtom(display, "_NET_WM_USER_TIME", False);
    long zero = 0;
    XChangeProperty(display, window, user_time, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char *>(&zero), 1);
    XMapWindow(display, window);
    XFlush(display);
    return true;
}
#endif

bool shown_natively(SDL_Window *window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info))
        return false;
#if defined(SDL_VIDEO_DRIVER_X11)
    if (info.subsystem == SDL_SYSWM_X11)
        return map_iconic(info.info.x11.display, info.info.x11.window);
#endif
    return false;
}

} // namespace

void show_in_background(SDL_Window *window)
{
    if (shown_natively(window))
        return;
    SDL_ShowWindow(window);
    SDL_MinimizeWindow(window);
}
