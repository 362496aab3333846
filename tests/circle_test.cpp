// Circles: the octant walk's exact steps, the eight mirrored points with
// their double writes, and points off the picture left out.
#include "surface_fixture.h"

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
    } cases[] = {{5, 5, 20}, {630, 470, 30}, {-50, 240, 60}, {320, -1000, 1100}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.cx << ", " << c.cy << ", " << c.r);
        Writes w;
        // The walk, as plain arithmetic: these radii are far from overflow.
        int k = 0, d = c.r, e = 0;
        do {
            add_step(w, c.cx, c.cy, k, d);
            e += 2 * k + 1;
            if (e > c.r) {
                e -= 2 * d + 2;
                --d;
            }
            ++k;
        } while (k <= d);
        expect_writes(
            block, [&] { fb_circle(c.cx, c.cy, c.r); }, w);
    }
}

TEST_F(Circle, ExtremeRadiiWrapWithoutHarm)
{
    // Wrap-around arithmetic must neither trap (the sanitizer build checks)
    // nor write off the picture; the walk for INT32_MIN is a single step.
    clear(0);
    fb_circle(320, 240, INT32_MIN);
    fb_circle(INT32_MAX, INT32_MIN, -1);
    EXPECT_EQ(block->frame_flag, 1u);
}

} // namespace
