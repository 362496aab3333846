// SPDX-License-Identifier: MIT
// Polygon outlines and fills, and thick lines: hand-made cases pin down the
// boundary rules; tables of shapes, under clip rectangles and in every draw
// mode, hold the library to the exact per-centre model; and tilings drawn
// in XOR show that shared edges are covered once.
#include "reference_draw.h"
#include "surface_fixture.h"
#include "thick_corners.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Polygon = Surface;

constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;

enum Op { kOutline, kFill, kThick };

// A call and its values, kept in place (a table of vectors trips the
// compiler's warnings).
struct Shape {
    Shape(Op o, std::initializer_list<int32_t> values) : op(o), count(uint32_t(values.size()))
    {
        std::copy(values.begin(), values.end(), xy.begin());
    }
    Shape(Op o, const std::vector<int32_t> &values) : op(o), count(uint32_t(values.size()))
    {
        std::copy(values.begin(), values.end(), xy.begin());
    }
    const int32_t *data() const
    {
        return count ? xy.data() : nullptr;
    }
    Op op;
    uint32_t count;
    std::array<int32_t, 20> xy{}; // kThick: x1, y1, x2, y2, width
};

std::string str(const Shape &k)
{
    const char *names[] = {"fb_polygon", "fb_fill_polygon", "fb_thick_line"};
    std::ostringstream o;
    o << names[k.op] << "(";
    for (size_t i = 0; i < k.count; ++i)
        o << (i ? ", " : "") << k.xy[i];
    o << ")";
    return o.str();
}

void draw(const Shape &k)
{
    const uint32_t n = k.count / 2;
    switch (k.op) {
    case kOutline:
        return fb_polygon(k.data(), n);
    case kFill:
        return fb_fill_polygon(k.data(), n);
    case kThick:
        return fb_thick_line(k.xy[0], k.xy[1], k.xy[2], k.xy[3], uint32_t(k.xy[4]));
    }
}

void draw(FrameBlock *model, const ref::Edges &e, const Shape &k)
{
    const uint32_t n = k.count / 2;
    switch (k.op) {
    case kOutline:
        return ref::polygon(model, e, k.data(), n);
    case kFill:
        return ref::fill_polygon(model, e, k.data(), n);
    case kThick:
        return ref::thick_line(model, e, k.xy[0], k.xy[1], k.xy[2], k.xy[3], uint32_t(k.xy[4]));
    }
}

void background(uint8_t (*pixels)[FB_WIDTH])
{
    for (int y = 0; y < FB_HEIGHT; ++y)
        for (int x = 0; x < FB_WIDTH; ++x)
            pixels[y][x] = uint8_t(x * 7 + y * 13);
}

// In every draw mode, on a busy picture, the library and the model agree,
// and the call raises frame_flag.
void expect_as_model(FrameBlock *block, const ref::Edges &e, const Shape &k)
{
    fb_set_clip(e.clip_x1, e.clip_y1, e.clip_x2, e.clip_y2);
    expect_as_model(
        block, {FB_MODE_SET, FB_MODE_OR, FB_MODE_XOR, FB_MODE_AND}, background, [&] { draw(k); },
        [&](FrameBlock *model) { draw(model, e, k); }, str(k) + ": ");
    fb_set_clip(0, 0, FB_WIDTH - 1, FB_HEIGHT - 1);
}

Writes box(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
    Writes w;
    for (uint32_t y = y1; y <= y2; ++y)
        w.hspan(y, x1, x2);
    return w;
}

struct WritesCase {
    const char *name;
    Shape shape;
    Writes expected;
};

TEST_F(Polygon, WritesExactlyTheseOnce)
{
    const WritesCase cases[] = {
        {"fill: a square of corners takes the pixels inside",
         {kFill, {2, 3, 6, 3, 6, 5, 2, 5}},
         box(2, 3, 5, 4)},
        {"fill: the other way round, the same", {kFill, {2, 5, 6, 5, 6, 3, 2, 3}}, box(2, 3, 5, 4)},
        {"fill: a centre on a right edge is outside",
         {kFill, {0, 0, 4, 0, 0, 4}},
         Writes().hspan(0, 0, 2).hspan(1, 0, 1).point(0, 2)},
        {"fill: a centre on a left edge is inside",
         {kFill, {4, 0, 4, 4, 0, 4}},
         Writes().point(3, 0).hspan(1, 2, 3).hspan(2, 1, 3).hspan(3, 0, 3)},
        {"fill: a bow tie, filled where it winds once",
         {kFill, {0, 0, 4, 4, 4, 0, 0, 4}},
         Writes().point(0, 1).point(0, 2).point(3, 0).hspan(1, 2, 3).hspan(2, 2, 3).point(3, 3)},
        {"fill: no area, nothing", {kFill, {0, 0, 5, 5, 10, 10}}, Writes()},
        {"fill: one point is a point", {kFill, {7, 8}}, Writes().point(7, 8)},
        {"fill: two points the segment, its end once",
         {kFill, {0, 0, 2, 1}},
         Writes().point(0, 0).point(1, 0).point(2, 1)},
        {"fill: off the picture's top left, cut",
         {kFill, {-5, -5, 3, -5, 3, 2, -5, 2}},
         box(0, 0, 2, 1)},
        {"fill: the whole range covers the picture",
         {kFill, {kMin, kMin, kMax, kMin, kMax, kMax, kMin, kMax}},
         box(0, 0, 639, 479)},
        {"outline: a square's corners once",
         {kOutline, {1, 1, 4, 1, 4, 3, 1, 3}},
         Writes().hspan(1, 1, 4).hspan(3, 1, 4).point(1, 2).point(4, 2)},
        {"outline: where edges cross, once",
         {kOutline, {0, 0, 4, 4, 4, 0, 0, 4}},
         Writes()
             .point(0, 0)
             .point(1, 1)
             .point(2, 2)
             .point(3, 3)
             .point(4, 4)
             .point(4, 0)
             .point(3, 1)
             .point(1, 3)
             .point(0, 4)
             .vspan(4, 1, 3)
             .vspan(0, 1, 3)},
        {"outline: a line out and back, once",
         {kOutline, {0, 5, 3, 5, 0, 5}},
         Writes().hspan(5, 0, 3)},
        {"outline: NULL-like, no points", {kOutline, {}}, Writes()},
        {"thick: width 3 along x, square ends", {kThick, {10, 10, 20, 10, 3}}, box(9, 9, 21, 11)},
        {"thick: width 2 down y, centres on the right and bottom edges outside",
         {kThick, {10, 10, 10, 20, 2}},
         box(9, 9, 10, 20)},
        {"thick: no length is a square", {kThick, {5, 5, 5, 5, 4}}, box(3, 3, 6, 6)},
        {"thick: width 1 is the cut line, its end once",
         {kThick, {-2, 0, 2, 1, 1}},
         Writes().point(0, 0).point(1, 1).point(2, 1)},
        {"thick: width 0 too",
         {kThick, {3, 4, 4, 5, 0}},
         Writes().point(3, 4).point(4, 4).point(4, 5)},
    };
    for (const WritesCase &c : cases) {
        SCOPED_TRACE(c.name);
        expect_writes(
            block, [&] { draw(c.shape); }, c.expected);
        expect_as_model(block, ref::Edges{true}, c.shape); // the model agrees with the case
    }
}

TEST_F(Polygon, NullAndNoPointsDrawNothingButRaiseTheFlag)
{
    for (auto call : {+[] { fb_polygon(nullptr, 5); }, +[] { fb_fill_polygon(nullptr, 5); },
                      +[] {
                          const int32_t xy[2] = {1, 1};
                          fb_fill_polygon(xy, 0);
                      }})
        expect_writes(block, call, Writes());
}

const ref::Edges kClips[] = {
    {true, 0, 0, 639, 479},        // the whole picture
    {true, 100, 50, 199, 149},     // a part
    {true, 600, 479, 10, 400},     // corners the other way round
    {true, -100, -100, 50, 10000}, // reaching off the picture
    {true, 5, 5, 5, 5},            // one pixel
    {true, 700, 0, 800, 479},      // off the picture: nothing
};

TEST_F(Polygon, ShapesAsTheModelUnderEveryClip)
{
    const Shape shapes[] = {
        {kFill, {100, 20, 600, 300, 30, 470}},
        {kFill, {320, 10, 630, 470, 10, 470, 320, 10}}, // a vertex repeated
        {kFill, {0, 0, 639, 0, 639, 479, 0, 479, 320, 240}},
        {kFill, {-1000, 240, 320, -1000, 2000, 240, 320, 3000}},
        {kFill, {kMin, kMin, kMax, 0, kMin, kMax}},
        {kFill, {kMax, kMax, kMin, 5, kMax, kMin, 300, 200}},
        {kFill, {50, 50, 600, 400, 600, 50, 50, 400, 320, 10, 320, 470}},
        {kOutline, {100, 20, 600, 300, 30, 470, 620, 5}},
        {kOutline, {kMin, kMin, kMax, kMax, kMax, kMin, kMin, kMax}},
        {kOutline, {-50, 240, 320, -30, 700, 240, 320, 500}},
        {kThick, {50, 60, 590, 400, 9}},
        {kThick, {600, 20, 40, 460, 2}},
        {kThick, {320, 240, 321, 300, 25}},
        {kThick, {-100000, 100, 100000, 300, 40}},
        {kThick, {kMin, kMin, kMax, kMax, 64}},
        {kThick, {kMax, 0, kMin, 479, 1000}},
        {kThick, {0, 240, 639, 240, -1}}, // width 2^32 - 1
    };
    for (const Shape &k : shapes)
        for (const ref::Edges &e : kClips) {
            SCOPED_TRACE(str(k) + ", clip " + std::to_string(e.clip_x1) + ", " +
                         std::to_string(e.clip_y1) + ", " + std::to_string(e.clip_x2) + ", " +
                         std::to_string(e.clip_y2));
            expect_as_model(block, e, k);
        }
}

TEST_F(Polygon, RandomShapesAsTheModel)
{
    std::mt19937 rng(20261225);
    auto coordinate = [&](int spread) { return int32_t(rng() % (2 * spread + 1)) - spread + 320; };
    for (int i = 0; i < 60; ++i) {
        const int spread = i % 3 == 0 ? 2000 : 400;
        const Op op = Op(i % 3);
        const uint32_t n = op == kThick ? 2 : 3 + rng() % 7;
        std::vector<int32_t> values;
        for (uint32_t j = 0; j < 2 * n; ++j)
            values.push_back(coordinate(spread));
        if (op == kThick)
            values.push_back(int32_t(rng() % 40));
        const Shape k(op, values);
        SCOPED_TRACE(str(k));
        expect_as_model(block, kClips[i % 4], k);
    }
}

// Self-intersecting polygons whose rows are crossed many times over: random
// points, stars that cross every edge with many others, zigzags whose
// edges meet in the same columns (where crossings cancel in pairs), edges
// from far off the picture, and edges left of the clip rectangle, which
// only change a row's parity. Up to 8 edges in the clip rectangle and
// beyond take different paths, so the counts straddle that. Drawn in XOR,
// where a pixel written twice shows.
std::vector<int32_t> crossing_polygon(std::mt19937 &rng, int kind, const ref::Edges &clip)
{
    auto in = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
    };
    const uint32_t n = in(0, 3) == 0 ? uint32_t(in(4, 12)) : uint32_t(in(13, 160));
    std::vector<int32_t> xy;
    auto add = [&](int64_t x, int64_t y) {
        xy.push_back(int32_t(std::clamp<int64_t>(x, kMin, kMax)));
        xy.push_back(int32_t(std::clamp<int64_t>(y, kMin, kMax)));
    };
    switch (kind) {
    case 0: // anywhere on the picture and a little off it
        for (uint32_t i = 0; i < n; ++i)
            add(in(-20, 660), in(-20, 500));
        break;
    case 1: { // a star {n/k}: every edge crosses many
        const double cx = in(100, 540), cy = in(100, 380), r = in(50, 400);
        uint32_t k = n / 2 - 1;
        while (std::gcd(n, k) != 1)
            --k;
        for (uint32_t i = 0; i < n; ++i) {
            const double t = 2 * 3.14159265358979 * double(i * k % n) / n;
            add(std::lround(cx + r * std::cos(t)), std::lround(cy + r * std::sin(t)));
        }
        break;
    }
    case 2: { // up and down between a few columns: edges share columns
        const int32_t columns[] = {in(0, 639), in(0, 639), in(0, 639), in(-50, 700)};
        for (uint32_t i = 0; i < n; ++i) {
            const int32_t x = columns[in(0, 3)] + (in(0, 3) == 0 ? in(-1, 1) : 0);
            add(x, i % 2 ? in(-10, 100) : in(380, 490));
        }
        break;
    }
    case 3: // mixed with points anywhere in the 32-bit range
        for (uint32_t i = 0; i < n; ++i) {
            if (in(0, 2) == 0)
                add(in(kMin, kMax), in(kMin, kMax));
            else
                add(in(0, 639), in(0, 479));
        }
        break;
    default: { // mostly left of the clip rectangle
        const int32_t x1 = std::min(clip.clip_x1, clip.clip_x2);
        for (uint32_t i = 0; i < n; ++i)
            add(in(0, 4) ? int64_t(x1) - in(0, 3000) : int64_t(x1) + in(0, 100), in(-100, 580));
        break;
    }
    }
    return xy;
}

TEST_F(Polygon, ManyCrossingsAsTheModel)
{
    std::mt19937 rng(20261231);
    for (int i = 0; i < 40; ++i) {
        const ref::Edges &clip = kClips[i / 5 % 4];
        const std::vector<int32_t> xy = crossing_polygon(rng, i % 5, clip);
        const uint32_t n = uint32_t(xy.size() / 2);
        const bool outline = i % 4 == 3; // the outlines' model costs more: a quarter
        SCOPED_TRACE("case " + std::to_string(i) + ": " + std::to_string(n) + " points" +
                     (outline ? ", and the outline" : ""));
        fb_set_clip(clip.clip_x1, clip.clip_y1, clip.clip_x2, clip.clip_y2);
        expect_as_model(
            block, {FB_MODE_XOR}, background, [&] { fb_fill_polygon(xy.data(), n); },
            [&](FrameBlock *model) { ref::fill_polygon(model, clip, xy.data(), n); }, "fill: ");
        if (outline)
            expect_as_model(
                block, {FB_MODE_XOR}, background, [&] { fb_polygon(xy.data(), n); },
                [&](FrameBlock *model) { ref::polygon(model, clip, xy.data(), n); }, "outline: ");
        fb_set_clip(0, 0, FB_WIDTH - 1, FB_HEIGHT - 1);
    }
}

// Draws each polygon once in XOR with colour 1 on a cleared picture.
void xor_all(FrameBlock *block, const std::vector<std::vector<int32_t>> &polygons)
{
    block->draw_mode = FB_MODE_XOR;
    fb_set_color(1);
    for (const auto &p : polygons)
        fb_fill_polygon(p.data(), uint32_t(p.size() / 2));
    block->draw_mode = FB_MODE_SET;
}

// A grid of points moved at random, some off the picture, each cell cut
// into two triangles along a random diagonal.
std::vector<std::vector<int32_t>> random_triangulation(std::mt19937 &rng)
{
    const int cols = 9, rows = 7;
    std::vector<int32_t> px, py;
    for (int j = 0; j <= rows; ++j)
        for (int i = 0; i <= cols; ++i) {
            const bool inner_x = i > 0 && i<cols, inner_y = j> 0 && j < rows;
            px.push_back(-30 + i * 700 / cols + (inner_x ? int32_t(rng() % 61) - 30 : 0));
            py.push_back(-30 + j * 540 / rows + (inner_y ? int32_t(rng() % 61) - 30 : 0));
        }
    std::vector<std::vector<int32_t>> triangles;
    auto at = [&](int i, int j) { return j * (cols + 1) + i; };
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < cols; ++i) {
            int a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            if (rng() & 1) {
                triangles.push_back({px[a], py[a], px[b], py[b], px[c], py[c]});
                triangles.push_back({px[a], py[a], px[c], py[c], px[d], py[d]});
            } else {
                triangles.push_back({px[a], py[a], px[b], py[b], px[d], py[d]});
                triangles.push_back({px[b], py[b], px[c], py[c], px[d], py[d]});
            }
        }
    return triangles;
}

TEST_F(Polygon, TilingsCoverEachPixelOnce)
{
    std::mt19937 rng(7);
    std::vector<int32_t> fan_outline;
    std::vector<std::vector<int32_t>> fan;
    for (int i = 0; i < 12; ++i) { // a convex dodecagon, and its fan from a point inside
        const double t = i * 3.14159265358979 / 6;
        fan_outline.push_back(int32_t(320 + 200 * std::cos(t)));
        fan_outline.push_back(int32_t(240 + 180 * std::sin(t)));
    }
    for (int i = 0; i < 12; ++i) {
        const int j = (i + 1) % 12;
        fan.push_back({301, 247, fan_outline[2 * i], fan_outline[2 * i + 1], fan_outline[2 * j],
                       fan_outline[2 * j + 1]});
    }
    struct Tiling {
        const char *name;
        std::vector<std::vector<int32_t>> pieces;
        std::vector<int32_t> whole; // empty: the whole picture
    } tilings[] = {
        {"random triangles over the picture", random_triangulation(rng), {}},
        {"another", random_triangulation(rng), {}},
        {"a fan", fan, fan_outline},
        {"two squares sharing an edge",
         {{10, 10, 50, 10, 50, 50, 10, 50}, {50, 50, 90, 50, 90, 10, 50, 10}},
         {10, 10, 90, 10, 90, 50, 10, 50}},
        {"two triangles sharing a sloped edge, both ways round",
         {{10, 10, 200, 137, 10, 300}, {200, 137, 10, 10, 300, 20}},
         {10, 10, 300, 20, 200, 137, 10, 300}},
    };
    static uint8_t want[FB_HEIGHT][FB_WIDTH];
    for (const Tiling &t : tilings) {
        SCOPED_TRACE(t.name);
        std::memset(want, 0, sizeof want);
        if (t.whole.empty()) {
            std::memset(want, 1, sizeof want);
        } else {
            clear(0);
            fb_set_color(1);
            fb_fill_polygon(t.whole.data(), uint32_t(t.whole.size() / 2));
            std::memcpy(want, block->pixels, sizeof want);
        }
        clear(0);
        xor_all(block, t.pieces);
        EXPECT_EQ(first_difference(block->pixels, want), "") << "once over";
        xor_all(block, t.pieces);
        std::memset(want, 0, sizeof want);
        EXPECT_EQ(first_difference(block->pixels, want), "") << "twice over: as it was";
    }
}

TEST_F(Polygon, ThickLineCornersAreTheRectangle)
{
    struct Case {
        int32_t x1, y1, x2, y2;
        uint32_t width;
        int64_t corners[8]; // in 1/65536 pixels
    } cases[] = {
        // (10.5, 10.5) to (20.5, 10.5), 3 wide: 1.5 beyond each end and each side
        {10,
         10,
         20,
         10,
         3,
         {9 << 16, 12 << 16, 22 << 16, 12 << 16, 22 << 16, 9 << 16, 9 << 16, 9 << 16}},
        // no length: an upright square
        {0, 0, 0, 0, 2, {-32768, 98304, 98304, 98304, 98304, -32768, -32768, -32768}},
        // 3-4-5: the half-width 32768 * 5 along (0.6, 0.8), exact
        {0, 0, 3, 4, 5, {-196608, 0, 196608, 524288, 458752, 327680, 65536, -196608}},
    };
    for (const Case &c : cases) {
        int64_t got[8];
        fb::thick_line_corners(c.x1, c.y1, c.x2, c.y2, c.width, got);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(got[i], c.corners[i]) << "corner coordinate " << i;
    }
}

} // namespace
