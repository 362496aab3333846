// SPDX-License-Identifier: MIT
// window_paint.h - the two ways the window's picture is painted: through
// SDL's accelerated renderer where the display has a graphics card, and
// straight into the window's surface with the viewer's own scaler where
// rendering would be done in software anyway.
#ifndef VIEWER_WINDOW_PAINT_H
#define VIEWER_WINDOW_PAINT_H

#include "picture.h"

#include <memory>
#include <string>

struct SDL_Window;

enum class PaintWay { gpu, surface };

// The way named "gpu" or "surface" (FB_VIEWER_RENDER); false for any
// other name.
bool paint_way_named(const char *name, PaintWay *way);

// The display's way: gpu where the X server offers direct rendering (its
// DRI3 or DRI2 extension, which only a graphics card's driver has), the
// surface elsewhere on X (a server without a card: Xvfb, a virtual
// machine, a remote display), and gpu on other video drivers.
PaintWay display_paint_way(SDL_Window *window);

class Painter
{
  public:
    virtual ~Painter() = default;

    // Puts the picture on screen: the part `due` of it that changed since
    // the last paint, or everything, the window around it too, when
    // `whole` (a new size, an exposure).
    virtual void paint(const Picture &picture, const Rect &due, bool whole) = 0;

    // The window's size in pixels.
    virtual void output_size(int *w, int *h) const = 0;

    // Whether a paint waits for the display's refresh.
    virtual bool at_refresh() const
    {
        return false;
    }
};

// The painter for the window; nullptr with *error when it cannot be made.
std::unique_ptr<Painter> make_painter(SDL_Window *window, PaintWay way, std::string *error);

#endif
