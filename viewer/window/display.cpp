// SPDX-License-Identifier: MIT
// display.cpp - choosing SDL's video driver, opening the display, and the
// descriptor its events come through.
#include "display.h"

#include "launch.h"
#include "os.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

#include <cstdlib>
#include <cstring>

namespace
{

// Drivers that open without a screen and show nothing.
bool is_invisible(const char *driver)
{
    for (const char *name : {"offscreen", "dummy", "evdev"})
        if (std::strcmp(driver, name) == 0)
            return true;
    return false;
}

// The drivers that show something, in SDL's order of preference.
std::string visible_drivers()
{
    std::string list;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char *name = SDL_GetVideoDriver(i);
        if (!name || is_invisible(name))
            continue;
        if (!list.empty())
            list += ',';
        list += name;
    }
    return list;
}

const char *set_variable(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value ? value : nullptr;
}

std::string no_display_message(const char *asked)
{
    std::string text = "no display";
    const char *x = set_variable("DISPLAY");
    const char *w = set_variable("WAYLAND_DISPLAY");
    if (asked)
        text.append(" (SDL_VIDEODRIVER=").append(asked).append(": ").append(SDL_GetError()) += ')';
    else if (x || w)
        text.append(" (cannot open ").append(x ? x : w) += ')';
    // The ways to go without a window; a recording or a remote view goes
    // without one only where no display is set (make_window_output).
    return text + ": set DISPLAY, or go without a window: " + fb::kEnvSnapshots +
           "=DIR saves the pictures as PNG files; with no display set, " + fb::kEnvRecord +
           "=FILE.gif records them and " + fb::kEnvRemote + "=PORT serves them to VNC viewers";
}

} // namespace

DisplayFailure open_display(std::string *message)
{
    const char *asked = set_variable("SDL_VIDEODRIVER");
    if (!asked) {
        std::string drivers = visible_drivers();
        if (drivers.empty()) {
            *message = no_display_message(nullptr);
            return DisplayFailure::none_named;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
    }
    int saved = os_mute_stderr();
    int rc = SDL_InitSubSystem(SDL_INIT_VIDEO);
    os_unmute_stderr(saved);
    if (rc == 0)
        return DisplayFailure::none;
    *message = no_display_message(asked);
    SDL_Quit();
    bool named = asked || set_variable("DISPLAY") || set_variable("WAYLAND_DISPLAY");
    return named ? DisplayFailure::unreachable : DisplayFailure::none_named;
}

int display_connection(SDL_Window *window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        return XConnectionNumber(info.info.x11.display);
#else
    (void)window;
#endif
    return -1;
}
