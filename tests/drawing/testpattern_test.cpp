// SPDX-License-Identifier: MIT
// The test pattern's phases: what each leaves in the picture and palette,
// and that no call of the script reaches off the picture.
#include "surface_fixture.h"
#include "testpattern.h"

#include <cstdint>

namespace
{

// Every drawing call the phases make passes through here (the test links
// with --wrap), so its coordinates can be checked before it runs.
int g_calls = 0;
// Counts calls, not corners: a call with several coordinates off the picture adds one.
int g_off_picture = 0;

// Takes unsigned values so that one comparison per coordinate covers both ends: a negative one,
// say -10, arrives as 4294967286 and fails the same test as one that is too large.
void note(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
    ++g_calls;
    if (x1 >= FB_WIDTH || x2 >= FB_WIDTH || y1 >= FB_HEIGHT || y2 >= FB_HEIGHT)
        ++g_off_picture;
}

} // namespace

extern "C" {
// With --wrap=fb_line the linker sends calls of fb_line to __wrap_fb_line and resolves
// __real_fb_line to the library's own function. It matches plain symbol names, so both sets must
// keep C linkage.
void __real_fb_line(uint32_t, uint32_t, uint32_t, uint32_t);
void __real_fb_rect(uint32_t, uint32_t, uint32_t, uint32_t);
void __real_fb_box(uint32_t, uint32_t, uint32_t, uint32_t);
void __real_fb_circle(int32_t, int32_t, int32_t);

void __wrap_fb_line(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
    note(x1, y1, x2, y2);
    __real_fb_line(x1, y1, x2, y2);
}
void __wrap_fb_rect(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
    note(x1, y1, x2, y2);
    __real_fb_rect(x1, y1, x2, y2);
}
void __wrap_fb_box(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2)
{
    note(x1, y1, x2, y2);
    __real_fb_box(x1, y1, x2, y2);
}
void __wrap_fb_circle(int32_t cx, int32_t cy, int32_t r)
{
    // Inside when its bounding square is.
    note(static_cast<uint32_t>(cx - r), static_cast<uint32_t>(cy - r),
         static_cast<uint32_t>(cx + r), static_cast<uint32_t>(cy + r));
    __real_fb_circle(cx, cy, r);
}
}

namespace
{

using TestPattern = Surface;

// Compares the three colour channels and leaves the reserved byte out.
bool is_grey(const PaletteEntry &e, int v)
{
    return e.blue == v && e.green == v && e.red == v;
}

TEST_F(TestPattern, GridAndFrames)
{
    draw_grid_and_frames();
    EXPECT_EQ(block->palette[1].blue, 255);
    EXPECT_EQ(block->palette[1].red, 0);
    EXPECT_EQ(block->palette[2].blue, 255);
    EXPECT_EQ(block->palette[2].red, 255);
    EXPECT_EQ(block->palette[2].green, 0);
    EXPECT_EQ(block->current_color, 2);
    // The outer three pixels are left out because the frames cover the grid there. Inside, (10, 7)
    // is on a grid line and holds 1, while (11, 7) is on none and holds 0.
    for (int y = 3; y < FB_HEIGHT - 3; ++y)
        for (int x = 3; x < FB_WIDTH - 3; ++x)
            ASSERT_EQ(block->pixels[y][x], (x % 5 == 0 || y % 5 == 0) ? 1 : 0)
                << "(" << x << ", " << y << ")";
    for (int i : {0, 2})
        EXPECT_TRUE(block->pixels[i][320] == 2 && block->pixels[240][639 - i] == 2) << i;
    // Between the two frames the grid shows through: column 320 is a multiple of 5, so it is 1
    // here.
    EXPECT_TRUE(block->pixels[1][320] == 1 && block->pixels[478][320] == 1);
    EXPECT_EQ(block->pixels[0][0], 2);
}

TEST_F(TestPattern, BandAndFigures)
{
    draw_grid_and_frames();
    draw_band_and_figures();
    EXPECT_EQ(block->pixels[0][600], 127);
    EXPECT_EQ(block->pixels[255][0], 255);
    EXPECT_EQ(block->pixels[1][5], 1);
    EXPECT_EQ(block->pixels[2][5], 2);
    // Rows 1 and 2 hold values the grid or the frames could have left as well; here the grid alone
    // would give 1, so 50 can only come from the band.
    EXPECT_EQ(block->pixels[50][10], 50);
    EXPECT_EQ(block->pixels[200][100], 1) << "circle";
    EXPECT_EQ(block->pixels[100][200], 1) << "circle";
    EXPECT_EQ(block->pixels[80][240], 1) << "square";
    EXPECT_EQ(block->pixels[240][400], 1) << "square";
    EXPECT_EQ(block->pixels[479][639], 127) << "bar";
    EXPECT_EQ(block->pixels[300][10], 1) << "grid below the band";
    EXPECT_EQ(block->pixels[301][11], 0);
}

TEST_F(TestPattern, GreyRamp)
{
    draw_grid_and_frames();
    draw_band_and_figures();
    // Cleared so that the 1 checked at the end comes from load_grey_ramp and not from the earlier
    // phases.
    block->palette_flag = 0;
    load_grey_ramp();
    for (int i = 0; i < FB_PALETTE_SIZE; ++i)
        ASSERT_TRUE(is_grey(block->palette[i], i)) << "entry " << i;
    EXPECT_EQ(block->palette_flag, 1u);
}

TEST_F(TestPattern, GreyRampReadsThePaletteCountAfresh)
{
    // Entries 0 to 15 take the ramp; entry 16 keeps the opening palette's 255 - 16 = 239.
    block->palette_count = 16;
    load_grey_ramp();
    EXPECT_TRUE(is_grey(block->palette[15], 15));
    EXPECT_TRUE(is_grey(block->palette[16], 255 - 16)) << "beyond the count: untouched";
}

TEST_F(TestPattern, EveryCallStaysOnThePicture)
{
    // The counters are shared by the whole process, so calls made by earlier tests must be dropped
    // first.
    g_calls = g_off_picture = 0;
    draw_grid_and_frames();
    draw_band_and_figures();
    // The grid accounts for 480 / 5 = 96 and 640 / 5 = 128 lines. The exact total also proves that
    // the wrappers are linked in: without them both counters would stay 0 and the next check would
    // pass for nothing.
    EXPECT_EQ(g_calls, 96 + 128 + 3 + 256 + 3);
    EXPECT_EQ(g_off_picture, 0);
}

} // namespace
