// SPDX-License-Identifier: MIT
// Circles: the octant walk's exact steps, the eight mirrored points with
// their double writes, points off the picture left out, and radii and
// centres at the ends of the 32-bit range.
#include "reference_draw.h"
#include "surface_fixture.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{

using Circle = Surface;

// The eight points of one step, in the order they are plotted.
void add_step(Writes &w, int cx, int cy, int k, int d)
{
    const std::pair<int, int> points[] = {{cx - d, cy + k}, {cx - k, cy + d}, {cx + k, cy + d},
                                          {cx + d, cy + k}, {cx + d, cy - k}, {cx + k, cy - d},
                                          {cx - k, cy - d}, {cx - d, cy - k}};
    for (auto [x, y] : points)
        if (x >= 0 && x < FB_WIDTH && y >= 0 && y < FB_HEIGHT)
            w.point(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

struct CircleCase {
    int r;
    std::vector<std::pair<int, int>> steps; // (k, d) as the walk sees them
};

TEST_F(Circle, WalksTheseSteps)
{
    const CircleCase cases[] = {
        {0, {{0, 0}}},
        {1, {{0, 1}, {1, 1}}},
        {2, {{0, 2}, {1, 2}}},
        {3, {{0, 3}, {1, 3}, {2, 2}}},
        {5, {{0, 5}, {1, 5}, {2, 5}, {3, 4}, {4, 4}}},
        {10, {{0, 10}, {1, 10}, {2, 10}, {3, 10}, {4, 9}, {5, 9}, {6, 8}, {7, 8}}},
        {-3, {{0, -3}}},
    };
    for (const CircleCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "radius " << c.r);
        Writes w;
        for (auto [k, d] : c.steps)
            add_step(w, 320, 240, k, d);
        expect_writes(
            block, [&] { fb_circle(320, 240, c.r); }, w);
    }
}

TEST_F(Circle, SmallCirclesWriteEveryPixelAnEvenNumberOfTimes)
{
    for (int r : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "radius " << r);
        clear(0x3C);
        block->draw_mode = FB_MODE_XOR;
        fb_set_color(0xFF);
        fb_circle(320, 240, r);
        for (auto &row : block->pixels)
            for (uint8_t p : row)
                ASSERT_EQ(p, 0x3C);
    }
}

TEST_F(Circle, RadiusHundredOnThePicture)
{
    clear(0);
    fb_set_color(9);
    fb_circle(200, 200, 100);
    EXPECT_EQ(block->pixels[200][100], 9) << "leftmost";
    EXPECT_EQ(block->pixels[100][200], 9) << "topmost";
    for (int y = 0; y < FB_HEIGHT; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(block->pixels[y][x], 0) << "nothing left of the leftmost point";
    // The first step with d = 99 is k = 11.
    EXPECT_EQ(block->pixels[200 + 10][300], 9);
    EXPECT_EQ(block->pixels[200 + 11][299], 9);
    EXPECT_EQ(block->pixels[200 + 11][300], 0);
}

TEST_F(Circle, PointsOffThePictureAreLeftOutNotWrapped)
{
    struct Case {
        int cx, cy, r;
    } cases[] = {{5, 5, 20},
                 {630, 470, 30},
                 {-50, 240, 60},
                 {320, -1000, 1100},
                 // The first visible step (k = 25, d = 625) has its error
                 // term right at the radius.
                 {-25, -385, 625},
                 {-1, -1, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << ", " << c.cy << ", " << c.r);
        Writes w;
        ref::circle_walk(c.cx, c.cy, c.r, [&](int64_t x, int64_t y) {
            if (x >= 0 && x < FB_WIDTH && y >= 0 && y < FB_HEIGHT)
                w.point(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        });
        expect_writes(
            block, [&] { fb_circle(c.cx, c.cy, c.r); }, w);
    }
}

// Radii and centres where 32-bit arithmetic would overflow: the points are
// those of the exact walk, nothing wraps round onto the picture, and no
// radius costs more than the part that can be visible (INT32_MAX used to
// loop for ever, INT32_MIN to walk for seconds).
TEST_F(Circle, ExtremeRadiiAndCentres)
{
    constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN, k30 = 1 << 30;
    Writes none, row240, column320, column99, point100;
    // Far from the centre the arc is straight: d stays r while k^2 <= r.
    row240.hspan(240, 0, FB_WIDTH - 1).point(320, 240);
    column320.vspan(320, 0, FB_HEIGHT - 1).point(320, 240);
    column99.vspan(99, 0, FB_HEIGHT - 1).point(99, 240);
    point100.point(100, 240, 2);
    struct Case {
        int32_t cx, cy, r;
        const Writes &writes;
    } cases[] = {
        {320, 240, kMax, none},
        {320, 240, kMin, none},
        {320, 240, k30, none},
        {kMin, kMin, kMax, none},
        {kMax, kMax, kMin, none},
        {kMin + 100, 240, kMin, point100}, // a negative radius: one set of eight
        {320, 240 + k30, k30, row240},
        {320, 240 - k30, k30, row240},
        {320 + k30, 240, k30, column320},
        {kMax, 240, kMax - 320, column320},
        {kMin + 100, 240, kMax, column99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << ", " << c.cy << ", " << c.r);
        expect_writes(
            block, [&] { fb_circle(c.cx, c.cy, c.r); }, c.writes);
    }
}

// Large circles crossing the picture at every angle, octant ends included,
// drawn on top of each other in every mode, against the step-by-step walk.
TEST_F(Circle, LargeCirclesAgreeWithTheStepByStepWalk)
{
    std::mt19937 rng(20270112);
    auto uniform = [&](double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    };
    auto model = std::make_unique<FrameBlock>();
    std::memcpy(model.get(), block, sizeof *block);
    const uint8_t modes[] = {FB_MODE_SET, FB_MODE_OR, FB_MODE_XOR, FB_MODE_AND, 9};
    const double pi = std::acos(-1.0);
    for (int i = 0; i < 300; ++i) {
        uint8_t mode = modes[rng() % 5];
        uint8_t color = static_cast<uint8_t>(rng());
        block->draw_mode = model->draw_mode = mode;
        fb_set_color(color);
        model->current_color = color;
        // Radii spread evenly over their orders of magnitude, up to 4e6; the
        // arc passes near a point on or just off the picture, often where
        // two octants meet.
        int32_t r = static_cast<int32_t>(std::exp(uniform(0, std::log(4e6))));
        double angle = rng() % 3 == 0 ? double(rng() % 8) * pi / 4 + uniform(-0.002, 0.002)
                                      : uniform(0, 2 * pi);
        double px = uniform(-20, FB_WIDTH + 20), py = uniform(-20, FB_HEIGHT + 20);
        int32_t cx = static_cast<int32_t>(std::lround(px - r * std::cos(angle)));
        int32_t cy = static_cast<int32_t>(std::lround(py - r * std::sin(angle)));
        fb_circle(cx, cy, r);
        ref::circle(model.get(), cx, cy, r);
        ASSERT_EQ(first_difference(block->pixels, model->pixels), "")
            << "circle " << i << ": (" << cx << ", " << cy << ", " << r << ") in mode " << int(mode)
            << ", colour " << int(color);
    }
}

} // namespace
