// SPDX-License-Identifier: MIT
// scaler.h - the shown picture into a window's pixels by whole numbers,
// for painting without a graphics card: only the rectangle that changed
// is scaled.
#ifndef VIEWER_SCALER_H
#define VIEWER_SCALER_H

#include "layout.h"
#include "picture.h"

#include <cstddef>
#include <cstdint>

// Pixels 0x00RRGGBB (the top byte left as the picture has it), rows
// `pitch` pixels apart, out_w x out_h of them.
struct PixelRows {
    uint32_t *pixels;
    size_t pitch;
    int out_w, out_h;
};

// Where rect of the picture lands in the window when the picture is at p:
// every window pixel whose colour comes from a pixel inside rect.
Rect scaled_rect(const Placement &p, const Rect &rect);

// Writes the window pixels of scaled_rect(p, rect) from `shown`. At a
// whole-number scale s (p.w == s * FB_WIDTH), window pixel (p.x + s*x + i,
// p.y + s*y + j), 0 <= i, j < s, is picture pixel (x, y); in a window
// smaller than the picture, window pixel (p.x + u, p.y + v) is picture
// pixel (u * FB_WIDTH / p.w, v * FB_HEIGHT / p.h). Each pixel once.
void scale_rect(const Argb (*shown)[FB_WIDTH], const Placement &p, const Rect &rect,
                const PixelRows &out);

// The parts of the window around the picture at p, at most four.
int borders(const Placement &p, int out_w, int out_h, Rect out[4]);

#endif
