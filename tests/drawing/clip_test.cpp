// SPDX-License-Identifier: MIT
// The signed cut of spans and rectangles at a clip rectangle: tables of
// cases, then every combination of edge and extreme values against a
// pixel-by-pixel count of what lies inside.
#include "clip.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <sstream>
#include <string>

namespace
{

using fb::ClipRect;
using fb::kNothing;
using fb::kWholePicture;

// Kept as 64-bit values so the tables can mix them with kMin64 and kMax64 in the same int64_t
// fields.
constexpr int64_t kMin32 = INT32_MIN, kMax32 = INT32_MAX;
constexpr int64_t kMin64 = INT64_MIN, kMax64 = INT64_MAX;

// A part of the picture, and one that reaches off it on every side.
constexpr ClipRect kPart{100, 50, 199, 149};
// Shares columns 0 to 50 and all 480 rows with the picture, so a cut at this clip alone would let
// through -100 or row 1000; the picture's own edges must count as well.
constexpr ClipRect kOverhanging{-100, -100, 50, 1000};
// Its width, x2 - x1 + 1, does not fit in 32 bits, so a cut that computed it there would go wrong.
constexpr ClipRect kHuge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
// Not empty in itself, and its rows 0 to 10 exist, but column 700 is past the last one, 639: no
// pixel is common to both.
constexpr ClipRect kOffPicture{700, 0, 800, 10};

// Rectangles are compared as text, so a failed check prints all four edges, such as {10, 20, 30,
// 40}.
std::string str(const ClipRect &r)
{
    std::ostringstream s;
    s << "{" << r.x1 << ", " << r.y1 << ", " << r.x2 << ", " << r.y2 << "}";
    return s.str();
}

// The ends count only when something is left: 5 and 20 give "5..20", while two empty results
// compare equal whatever lo and hi hold.
std::string range(bool any, int64_t lo, int64_t hi)
{
    return any ? std::to_string(lo) + ".." + std::to_string(hi) : "nothing";
}

// When kept is false, lo and hi are mere placeholders that no check reads.
struct SpanCase {
    const char *what;
    int64_t line, a, b; // the row (or column) and the span's ends on it
    ClipRect clip;
    bool kept;
    uint32_t lo, hi;
};

// Nothing left leaves *lo and *hi as they were.
void expect_cut(const SpanCase &c, bool column)
{
    SCOPED_TRACE(c.what);
    // 12345 is past every row and column, so no correct cut can yield it and any write to either
    // variable shows.
    uint32_t lo = 12345, hi = 12345;
    bool kept = column ? fb::clip_vspan(c.line, c.a, c.b, c.clip, &lo, &hi)
                       : fb::clip_span(c.line, c.a, c.b, c.clip, &lo, &hi);
    EXPECT_EQ(range(kept, lo, hi), range(c.kept, c.lo, c.hi));
    if (!kept) {
        EXPECT_TRUE(lo == 12345 && hi == 12345) << "left alone";
    }
}

// Ends are inclusive and come in either order: 20 to 5 is the same span as 5 to 20, and the result
// is always ascending.
TEST(ClipSpan, CutsARowSpanToTheClipAndThePicture)
{
    // The near misses sit one step outside an edge: against kPart, a span ending at 99 keeps
    // nothing because column 100 is the first one in, and row 149 is the last row that still
    // counts.
    const SpanCase cases[] = {
        {"inside", 10, 5, 20, kWholePicture, true, 5, 20},
        {"inverted", 10, 20, 5, kWholePicture, true, 5, 20},
        {"one pixel in the last corner", 479, 639, 639, kWholePicture, true, 639, 639},
        {"off the left", 10, -5, 3, kWholePicture, true, 0, 3},
        {"off the right", 10, 630, 700, kWholePicture, true, 630, 639},
        {"off both sides", 10, kMin32, kMax32, kWholePicture, true, 0, 639},
        {"off both sides, 64 bits", 10, kMax64, kMin64, kWholePicture, true, 0, 639},
        {"wholly left", 10, -10, -1, kWholePicture, false, 0, 0},
        {"wholly right", 10, 640, kMax32, kWholePicture, false, 0, 0},
        {"row above", -1, 0, 10, kWholePicture, false, 0, 0},
        {"row below", 480, 0, 10, kWholePicture, false, 0, 0},
        {"row far above", kMin64, kMin64, kMax64, kWholePicture, false, 0, 0},
        {"row far below", kMax32, 0, 10, kWholePicture, false, 0, 0},
        {"part: cut both ends", 60, 0, 639, kPart, true, 100, 199},
        {"part: inverted", 60, 150, 120, kPart, true, 120, 150},
        {"part: its edges", 149, 199, 100, kPart, true, 100, 199},
        {"part: just left", 60, 0, 99, kPart, false, 0, 0},
        {"part: just right", 60, 200, 300, kPart, false, 0, 0},
        {"part: row above", 49, 0, 639, kPart, false, 0, 0},
        {"part: row below", 150, 0, 639, kPart, false, 0, 0},
        {"overhanging clip: picture's left", 479, -5, 100, kOverhanging, true, 0, 50},
        {"overhanging clip: row below the picture", 480, 0, 10, kOverhanging, false, 0, 0},
        {"overhanging clip: row above the picture", -1, 0, 10, kOverhanging, false, 0, 0},
        {"huge clip", 0, kMin64, kMax64, kHuge, true, 0, 639},
        {"clip off the picture", 5, 0, 1000, kOffPicture, false, 0, 0},
        {"empty clip", 0, 0, 639, kNothing, false, 0, 0},
        {"inverted clip", 5, 0, 639, ClipRect{10, 0, 9, 479}, false, 0, 0},
    };
    for (const SpanCase &c : cases)
        expect_cut(c, false);
}

// The limits trade places here: the line is a column, valid up to 639, and the span runs over
// rows, valid up to 479. Mixing up width and height would fail the cases at 479, 480 and 640.
TEST(ClipSpan, CutsAColumnSpanToTheClipAndThePicture)
{
    const SpanCase cases[] = {
        {"inside", 10, 5, 20, kWholePicture, true, 5, 20},
        {"inverted", 639, 479, 0, kWholePicture, true, 0, 479},
        {"off the top", 10, -5, 3, kWholePicture, true, 0, 3},
        {"off the bottom", 10, 470, 640, kWholePicture, true, 470, 479},
        {"off both ends", 10, kMax32, kMin32, kWholePicture, true, 0, 479},
        {"wholly below", 10, 480, kMax64, kWholePicture, false, 0, 0},
        {"column left", -1, 0, 10, kWholePicture, false, 0, 0},
        {"column right", 640, 0, 10, kWholePicture, false, 0, 0},
        {"part: cut both ends", 150, 0, 479, kPart, true, 50, 149},
        {"part: column left of it", 99, 0, 479, kPart, false, 0, 0},
        {"overhanging clip", 0, kMin64, kMax64, kOverhanging, true, 0, 479},
        {"empty clip", 0, 0, 479, kNothing, false, 0, 0},
    };
    for (const SpanCase &c : cases)
        expect_cut(c, true);
}

// Each axis is ordered and cut on its own: 150 to 300 by 100 to 300 against kPart becomes 150 to
// 199 by 100 to 149. If either axis keeps nothing, the whole rectangle is gone.
TEST(ClipRectangle, CutsCornersInAnyOrderToTheClipAndThePicture)
{
    struct Case {
        const char *what;
        int64_t x1, y1, x2, y2;
        ClipRect clip;
        ClipRect want; // kNothing when nothing is left
    } cases[] = {
        {"inside", 10, 20, 30, 40, kWholePicture, {10, 20, 30, 40}},
        {"inverted corners", 30, 40, 10, 20, kWholePicture, {10, 20, 30, 40}},
        {"one pixel", 639, 479, 639, 479, kWholePicture, {639, 479, 639, 479}},
        {"off the left", -5, 10, 5, 20, kWholePicture, {0, 10, 5, 20}},
        {"off the top", 10, -5, 20, 5, kWholePicture, {10, 0, 20, 5}},
        {"off the right", 630, 10, 700, 20, kWholePicture, {630, 10, 639, 20}},
        {"off the bottom", 10, 470, 20, 500, kWholePicture, {10, 470, 20, 479}},
        {"over it all", kMin32, kMin32, kMax32, kMax32, kWholePicture, kWholePicture},
        {"over it all, inverted", kMax32, kMax32, kMin32, kMin32, kWholePicture, kWholePicture},
        {"over it all, 64 bits", kMax64, kMin64, kMin64, kMax64, kWholePicture, kWholePicture},
        {"wholly left", -10, 0, -1, 10, kWholePicture, kNothing},
        {"wholly right", 640, 0, kMax32, 10, kWholePicture, kNothing},
        {"wholly above", 0, kMin32, 10, -1, kWholePicture, kNothing},
        {"wholly below", 0, 480, 10, kMax64, kWholePicture, kNothing},
        {"part: the picture cut to it", 0, 0, 639, 479, kPart, kPart},
        {"part: a corner of it", 150, 100, 300, 300, kPart, {150, 100, 199, 149}},
        {"part: just left of it", 0, 0, 99, 479, kPart, kNothing},
        {"part: just below it", 0, 150, 639, 479, kPart, kNothing},
        {"overhanging clip", kMin32, kMin32, kMax32, kMax32, kOverhanging, {0, 0, 50, 479}},
        {"huge clip", -1, -1, 640, 480, kHuge, kWholePicture},
        {"clip off the picture", 0, 0, 639, 479, kOffPicture, kNothing},
        {"empty clip", 0, 0, 639, 479, kNothing, kNothing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Starts with values no case expects, so a result left unwritten fails. Unlike the span
        // cuts, clip_rect must store kNothing when nothing is left.
        ClipRect out{1, 2, 3, 4};
        bool kept = fb::clip_rect(c.x1, c.y1, c.x2, c.y2, c.clip, &out);
        EXPECT_EQ(kept, !(c.want == kNothing));
        EXPECT_EQ(str(out), str(c.want));
    }
}

// Corners may be in any order here too: rows 1000 to -100 become 0 to 479, and columns -100 to 50
// become 0 to 50.
TEST(ClipRectangle, AClipRectangleIsCutToThePicture)
{
    struct Case {
        int64_t x1, y1, x2, y2;
        ClipRect want;
    } cases[] = {
        {-100, 1000, 50, -100, {0, 0, 50, 479}},
        {kMax32, kMax32, kMin32, kMin32, kWholePicture},
        {700, 0, 800, 10, kNothing},
        {0, -2, 639, -1, kNothing},
    };
    for (const Case &c : cases) {
        ClipRect out;
        bool kept = fb::clip_to_picture(c.x1, c.y1, c.x2, c.y2, &out);
        EXPECT_EQ(str(out), str(c.want)) << c.x1 << ", " << c.y1 << ", " << c.x2 << ", " << c.y2;
        // The return value and the stored rectangle must tell the same story, since a caller may
        // go by either.
        EXPECT_EQ(kept, !fb::is_empty(out));
    }
}

// Values at and around every edge that matters, and the extremes.
const int64_t kValues[] = {kMin64, kMin32, -1000, -1,  0,   1,   49,  50,     99,
                           100,    199,    200,   479, 480, 639, 640, kMax32, kMax64};
// Six clips with 18 values for each of line, a and b make 34,992 combinations in the sweep.
const ClipRect kClips[] = {kWholePicture, kPart, kOverhanging, kHuge, kOffPicture, kNothing};

// Plain comparisons with inclusive edges and no subtraction, so even the 64-bit extremes cannot
// overflow.
bool inside(int64_t x, int64_t y, const ClipRect &c)
{
    return x >= 0 && x < FB_WIDTH && y >= 0 && y < FB_HEIGHT && x >= c.x1 && x <= c.x2 &&
           y >= c.y1 && y <= c.y2;
}

// The pixels of row or column `line` between a and b that are inside, found
// one by one: where the first and last are, and whether any is.
struct Found {
    bool any = false;
    int64_t lo = 0, hi = 0;
};

// Steps along the picture's 640 columns or 480 rows, not along the span, so a span from kMin64 to
// kMax64 costs no more than a short one.
Found scan(int64_t line, int64_t a, int64_t b, const ClipRect &clip, bool columns)
{
    Found f;
    const int64_t length = columns ? FB_HEIGHT : FB_WIDTH;
    for (int64_t v = 0; v < length; ++v) {
        bool in_span = (v >= a && v <= b) || (v >= b && v <= a);
        if (in_span && (columns ? inside(line, v, clip) : inside(v, line, clip))) {
            // lo stays at the first hit while hi follows the latest. The two describe the result
            // fully because the hits have no gaps: span, clip and picture are each one unbroken
            // run.
            f.lo = f.any ? f.lo : v;
            f.hi = v;
            f.any = true;
        }
    }
    return f;
}

// The expected values come from scan, which shares no arithmetic with the cuts under test.
TEST(ClipSweep, EveryEdgeAndExtremeAgreesWithAPixelByPixelCount)
{
    for (const ClipRect &clip : kClips) {
        for (int64_t line : kValues) {
            for (int64_t a : kValues) {
                for (int64_t b : kValues) {
                    SCOPED_TRACE(testing::Message() << "clip " << str(clip) << ", line " << line
                                                    << ", span " << a << ".." << b);
                    uint32_t lo = 0, hi = 0;
                    bool kept = fb::clip_span(line, a, b, clip, &lo, &hi);
                    Found row = scan(line, a, b, clip, false);
                    ASSERT_EQ(range(kept, lo, hi), range(row.any, row.lo, row.hi)) << "row";
                    // lo and hi may still hold the row's result; that is harmless, as range
                    // ignores them when nothing is kept.
                    kept = fb::clip_vspan(line, a, b, clip, &lo, &hi);
                    Found column = scan(line, a, b, clip, true);
                    ASSERT_EQ(range(kept, lo, hi), range(column.any, column.lo, column.hi))
                        << "column";
                    // The rectangle over columns b..line and rows line..a.
                    ClipRect out;
                    kept = fb::clip_rect(b, line, line, a, clip, &out);
                    // Row 0 with the clip's rows narrowed to 0 passes every row check, so the
                    // columns alone decide; the next scan does the same for rows along column 0.
                    Found across = scan(0, b, line, ClipRect{clip.x1, 0, clip.x2, 0}, false);
                    Found down = scan(0, line, a, ClipRect{0, clip.y1, 0, clip.y2}, true);
                    // With kPart, b = 200, line = 99 and a = 50, across is 100 to 199 and down is
                    // 50 to 99, so {100, 50, 199, 99} is wanted. The casts lose nothing, as scan
                    // finds only positions on the picture.
                    ClipRect want = across.any && down.any
                                        ? ClipRect{int32_t(across.lo), int32_t(down.lo),
                                                   int32_t(across.hi), int32_t(down.hi)}
                                        : kNothing;
                    ASSERT_EQ(kept, across.any && down.any) << "rectangle";
                    ASSERT_EQ(str(out), str(want)) << "rectangle";
                }
            }
        }
    }
}

} // namespace
