// SPDX-License-Identifier: MIT
// polygon.cpp - polygon outlines and fills, and thick lines as filled
// rectangles.
//
// Outlines are cut lines marked in a picture mask first and combined from
// it, so that a pixel where edges meet or cross is written once.
//
// Fills are scanline fills over the rows the clip rectangle keeps. The
// vertices are taken in units of 2^-shift pixels, so pixel centres are
// whole units too; an edge crossing a centre row at c gives the first
// column whose centre lies at or right of c, ceil(c - 1/2), kept exactly
// as a quotient and remainder that each row steps on. The sorted columns
// of a row, paired, give its spans: the even-odd rule, with a centre on an
// edge taken as the point just right of it and, by less, just below.
#include "clip.h"
#include "line_steps.h"
#include "picture_mask.h"
#include "spans.h"
#include "surface.h"
#include "thick_corners.h"

#include <algorithm>
#include <cstdlib>

namespace fb
{
namespace
{

__extension__ typedef __int128 Wide;

// ---- outlines -------------------------------------------------------------

// Zero between calls; rows top..bottom hold what the call marked.
struct Outline {
    MaskRow rows[FB_HEIGHT];
    int64_t top = FB_HEIGHT, bottom = -1;
};
Outline outline;

void touch(int64_t y)
{
    outline.top = std::min(outline.top, y);
    outline.bottom = std::max(outline.bottom, y);
}

bool in_clip(int64_t x, int64_t y, const ClipRect &clip)
{
    return x >= clip.x1 && x <= clip.x2 && y >= clip.y1 && y <= clip.y2;
}

void mark_point(int64_t x, int64_t y, const ClipRect &clip)
{
    if (in_clip(x, y, clip)) {
        mask_set(outline.rows[y], uint32_t(x));
        touch(y);
    }
}

// The sloped line's walk from (x1, y1), the steps that land in the clip
// rectangle, and the second end point (which a walk of one step misses).
void mark_sloped(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const ClipRect &clip)
{
    int64_t dx = x2 - x1, dy = y2 - y1;
    Course h{x1, dx < 0 ? -1 : 1, across(clip)}, v{y1, dy < 0 ? -1 : 1, down(clip)};
    dx = dx < 0 ? -dx : dx;
    dy = dy < 0 ? -dy : dy;
    const bool along_x = dx >= dy;
    const Course &main = along_x ? h : v, &side = along_x ? v : h;
    const int64_t n = along_x ? dx : dy, m = along_x ? dy : dx;
    const Interval steps = visible_steps(main, side, n, m);
    if (steps.lo <= steps.hi) {
        const int64_t s = side_steps(steps.lo, n, m);
        int64_t err =
            int64_t(uint64_t(n / 2) + uint64_t(steps.lo) * uint64_t(m) - uint64_t(n) * uint64_t(s));
        int64_t a = main.start + main.sign * steps.lo, b = side.start + side.sign * s;
        for (int64_t i = steps.lo;; ++i) {
            mark_point(along_x ? a : b, along_x ? b : a, clip);
            if (i == steps.hi)
                break;
            a += main.sign;
            err += m;
            if (err > n) {
                err -= n;
                b += side.sign;
            }
        }
    }
    mark_point(x2, y2, clip);
}

// The pixels of fb_line's cut line from (x1, y1) to (x2, y2).
void mark_line(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const ClipRect &clip)
{
    uint32_t lo, hi;
    if (y1 == y2) {
        if (clip_span(y1, x1, x2, clip, &lo, &hi)) {
            mask_set_run(outline.rows[y1], lo, hi);
            touch(y1);
        }
    } else if (x1 == x2) {
        if (clip_vspan(x1, y1, y2, clip, &lo, &hi))
            for (uint32_t y = lo; y <= hi; ++y)
                mark_point(x1, y, clip);
    } else {
        mark_sloped(x1, y1, x2, y2, clip);
    }
}

// Combines every marked pixel once and clears the mask.
void combine_outline(FrameBlock *block)
{
    for (int64_t y = outline.top; y <= outline.bottom; ++y) {
        MaskRow &row = outline.rows[y];
        mask_runs(row, [&](uint32_t lo, uint32_t hi) { fb_hspan(block, uint32_t(y), lo, hi); });
        std::fill(std::begin(row), std::end(row), uint64_t{0});
    }
    outline.top = FB_HEIGHT;
    outline.bottom = -1;
}

// The closed chain through n points (n >= 3), the segment (n = 2) or the
// point (n = 1).
void draw_outline(FrameBlock *block, const int32_t *xy, uint32_t n)
{
    const ClipRect &clip = fb_state.clip;
    if (!xy || n == 0 || is_empty(clip))
        return;
    if (n == 1)
        mark_point(xy[0], xy[1], clip);
    const uint32_t edges = n == 2 ? 1 : n > 2 ? n : 0;
    for (uint32_t i = 0; i < edges; ++i) {
        const uint32_t j = i + 1 == n ? 0 : i + 1;
        mark_line(xy[2 * size_t{i}], xy[2 * size_t{i} + 1], xy[2 * size_t{j}],
                  xy[2 * size_t{j} + 1], clip);
    }
    combine_outline(block);
}

// ---- fills ----------------------------------------------------------------

Wide floor_div(Wide a, Wide b) // b > 0
{
    Wide q = a / b;
    return q * b != a && a < 0 ? q - 1 : q;
}

int64_t ceil_div(int64_t a, int64_t b) // b > 0
{
    int64_t q = a / b;
    return q * b != a && a > 0 ? q + 1 : q;
}

// An edge from its top (xt, yt) to its bottom (xb, yb), in units, that
// crosses the centres of rows first..end-1.
struct Edge {
    int64_t first, end;
    int64_t xt, yt, xb, yb;
};

// An edge on the current row: its column is ceil(q + r / d), 0 <= r < d,
// kept in `column`; each row adds dq + dr / d. R holds the remainders:
// 64 bits when every d of the polygon is below 2^62, else 128.
template <typename R> struct Crossing {
    int64_t column, q, dq, end;
    R r, dr, d;

    void start(const Edge &e, int64_t y, int shift)
    {
        const int64_t one = int64_t{1} << shift, half = one / 2, centre = y * one + half;
        const Wide d_wide = Wide(e.yb - e.yt) * one;
        const Wide at = Wide(e.xt - half) * (e.yb - e.yt) + Wide(centre - e.yt) * (e.xb - e.xt);
        const Wide q_wide = floor_div(at, d_wide), step = Wide(e.xb - e.xt) * one;
        const Wide dq_wide = floor_div(step, d_wide);
        q = int64_t(q_wide);
        dq = int64_t(dq_wide);
        r = R(at - q_wide * d_wide);
        dr = R(step - dq_wide * d_wide);
        d = R(d_wide);
        end = e.end;
        column = q + (r != 0);
    }
    void next_row() // without a branch: the carry is as likely as not
    {
        r += dr;
        const bool carry = r >= d;
        q += dq + carry;
        r -= carry ? d : R(0);
        column = q + (r != 0);
    }
};

// The fill's edges and crossings, grown as needed and kept.
struct FillBuffers {
    Edge *edges = nullptr;
    void *crossings = nullptr; // room for as many Crossing<Wide>
    size_t capacity = 0;
};
FillBuffers buffers;

bool reserve_edges(size_t n)
{
    if (n <= buffers.capacity)
        return true;
    size_t want = std::max(n, buffers.capacity * 2);
    Edge *e = static_cast<Edge *>(std::realloc(buffers.edges, want * sizeof(Edge)));
    if (!e)
        return false;
    buffers.edges = e;
    void *c = std::realloc(buffers.crossings, want * sizeof(Crossing<Wide>));
    if (!c)
        return false;
    buffers.crossings = c;
    buffers.capacity = want;
    return true;
}

// Keeps the edge from (ax, ay) to (bx, by) if it can change a pixel in the
// clip rectangle: it crosses a centre row there and not wholly right of it.
bool take_edge(Edge &e, int64_t ax, int64_t ay, int64_t bx, int64_t by, int shift,
               const ClipRect &clip)
{
    if (ay == by)
        return false; // crosses no centre row: the rule makes no use of it
    if (ay > by) {
        std::swap(ax, bx);
        std::swap(ay, by);
    }
    const int64_t one = int64_t{1} << shift, half = one / 2;
    e.xt = ax, e.yt = ay, e.xb = bx, e.yb = by;
    e.first = std::max(ceil_div(ay - half, one), int64_t{clip.y1});
    e.end = std::min(ceil_div(by - half, one), int64_t{clip.y2} + 1);
    return e.first < e.end && ceil_div(std::min(ax, bx) - half, one) <= clip.x2;
}

// Whether every remainder of the edge fits 64 bits with room for a sum:
// d and the step's remainder below 2^62.
bool narrow(const Edge &e, int shift)
{
    const int64_t limit = int64_t{1} << (62 - shift);
    return e.yb - e.yt < limit && e.xb - e.xt < limit && e.xt - e.xb < limit;
}

// Inserts c into the crossings a[0..n-1], kept in order of their columns.
template <typename R> void insert(Crossing<R> *a, size_t n, const Crossing<R> &c)
{
    for (; n > 0 && a[n - 1].column > c.column; --n)
        a[n] = a[n - 1];
    a[n] = c;
}

// The rows of the clip rectangle that the count edges (sorted by first
// row) cross, each row's spans between its crossings paired in order.
template <typename R>
void fill_rows(FrameBlock *block, const Edge *edges, size_t count, int shift, const ClipRect &clip)
{
    Crossing<R> *active = static_cast<Crossing<R> *>(buffers.crossings);
    const Pen pen = fb_pen(block);
    size_t next = 0, live = 0;
    for (int64_t y = clip.y1; y <= clip.y2; ++y) {
        if (live == 0) { // skip the rows above the next edge
            if (next == count)
                break;
            y = std::max(y, edges[next].first);
        }
        for (; next < count && edges[next].first <= y; ++next) {
            Crossing<R> c;
            c.start(edges[next], y, shift);
            insert(active, live++, c);
        }
        // An odd one out is paired with an edge left out right of the clip.
        uint8_t *row = fb_pixel(block, 0, uint32_t(y));
        for (size_t k = 0; k < live; k += 2) {
            const int64_t lo = std::max(active[k].column, int64_t{clip.x1});
            const int64_t hi =
                k + 1 < live ? std::min(active[k + 1].column - 1, int64_t{clip.x2}) : clip.x2;
            if (lo <= hi)
                put_span(row + lo, size_t(hi - lo + 1), pen);
        }
        // Edges that end here leave; the others step on, kept in order of
        // their columns by insertion (they swap only where edges cross).
        size_t kept = 0;
        for (size_t k = 0; k < live; ++k) {
            if (active[k].end <= y + 1)
                continue;
            if (kept != k)
                active[kept] = active[k];
            active[kept].next_row();
            for (size_t j = kept++; j > 0 && active[j - 1].column > active[j].column; --j)
                std::swap(active[j - 1], active[j]);
        }
        live = kept;
    }
}

// Fills the polygon of n vertices vertex(i, &x, &y), in units of 2^-shift
// pixels. false when its edges could not be kept (nothing is drawn).
template <typename Vertex>
bool fill_units(FrameBlock *block, size_t n, int shift, const ClipRect &clip, Vertex vertex)
{
    if (!reserve_edges(n))
        return false;
    size_t count = 0;
    bool all_narrow = true;
    for (size_t i = 0; i < n; ++i) {
        int64_t ax, ay, bx, by;
        vertex(i, &ax, &ay);
        vertex(i + 1 == n ? 0 : i + 1, &bx, &by);
        Edge &e = buffers.edges[count];
        if (take_edge(e, ax, ay, bx, by, shift, clip)) {
            all_narrow = all_narrow && narrow(e, shift);
            ++count;
        }
    }
    Edge *edges = buffers.edges;
    std::sort(edges, edges + count, [](const Edge &a, const Edge &b) { return a.first < b.first; });
    if (all_narrow)
        fill_rows<int64_t>(block, edges, count, shift, clip);
    else
        fill_rows<Wide>(block, edges, count, shift, clip);
    return true;
}

void fill_polygon(FrameBlock *block, const int32_t *xy, uint32_t n)
{
    const ClipRect &clip = fb_state.clip;
    if (is_empty(clip))
        return;
    // Whole pixels in half-pixel units: centres fall on odd units.
    fill_units(block, n, 1, clip, [xy](size_t i, int64_t *x, int64_t *y) {
        *x = int64_t{xy[2 * i]} * 2;
        *y = int64_t{xy[2 * i + 1]} * 2;
    });
}

void thick_line(FrameBlock *block, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t width)
{
    const ClipRect &clip = fb_state.clip;
    if (is_empty(clip))
        return;
    int64_t corners[8];
    thick_line_corners(x1, y1, x2, y2, width, corners);
    fill_units(block, 4, kThickShift, clip, [&corners](size_t i, int64_t *x, int64_t *y) {
        *x = corners[2 * i];
        *y = corners[2 * i + 1];
    });
}

} // namespace
} // namespace fb

extern "C" void fb_polygon(const int32_t *xy, uint32_t n)
{
    FrameBlock *block = fb::open_block();
    if (!block)
        return;
    fb::draw_outline(block, xy, n);
    fb_raise_frame_flag(block);
}

extern "C" void fb_fill_polygon(const int32_t *xy, uint32_t n)
{
    FrameBlock *block = fb::open_block();
    if (!block)
        return;
    if (!xy || n < 3)
        fb::draw_outline(block, xy, n);
    else
        fb::fill_polygon(block, xy, n);
    fb_raise_frame_flag(block);
}

extern "C" void fb_thick_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t width)
{
    FrameBlock *block = fb::open_block();
    if (!block)
        return;
    if (width <= 1) {
        const int32_t xy[4] = {x1, y1, x2, y2};
        fb::draw_outline(block, xy, 2);
    } else {
        fb::thick_line(block, x1, y1, x2, y2, width);
    }
    fb_raise_frame_flag(block);
}
