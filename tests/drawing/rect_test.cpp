// SPDX-License-Identifier: MIT
// Rectangle outlines and filled boxes: edges and rows off the picture are
// left out, extents clamped; corners twice for outlines, once for boxes.
#include "surface_fixture.h"

namespace
{

using Rect = Surface;

// Wraps modulo 2^32, so neg(-5) is 4294967291. As a coordinate it then sorts above every column
// and row, and lies past the right or bottom edge, not before the left or top one.
uint32_t neg(int v)
{
    return static_cast<uint32_t>(v);
}

struct RectCase {
    const char *name;
    uint32_t x1, y1, x2, y2;
    Writes expected;
};

Writes outline(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
    // Spans include both ends, so each corner falls in one row span and one column span and is
    // expected twice.
    return Writes().hspan(y1, x1, x2).hspan(y2, x1, x2).vspan(x1, y1, y2).vspan(x2, y1, y2);
}

Writes filled(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
    Writes w;
    // Needs y1 <= y2, or nothing is expected. A y2 of UINT32_MAX would never end the loop, so the
    // cases pass 479 here even where the call gets neg(-1).
    for (uint32_t y = y1; y <= y2; ++y)
        w.hspan(y, x1, x2);
    return w;
}

TEST_F(Rect, OutlineWritesTheseEdges)
{
    // With x1 = neg(-5) and x2 = 50, the sorted columns run from 50 to 4294967291: rows 10 and 60
    // stop at 639 and the far column is left out. With rows 600 to 4294967291 both row edges
    // vanish, and each column edge clamps to the single row 479.
    const RectCase cases[] = {
        {"whole picture, corners twice", 0, 0, 639, 479, outline(0, 0, 639, 479)},
        {"corners in any order", 400, 400, 80, 80, outline(80, 80, 400, 400)},
        {"left edge off the picture", neg(-5), 10, 50, 60,
         Writes().hspan(10, 50, 639).hspan(60, 50, 639).vspan(50, 10, 60)},
        {"top and bottom off the picture", 10, neg(-5), 50, 600,
         Writes().point(10, 479).point(50, 479)},
        {"both sides off the picture", 700, 10, 800, 20, Writes().point(639, 10).point(639, 20)},
        {"one row high", 10, 10, 20, 10,
         Writes().hspan(10, 10, 20).hspan(10, 10, 20).point(10, 10).point(20, 10)},
        {"a single point, four times", 7, 7, 7, 7, Writes().point(7, 7, 4)},
        {"wholly off the picture", 640, 480, 1000, 1000, Writes()},
    };
    for (const RectCase &c : cases) {
        SCOPED_TRACE(c.name);
        expect_writes(
            block, [&] { fb_rect(c.x1, c.y1, c.x2, c.y2); }, c.expected);
    }
}

TEST_F(Rect, BoxFillsEachPixelOnce)
{
    // Columns clamp but rows do not: 700 to 800 fills column 639, while rows 480 to 1000 write
    // nothing.
    const RectCase cases[] = {
        {"right-hand bar", 600, 0, 639, 479, filled(600, 0, 639, 479)},
        {"corners in any order", 639, 479, 600, 0, filled(600, 0, 639, 479)},
        {"rows past the bottom contribute nothing", 10, 470, 20, 500, filled(10, 470, 20, 479)},
        {"to the largest row there is", 10, 470, 20, neg(-1), filled(10, 470, 20, 479)},
        {"left edge clamped", neg(-5), 5, 20, 8, filled(20, 5, 639, 8)},
        {"whole picture", 0, 0, 639, 479, filled(0, 0, 639, 479)},
        {"full width, some rows", 639, 100, 0, 102, filled(0, 100, 639, 102)},
        {"beyond the right edge is the last column", 700, 3, 800, 4, filled(639, 3, 639, 4)},
        {"wholly below the picture", 0, 480, 639, 1000, Writes()},
    };
    for (const RectCase &c : cases) {
        SCOPED_TRACE(c.name);
        expect_writes(
            block, [&] { fb_box(c.x1, c.y1, c.x2, c.y2); }, c.expected);
    }
}

} // namespace
