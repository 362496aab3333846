// SPDX-License-Identifier: MIT
// layout.h - where the picture goes in a window of a given size.
#ifndef VIEWER_LAYOUT_H
#define VIEWER_LAYOUT_H

#include "framebuffer.h"

struct Placement {
    int x, y, w, h;
};

// The picture scaled by the largest whole number that fits, centred; in a
// window smaller than the picture, shrunk to fit with its shape kept.
inline Placement place_picture(int out_w, int out_h)
{
    int scale = out_w / FB_WIDTH < out_h / FB_HEIGHT ? out_w / FB_WIDTH : out_h / FB_HEIGHT;
    int w, h;
    if (scale >= 1) {
        w = FB_WIDTH * scale;
        h = FB_HEIGHT * scale;
    } else if (out_w * FB_HEIGHT <= out_h * FB_WIDTH) {
        w = out_w;
        h = out_w * FB_HEIGHT / FB_WIDTH;
    } else {
        h = out_h;
        w = out_h * FB_WIDTH / FB_HEIGHT;
    }
    return Placement{(out_w - w) / 2, (out_h - h) / 2, w, h};
}

// A point of the window as the user sees it.
struct WindowPoint {
    int x, y;         // the pointer, in the window's own (logical) units
    int win_w, win_h; // the window's size in those units
    int out_w, out_h; // its size in pixels (larger on a HiDPI display)
};

struct PicturePoint {
    int x, y; // -1, -1 outside the picture
};

// The picture pixel under a point of the window, as place_picture lays
// the picture out.
inline PicturePoint picture_point(const WindowPoint &w)
{
    if (w.win_w <= 0 || w.win_h <= 0 || w.out_w <= 0 || w.out_h <= 0)
        return {-1, -1};
    Placement p = place_picture(w.out_w, w.out_h);
    // In pixels, then relative to the picture's top-left corner.
    long long px = static_cast<long long>(w.x) * w.out_w / w.win_w - p.x;
    long long py = static_cast<long long>(w.y) * w.out_h / w.win_h - p.y;
    if (w.x < 0 || w.y < 0 || px < 0 || py < 0 || px >= p.w || py >= p.h)
        return {-1, -1};
    return {static_cast<int>(px * FB_WIDTH / p.w), static_cast<int>(py * FB_HEIGHT / p.h)};
}

// The window's first scale: the largest whole number at which the picture
// takes no more than four fifths of the display either way; at least 1.
inline int initial_scale(int display_w, int display_h)
{
    int by_w = display_w * 4 / 5 / FB_WIDTH;
    int by_h = display_h * 4 / 5 / FB_HEIGHT;
    int scale = by_w < by_h ? by_w : by_h;
    return scale > 1 ? scale : 1;
}

#endif
