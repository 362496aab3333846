// SPDX-License-Identifier: MIT
// Discs, ellipses, arcs and pie slices, each held to a plain model of its
// rule: the circle walk step by step for discs and arcs, the ellipse's
// inequality pixel by pixel, and the angle test per pixel for arcs and
// slices. Hand-made cases pin down radii, zero radii, the degree rules and
// the far ends of the 32-bit range; a seeded sweep covers every mode, cut
// and clip rectangle; slices and arcs must tile their circle exactly.
#include "angles.h"
#include "reference_draw.h"
#include "surface_fixture.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Curves = Surface;

constexpr int32_t kMin = INT32_MIN, kMax = INT32_MAX;

enum Op { kDisc, kEllipse, kFillEllipse, kArc, kPie };

struct Call {
    Op op;
    int32_t cx, cy, a, b = 0, c = 0; // radius (or rx, ry), then start and end
};

std::string str(const Call &k)
{
    const char *names[] = {"fb_disc", "fb_ellipse", "fb_fill_ellipse", "fb_arc", "fb_pie"};
    std::ostringstream o;
    o << names[k.op] << "(" << k.cx << ", " << k.cy << ", " << k.a;
    if (k.op != kDisc)
        o << ", " << k.b;
    if (k.op >= kArc)
        o << ", " << k.c;
    o << ")";
    return o.str();
}

void draw(const Call &k)
{
    switch (k.op) {
    case kDisc:
        return fb_disc(k.cx, k.cy, k.a);
    case kEllipse:
        return fb_ellipse(k.cx, k.cy, k.a, k.b);
    case kFillEllipse:
        return fb_fill_ellipse(k.cx, k.cy, k.a, k.b);
    case kArc:
        return fb_arc(k.cx, k.cy, k.a, k.b, k.c);
    case kPie:
        return fb_pie(k.cx, k.cy, k.a, k.b, k.c);
    }
}

// ---- the models ----------------------------------------------------------

using Mask = std::vector<uint8_t>; // FB_WIDTH * FB_HEIGHT, 1 where drawn

struct Clip {
    int32_t x1 = 0, y1 = 0, x2 = FB_WIDTH - 1, y2 = FB_HEIGHT - 1;
};

bool on_picture(int64_t x, int64_t y)
{
    return x >= 0 && x < FB_WIDTH && y >= 0 && y < FB_HEIGHT;
}

Mask circle_mask(int32_t cx, int32_t cy, int32_t r)
{
    Mask m(FB_WIDTH * FB_HEIGHT, 0);
    ref::circle_walk(cx, cy, r, [&](int64_t x, int64_t y) {
        if (on_picture(x, y))
            m[size_t(y * FB_WIDTH + x)] = 1;
    });
    return m;
}

// Each row from the circle's leftmost to its rightmost point there, found
// among all of the walk's points, on the picture or off it.
Mask disc_mask(int32_t cx, int32_t cy, int32_t r)
{
    Mask m(FB_WIDTH * FB_HEIGHT, 0);
    std::vector<int64_t> left(FB_HEIGHT, INT64_MAX), right(FB_HEIGHT, INT64_MIN);
    ref::circle_walk(cx, cy, r, [&](int64_t x, int64_t y) {
        if (y >= 0 && y < FB_HEIGHT) {
            left[size_t(y)] = std::min(left[size_t(y)], x);
            right[size_t(y)] = std::max(right[size_t(y)], x);
        }
    });
    for (int y = 0; y < FB_HEIGHT; ++y)
        for (int64_t x = std::max<int64_t>(left[size_t(y)], 0);
             x <= std::min<int64_t>(right[size_t(y)], FB_WIDTH - 1); ++x)
            m[size_t(y * FB_WIDTH + x)] = 1;
    return m;
}

bool in_ellipse(int64_t dx, int64_t dy, int64_t rx, int64_t ry)
{
    if (std::abs(dx) > rx || std::abs(dy) > ry)
        return false;
    return __int128(dx * dx) * (ry * ry) + __int128(dy * dy) * (rx * rx) <=
           __int128(rx * rx) * (ry * ry);
}

Mask ellipse_mask(int64_t cx, int64_t cy, int64_t rx, int64_t ry, bool outline)
{
    Mask m(FB_WIDTH * FB_HEIGHT, 0);
    // Only the box around it can hold a pixel.
    for (int64_t y = std::max<int64_t>(cy - ry, 0); y <= std::min<int64_t>(cy + ry, FB_HEIGHT - 1);
         ++y)
        for (int64_t x = std::max<int64_t>(cx - rx, 0);
             x <= std::min<int64_t>(cx + rx, FB_WIDTH - 1); ++x) {
            int64_t dx = x - cx, dy = y - cy;
            bool in = in_ellipse(dx, dy, rx, ry);
            if (in && outline)
                in = !(in_ellipse(dx - 1, dy, rx, ry) && in_ellipse(dx + 1, dy, rx, ry) &&
                       in_ellipse(dx, dy - 1, rx, ry) && in_ellipse(dx, dy + 1, rx, ry));
            m[size_t(y * FB_WIDTH + x)] = in;
        }
    return m;
}

void keep_in_sector(Mask &m, int64_t cx, int64_t cy, int32_t start, int32_t end)
{
    fb::Sector s{};
    bool any = fb::make_sector(start, end, &s);
    for (int64_t y = 0; y < FB_HEIGHT; ++y)
        for (int64_t x = 0; x < FB_WIDTH; ++x)
            if (uint8_t &p = m[size_t(y * FB_WIDTH + x)])
                p = any && fb::in_sector(s, x - cx, cy - y);
}

// The pixels a call draws, by the models; radii the walk can go through.
Mask model(const Call &k, const Clip &clip = {})
{
    Mask m(FB_WIDTH * FB_HEIGHT, 0);
    if (k.a >= 0 && (k.op == kDisc || k.op >= kArc || k.b >= 0)) {
        switch (k.op) {
        case kDisc:
            m = disc_mask(k.cx, k.cy, k.a);
            break;
        case kEllipse:
        case kFillEllipse:
            m = ellipse_mask(k.cx, k.cy, k.a, k.b, k.op == kEllipse);
            break;
        case kArc:
            m = circle_mask(k.cx, k.cy, k.a);
            keep_in_sector(m, k.cx, k.cy, k.b, k.c);
            break;
        case kPie:
            m = disc_mask(k.cx, k.cy, k.a);
            keep_in_sector(m, k.cx, k.cy, k.b, k.c);
            break;
        }
    }
    for (int y = 0; y < FB_HEIGHT; ++y)
        for (int x = 0; x < FB_WIDTH; ++x)
            if (x < std::min(clip.x1, clip.x2) || x > std::max(clip.x1, clip.x2) ||
                y < std::min(clip.y1, clip.y2) || y > std::max(clip.y1, clip.y2))
                m[size_t(y * FB_WIDTH + x)] = 0;
    return m;
}

Writes writes_of(const Mask &m)
{
    Writes w;
    for (uint32_t y = 0; y < FB_HEIGHT; ++y)
        for (uint32_t x = 0; x < FB_WIDTH; ++x)
            if (m[y * FB_WIDTH + x])
                w.point(x, y);
    return w;
}

void set_clip(const Clip &c)
{
    fb_set_clip(c.x1, c.y1, c.x2, c.y2);
}

// ---- the rules, case by case ----------------------------------------------

// Which pixels (SET), each once (XOR), and the flag, against the models:
// small radii, shapes cut at each edge and corner, and clip rectangles.
TEST_F(Curves, EachCallDrawsItsModelOnceCutAtEdgesAndClip)
{
    const Call shapes[] = {
        {kDisc, 0, 0, 0},
        {kDisc, 0, 0, 1},
        {kDisc, 0, 0, 2},
        {kDisc, 0, 0, 7},
        {kDisc, 0, 0, 100},
        {kDisc, 0, 0, -1},
        {kFillEllipse, 0, 0, 0, 0},
        {kFillEllipse, 0, 0, 9, 0},
        {kFillEllipse, 0, 0, 0, 9},
        {kFillEllipse, 0, 0, 1, 1},
        {kFillEllipse, 0, 0, 13, 5},
        {kFillEllipse, 0, 0, 60, 150},
        {kFillEllipse, 0, 0, -1, 5},
        {kEllipse, 0, 0, 0, 0},
        {kEllipse, 0, 0, 9, 0},
        {kEllipse, 0, 0, 0, 9},
        {kEllipse, 0, 0, 1, 2},
        {kEllipse, 0, 0, 13, 5},
        {kEllipse, 0, 0, 150, 60},
        {kEllipse, 0, 0, 5, -1},
        {kArc, 0, 0, 0, 0, 360},
        {kArc, 0, 0, 1, 0, 90},
        {kArc, 0, 0, 40, 30, 300},
        {kArc, 0, 0, 40, 300, 30},
        {kArc, 0, 0, 90, -45, 45},
        {kArc, 0, 0, 25, 0, 360},
        {kPie, 0, 0, 0, 0, 1},
        {kPie, 0, 0, 0, 1, 360},
        {kPie, 0, 0, 3, 90, 180},
        {kPie, 0, 0, 40, 30, 300},
        {kPie, 0, 0, 40, 300, 30},
        {kPie, 0, 0, 90, 45, 46},
        {kPie, 0, 0, 90, 10, 10},
        {kPie, 0, 0, 60, -90, 270},
    };
    // Centres on the picture, across every edge and corner, and a clip.
    struct Place {
        int32_t cx, cy;
        Clip clip;
    } places[] = {
        {320, 240, {}},
        {3, 240, {}},
        {636, 200, {}},
        {300, 2, {}},
        {330, 478, {}},
        {-30, -20, {}},
        {660, 500, {}},
        {645, 240, {}},
        {320, 240, {300, 400, 200, 150}},
        {100, 100, {120, 110, 90, 60}},
        {320, 240, {0, 240, 639, 240}},
        {320, 240, {-50, -50, 2000, 900}},
        {320, 240, {700, 0, 800, 479}},
    };
    for (const Place &p : places) {
        set_clip(p.clip);
        for (Call k : shapes) {
            k.cx = p.cx;
            k.cy = p.cy;
            SCOPED_TRACE(str(k) + " clip " + std::to_string(p.clip.x1) + "," +
                         std::to_string(p.clip.y1) + "," + std::to_string(p.clip.x2) + "," +
                         std::to_string(p.clip.y2));
            expect_writes(
                block, [&] { draw(k); }, writes_of(model(k, p.clip)));
        }
    }
    set_clip(Clip{});
}

// Small shapes whose pixels are plain to see, against hand-written sets.
TEST_F(Curves, SmallShapesByHand)
{
    struct Case {
        Call call;
        std::vector<std::pair<int, int>> pixels; // offsets from the centre
    } cases[] = {
        {{kDisc, 320, 240, 0}, {{0, 0}}},
        // fb_circle of radius 1 is the 3 x 3 square's border: the disc fills it.
        {{kDisc, 320, 240, 1},
         {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}}},
        {{kFillEllipse, 320, 240, 2, 0}, {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}}},
        {{kFillEllipse, 320, 240, 0, 1}, {{0, -1}, {0, 0}, {0, 1}}},
        // 4 y^2 <= 4 - x^2: rows 0 and +-1, the latter only x = 0.
        {{kFillEllipse, 320, 240, 2, 1},
         {{-2, 0}, {-1, 0}, {0, 0}, {1, 0}, {2, 0}, {0, -1}, {0, 1}}},
        // The same outline leaves out only the centre, whose four neighbours are in.
        {{kEllipse, 320, 240, 2, 1}, {{-2, 0}, {-1, 0}, {1, 0}, {2, 0}, {0, -1}, {0, 1}}},
        // The arc of a quarter: from the +x axis up to, not including, straight up.
        {{kArc, 320, 240, 1, 0, 90}, {{1, 0}, {1, -1}}},
        {{kArc, 320, 240, 1, 90, 180}, {{0, -1}, {-1, -1}}},
        {{kArc, 320, 240, 1, -90, 0}, {{0, 1}, {1, 1}}},
        // The centre goes with the slice that holds angle 0.
        {{kPie, 320, 240, 1, 0, 90}, {{0, 0}, {1, 0}, {1, -1}}},
        {{kPie, 320, 240, 1, 90, 360}, {{0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}}},
        {{kPie, 320, 240, 1, 350, 10}, {{0, 0}, {1, 0}}},
        {{kPie, 320, 240, 1, 10, 350},
         {{1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}}},
        // A thin slice off the axes holds no pixel of a small disc.
        {{kPie, 320, 240, 3, 10, 11}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(str(c.call));
        Writes w;
        for (auto [dx, dy] : c.pixels)
            w.point(uint32_t(c.call.cx + dx), uint32_t(c.call.cy + dy));
        expect_writes(
            block, [&] { draw(c.call); }, w);
    }
}

// How the degrees are read: reduction modulo 360, the empty and the whole
// range, wrapping through 0, rays included at the start and left out at
// the end, the centre with angle 0.
TEST(Degrees, RangesHoldTheseDirections)
{
    // Directions probed, y upwards: 0, 45, 90, 135, 180, 225, 270, 315, and
    // the centre.
    const std::pair<int, int> probes[] = {{5, 0},   {5, 5},  {0, 5},  {-5, 5}, {-5, 0},
                                          {-5, -5}, {0, -5}, {5, -5}, {0, 0}};
    struct Case {
        int32_t start, end;
        const char *in; // per probe, '1' when in the range
    } cases[] = {
        {0, 90, "110000001"},      {90, 0, "001111110"},      {0, 0, "000000000"},
        {45, 45, "000000000"},     {0, 360, "111111111"},     {-90, 270, "111111111"},
        {720, 0, "111111111"},     {10, 730, "111111111"},    {350, 10, "100000001"},
        {-10, 10, "100000001"},    {10, -10, "011111110"},    {45, 46, "010000000"},
        {44, 45, "000000000"},     {180, 181, "000010000"},   {179, 180, "000000000"},
        {270, 360, "000000110"},   {-450, -360, "000000110"}, {90, 181, "001110000"},
        {kMin, kMax, "111000111"}, // 232 to 127, through 0
        {kMax, kMin, "000111000"}, // 127 to 232
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " to " << c.end);
        fb::Sector s{};
        bool any = fb::make_sector(c.start, c.end, &s);
        std::string got;
        for (auto [x, y] : probes)
            got += any && fb::in_sector(s, x, y) ? '1' : '0';
        EXPECT_EQ(got, c.in);
    }
}

// The exact test agrees with the angle measured in doubles wherever the
// two cannot disagree by rounding: every pixel of a disc of radius 300 not
// within a ten-thousandth of a degree of a whole one, in ranges of every
// kind.
TEST(Degrees, AgreeWithMeasuredAnglesAwayFromTheRays)
{
    const std::pair<int32_t, int32_t> ranges[] = {{0, 1},     {0, 90},      {37, 38}, {359, 360},
                                                  {100, 260}, {300, 60},    {-1, 1},  {179, 181},
                                                  {5, 4},     {-700, -690}, {271, 89}};
    const double pi = std::acos(-1.0);
    for (auto [start, end] : ranges) {
        SCOPED_TRACE(testing::Message() << start << " to " << end);
        fb::Sector s{};
        ASSERT_TRUE(fb::make_sector(start, end, &s));
        double from = fb::reduce_degrees(start), len = fb::reduce_degrees(end) - from;
        if (len <= 0)
            len += 360;
        int checked = 0;
        for (int y = -300; y <= 300; ++y)
            for (int x = -300; x <= 300; ++x) {
                if ((x == 0 && y == 0) || x * x + y * y > 300 * 300)
                    continue;
                double a = std::atan2(double(y), double(x)) * 180 / pi;
                if (a < 0)
                    a += 360;
                if (std::abs(a - std::round(a)) < 1e-4)
                    continue;
                double past = std::fmod(a - from + 720, 360);
                ASSERT_EQ(fb::in_sector(s, x, y), past < len) << x << ", " << y << " at " << a;
                ++checked;
            }
        EXPECT_GT(checked, 1000);
    }
}

// The rays' table, sin(a) * 2^30 for a = 0..90, is the one every build has
// drawn with: any other rounding moves the pixels along a ray from one
// slice to the next.
TEST(Degrees, RaysAreTheTableDrawnWithToTheLastBit)
{
    const int64_t drawn_with[91] = {
        0,          18739379,   37473049,   56195305,   74900443,   93582766,   112236583,
        130856211,  149435979,  167970228,  186453311,  204879599,  223243478,  241539355,
        259761657,  277904834,  295963357,  313931728,  331804471,  349576144,  367241333,
        384794656,  402230767,  419544355,  436730145,  453782903,  470697435,  487468587,
        504091252,  520560366,  536870912,  553017922,  568996477,  584801711,  600428808,
        615873009,  631129609,  646193961,  661061475,  675727625,  690187940,  704438018,
        718473518,  732290163,  745883746,  759250125,  772385229,  785285058,  797945680,
        810363241,  822533958,  834454122,  846120104,  857528349,  868675383,  879557810,
        890172315,  900515665,  910584710,  920376381,  929887697,  939115760,  948057759,
        956710970,  965072759,  973140576,  980911966,  988384560,  995556083,  1002424350,
        1008987269, 1015242840, 1021189159, 1026824413, 1032146887, 1037154959, 1041847103,
        1046221891, 1050277989, 1054014162, 1057429273, 1060522280, 1063292242, 1065738315,
        1067859754, 1069655912, 1071126243, 1072270298, 1073087729, 1073578288, 1073741824};
    for (size_t a = 0; a <= 90; ++a)
        EXPECT_EQ(fb::kSines[a], drawn_with[a]) << a << " degrees";
}

// Centres and radii at the ends of the 32-bit range: exact pixels, nothing
// wrapped round, and no call walks more than the picture's rows.
TEST_F(Curves, ExtremeCentresAndRadii)
{
    Writes none, all, right_of_320, ellipse_fill, ellipse_edge, left_half_320, pie_quarter;
    for (uint32_t y = 0; y < FB_HEIGHT; ++y) {
        all.hspan(y, 0, FB_WIDTH - 1);
        // The far disc's edge is straight here: D(t) = r while t^2 <= r.
        right_of_320.hspan(y, 320, FB_WIDTH - 1);
        // The ellipse is narrower by one off its middle row: there
        // rx^2 ry^2 - t^2 rx^2 falls short of rx^2 ry^2.
        ellipse_fill.hspan(y, y == 240 ? 320 : 321, FB_WIDTH - 1);
        ellipse_edge.point(y == 240 ? 320 : 321, y);
        left_half_320.hspan(y, 0, y < 240 ? 320 : 319); // straight up is in, down is not
    }
    for (uint32_t y = 0; y <= 240; ++y)
        pie_quarter.hspan(y, 320, FB_WIDTH - 1); // 0 to 90: the centre row, not the column
    for (uint32_t y = 0; y < 240; ++y)
        pie_quarter.point(320, y, -1); // straight up is the end ray
    const Call far_disc{kDisc, kMax, 240, kMax - 320};
    struct Case {
        Call call;
        const Writes &writes;
    } cases[] = {
        {{kDisc, 320, 240, kMax}, all},
        {{kFillEllipse, 320, 240, kMax, kMax}, all},
        {{kFillEllipse, kMin, kMin, kMax, kMax}, none},
        {{kDisc, kMin, kMin, kMax}, none},
        {{kDisc, kMax, kMax, kMax}, none},
        {{kDisc, 320, 240, kMin}, none},
        {far_disc, right_of_320},
        {{kFillEllipse, kMax, 240, kMax - 320, kMax}, ellipse_fill},
        {{kEllipse, kMax, 240, kMax - 320, kMax}, ellipse_edge},
        {{kEllipse, 320, 240, kMax, kMax}, none}, // the picture is all inside
        {{kPie, kMax, 240, kMax - 320, 90, 270}, right_of_320},
        {{kPie, kMax, 240, kMax - 320, 270, 90}, none},
        {{kPie, 320, 240, kMax, 90, 270}, left_half_320},
        {{kPie, 320, 240, kMax, 0, 90}, pie_quarter},
        {{kArc, 320, 240, kMax, 0, 360}, none},
        {{kArc, kMin, kMin, kMax, kMin, kMax}, none},
        {{kPie, kMin, kMax, kMax, kMin, kMax}, none},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(str(c.call));
        expect_writes(
            block, [&] { draw(c.call); }, c.writes);
    }
}

// A circle of radius 2^22 crosses the picture: its arcs and the disc's
// slices against the models, which walk the whole octant.
TEST_F(Curves, LargeCirclesCrossingThePicture)
{
    constexpr int32_t k30 = 1 << 22;
    const Call cases[] = {
        {kDisc, 320, 240 + k30 - 100, k30},         {kDisc, 320 - k30 + 50, 240, k30},
        {kArc, 320, 240 + k30 - 100, k30, 80, 100}, {kArc, 320 - k30 + 50, 240, k30, -1, 1},
        {kPie, 320, 240 + k30 - 100, k30, 90, 91},  {kPie, 320 - k30 + 50, 240, k30, 0, 1},
    };
    for (const Call &k : cases) {
        SCOPED_TRACE(str(k));
        expect_writes(
            block, [&] { draw(k); }, writes_of(model(k)));
    }
}

// ---- tiling ---------------------------------------------------------------

// Slices that share their rays, XOR'd onto a busy picture, flip each pixel
// of the disc exactly once (the same as the disc in XOR), and a second
// round restores the picture; the arcs do the same for the circle's pixels.
TEST_F(Curves, SlicesAndArcsTileTheirCircle)
{
    std::mt19937 rng(20261225);
    auto busy = std::make_unique<FrameBlock>(), want = std::make_unique<FrameBlock>();
    for (auto &row : busy->pixels)
        for (uint8_t &p : row)
            p = uint8_t(rng());
    struct Circle {
        int32_t cx, cy, r;
    } circles[] = {{320, 240, 0},   {320, 240, 1},     {320, 240, 7},     {200, 150, 100},
                   {-40, 300, 500}, {320, 240, 10000}, {100, -800, 1000}, {kMax, 240, kMax - 320}};
    for (const Circle &c : circles) {
        for (int round = 0; round < 6; ++round) {
            // Cuts: 0-90-200-360 first, then random ones, from any turn on.
            std::vector<int32_t> cuts{0, 90, 200, 360};
            if (round > 0) {
                int32_t at = int32_t(rng() % 2000) - 1000;
                cuts.assign(1, at);
                for (int n = int(rng() % 7); n >= 0; --n)
                    cuts.push_back(at + int32_t(rng() % 361));
                std::sort(cuts.begin(), cuts.end());
                cuts.push_back(at + 360);
            }
            for (Op op : {kPie, kArc}) {
                SCOPED_TRACE(testing::Message()
                             << (op == kPie ? "pie" : "arc") << " " << c.cx << ", " << c.cy << ", "
                             << c.r << " round " << round);
                // What the whole does once: the disc in XOR, or each of the
                // circle's pixels flipped once (the circle in SET on zeros).
                fb_set_color(0xA5);
                std::memcpy(block->pixels, busy->pixels, sizeof busy->pixels);
                if (op == kPie) {
                    fb_set_mode(FB_MODE_XOR);
                    fb_disc(c.cx, c.cy, c.r);
                    std::memcpy(want->pixels, block->pixels, sizeof block->pixels);
                } else {
                    std::memset(block->pixels, 0, sizeof block->pixels);
                    fb_set_mode(FB_MODE_SET);
                    fb_circle(c.cx, c.cy, c.r);
                    for (int y = 0; y < FB_HEIGHT; ++y)
                        for (int x = 0; x < FB_WIDTH; ++x)
                            want->pixels[y][x] = busy->pixels[y][x] ^ block->pixels[y][x];
                }
                fb_set_mode(FB_MODE_XOR);
                std::memcpy(block->pixels, busy->pixels, sizeof busy->pixels);
                for (size_t i = 0; i + 1 < cuts.size(); ++i)
                    draw({op, c.cx, c.cy, c.r, cuts[i], cuts[i + 1]});
                ASSERT_EQ(first_difference(block->pixels, want->pixels), "") << "once round";
                for (size_t i = 0; i + 1 < cuts.size(); ++i)
                    draw({op, c.cx, c.cy, c.r, cuts[i], cuts[i + 1]});
                ASSERT_EQ(first_difference(block->pixels, busy->pixels), "") << "twice round";
            }
        }
    }
    fb_set_mode(FB_MODE_SET);
}

// ---- the sweep ----------------------------------------------------------

// Seeded random calls of all five, in every mode (and an unknown one, which
// is SET), on top of each other, with centres on and off the picture,
// radii of every size the walk can go through, clip rectangles now and
// then, and angles of any size: the picture follows the models pixel for
// pixel, combined by the mode.
TEST_F(Curves, SweepAgreesWithTheModelsInEveryMode)
{
    std::mt19937 rng(7041);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    auto radius = [&] { return int32_t(std::exp(uniform(0, std::log(2e5)))) - 1; };
    auto angle = [&] { return rng() % 4 == 0 ? int32_t(rng()) : int32_t(rng() % 1440) - 720; };
    auto want = std::make_unique<FrameBlock>();
    for (auto &row : block->pixels)
        for (uint8_t &p : row)
            p = uint8_t(rng());
    std::memcpy(want->pixels, block->pixels, sizeof block->pixels);
    const uint8_t modes[] = {FB_MODE_SET, FB_MODE_OR, FB_MODE_XOR, FB_MODE_AND, 9};
    for (int i = 0; i < 150; ++i) {
        Op op = Op(rng() % 5);
        int32_t r = radius();
        double a = uniform(0, 2 * std::acos(-1.0));
        double px = uniform(-30, FB_WIDTH + 30), py = uniform(-30, FB_HEIGHT + 30);
        Call k{op,
               int32_t(std::lround(px - r * std::cos(a))),
               int32_t(std::lround(py - r * std::sin(a))),
               r,
               0,
               0};
        if (op == kEllipse || op == kFillEllipse) {
            k.b = radius();
            k.cx = int32_t(std::lround(px - k.a * std::cos(a)));
            k.cy = int32_t(std::lround(py - k.b * std::sin(a)));
        } else if (op >= kArc) {
            k.b = angle();
            k.c = rng() % 8 == 0 ? k.b + 360 * int32_t(rng() % 3) : angle();
        }
        Clip clip;
        if (rng() % 4 == 0)
            clip = {int32_t(rng() % 800) - 80, int32_t(rng() % 600) - 60, int32_t(rng() % 800) - 80,
                    int32_t(rng() % 600) - 60};
        uint8_t mode = modes[rng() % 5], color = uint8_t(rng());
        block->draw_mode = mode;
        fb_set_color(color);
        set_clip(clip);
        block->frame_flag = 0;
        draw(k);
        ASSERT_EQ(block->frame_flag, 1u) << str(k);
        const Mask m = model(k, clip);
        want->draw_mode = mode;
        want->current_color = color;
        for (uint32_t y = 0; y < FB_HEIGHT; ++y)
            for (uint32_t x = 0; x < FB_WIDTH; ++x)
                if (m[y * FB_WIDTH + x])
                    ref::plot(want.get(), x, y);
        ASSERT_EQ(first_difference(block->pixels, want->pixels), "")
            << "call " << i << ": " << str(k) << " in mode " << int(mode) << ", colour "
            << int(color);
    }
    set_clip(Clip{});
    block->draw_mode = FB_MODE_SET;
}

// Nothing drawn, but the flag raised all the same.
TEST_F(Curves, NothingVisibleStillRaisesTheFlag)
{
    const Call calls[] = {
        {kDisc, -500, 240, 100},       {kDisc, 320, 240, -5},
        {kEllipse, 320, 9000, 10, 20}, {kFillEllipse, 320, 240, 5, -1},
        {kArc, 320, 240, 50, 30, 30},  {kPie, 320, 240, 50, -7, -7},
        {kPie, 320, 240, -1, 0, 360},  {kArc, kMin, kMin, 10, 0, 360},
    };
    for (const Call &k : calls) {
        SCOPED_TRACE(str(k));
        expect_writes(
            block, [&] { draw(k); }, Writes{});
    }
    fb_set_clip(700, 0, 800, 100); // off the picture: draws nothing at all
    for (const Call &k : {Call{kDisc, 320, 240, 1000}, Call{kPie, 320, 240, 1000, 0, 360}})
        expect_writes(
            block, [&] { draw(k); }, Writes{});
    set_clip(Clip{});
}

// Inside a frame none of them raises the flag; the frame's end does.
TEST_F(Curves, InsideAFrameOnlyTheEndRaisesTheFlag)
{
    const Call calls[] = {
        {kDisc, 320, 240, 50},       {kEllipse, 320, 240, 50, 20}, {kFillEllipse, 320, 240, 50, 20},
        {kArc, 320, 240, 50, 0, 90}, {kPie, 320, 240, 50, 0, 90},  {kDisc, 9000, 240, 50}};
    for (const Call &k : calls) {
        SCOPED_TRACE(str(k));
        block->frame_flag = FB_FLAG_SEEN;
        fb_frame_begin();
        draw(k);
        EXPECT_EQ(block->frame_flag, uint32_t{FB_FLAG_SEEN});
        fb_frame_end();
        EXPECT_EQ(block->frame_flag, uint32_t{FB_FLAG_CHANGED});
    }
}

} // namespace
