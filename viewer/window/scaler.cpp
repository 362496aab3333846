// SPDX-License-Identifier: MIT
// scaler.cpp - whole-number scaling of the changed rectangle.
#include "scaler.h"

#include <algorithm>
#include <cstring>

namespace
{

// A whole-number scale, or 0 when the picture is shrunk.
int whole_scale(const Placement &p)
{
    return p.w >= FB_WIDTH && p.w % FB_WIDTH == 0 ? p.w / FB_WIDTH : 0;
}

// One picture row's part, widened s times, into the window row at out.
void widen(const Argb *in, int n, int s, uint32_t *out)
{
    if (s == 1) {
        std::memcpy(out, in, size_t(n) * sizeof *out);
        return;
    }
    for (int i = 0; i < n; ++i, out += s)
        std::fill_n(out, s, in[i]);
}

} // namespace

Rect scaled_rect(const Placement &p, const Rect &rect)
{
    int s = whole_scale(p);
    if (rect.w == 0)
        return Rect{};
    if (s == 0)
        return Rect{p.x, p.y, p.w, p.h}; // a shrunk picture is scaled whole
    return Rect{p.x + rect.x * s, p.y + rect.y * s, rect.w * s, rect.h * s};
}

void scale_rect(const Argb (*shown)[FB_WIDTH], const Placement &p, const Rect &rect,
                const PixelRows &out)
{
    Rect to = scaled_rect(p, rect);
    if (to.w == 0)
        return;
    int s = whole_scale(p);
    if (s == 0) {
        for (int v = 0; v < p.h; ++v) {
            const Argb *in = shown[v * FB_HEIGHT / p.h];
            uint32_t *row = out.pixels + size_t(p.y + v) * out.pitch + p.x;
            for (int u = 0; u < p.w; ++u)
                row[u] = in[u * FB_WIDTH / p.w];
        }
        return;
    }
    for (int y = rect.y; y < rect.y + rect.h; ++y) {
        uint32_t *first = out.pixels + size_t(p.y + y * s) * out.pitch + to.x;
        widen(&shown[y][rect.x], rect.w, s, first);
        for (int j = 1; j < s; ++j)
            std::memcpy(first + size_t(j) * out.pitch, first, size_t(to.w) * sizeof *first);
    }
}

int borders(const Placement &p, int out_w, int out_h, Rect out[4])
{
    int n = 0;
    auto add = [&](int x, int y, int w, int h) {
        if (w > 0 && h > 0)
            out[n++] = Rect{x, y, w, h};
    };
    add(0, 0, out_w, p.y);                       // above
    add(0, p.y + p.h, out_w, out_h - p.y - p.h); // below
    add(0, p.y, p.x, p.h);                       // left
    add(p.x + p.w, p.y, out_w - p.x - p.w, p.h); // right
    return n;
}
