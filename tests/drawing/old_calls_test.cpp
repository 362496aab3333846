// SPDX-License-Identifier: MIT
// A program that uses only the first calls (palette entries, lines,
// rectangles, boxes, circles, pixels, frames) sees the block byte for byte
// as it always has: a scene of those calls, edges and overlaps included,
// against the stored picture of it (which says where it differs) and the
// checksum of the whole block.
#include "png_reader.h"
#include "surface_fixture.h"

#include <string>
#include <vector>

namespace
{

void draw_scene_with_the_older_calls()
{
    for (uint32_t i = 0; i < 300; i += 7)
        fb_set_palette(i, int(i * 3), int(i ^ 0x5A), int(0x1FF - i));
    static uint8_t src[200][300];
    for (int r = 0; r < 200; ++r)
        for (int c = 0; c < 300; ++c)
            src[r][c] = uint8_t(r * 7 + c * 13);
    const uint32_t far = 0xFFFFFFF0u; // a negative position's bits
    for (int mode = FB_MODE_SET; mode <= FB_MODE_AND + 1; ++mode) {
        fb_set_mode(mode);
        fb_set_color(mode * 40 + 3);
        uint32_t o = uint32_t(mode) * 17;
        fb_line(o, 0, 639 - o, 479);
        fb_line(far, o, 700, 479 - o);
        fb_rect(o, o, 1000, 300 + o);
        fb_box(600 - o, far, 900, 20 + o);
        fb_circle(320, 240, int32_t(o * 3));
        fb_circle(-50, 100, 200);
        fb_put_pixels(o, 100 + o, 300, 200, &src[0][0], sizeof src[0]);
        fb_put_pixels(500 + o, 400, 300, 200, &src[0][0], sizeof src[0]);
        fb_put_pixels(far, 0, 300, 200, &src[0][0], sizeof src[0]);
    }
    fb_set_mode(FB_MODE_XOR);
    FrameBlock *block = fb_block();
    fb_frame_begin();
    fb_put_pixels(1, 0, FB_WIDTH - 1, FB_HEIGHT, &block->pixels[0][0], FB_WIDTH); // a scroll
    fb_frame_end();
}

uint64_t checksum(const void *data, size_t n)
{
    uint64_t h = 0xCBF29CE484222325ull; // FNV-1a
    for (size_t i = 0; i < n; ++i)
        h = (h ^ static_cast<const uint8_t *>(data)[i]) * 0x100000001B3ull;
    return h;
}

// The first palette entry that differs from the stored picture's, or "".
std::string palette_difference(const FrameBlock *block, const IndexedImage &stored)
{
    if (stored.palette.size() != FB_PALETTE_SIZE)
        return "the stored picture has " + std::to_string(stored.palette.size()) + " colours";
    for (size_t i = 0; i < FB_PALETTE_SIZE; ++i) {
        const PaletteEntry &e = block->palette[i];
        Rgb got{e.red, e.green, e.blue};
        if (!(got == stored.palette[i]))
            return "palette entry " + std::to_string(i) + ": expected " +
                   describe(stored.palette[i]) + ", got " + describe(got);
    }
    return "";
}

TEST(OlderCalls, DrawTheBlockByteForByteAsBefore)
{
    FrameBlock *block = open_surface_without_viewer();
    ASSERT_NE(block, nullptr);
    draw_scene_with_the_older_calls();
    const IndexedImage stored = read_indexed_png(OLD_CALLS_PICTURE);
    ASSERT_EQ(stored.color_type, 3) << "no 8-bit palette picture at " << OLD_CALLS_PICTURE;
    ASSERT_EQ(stored.width * stored.height, FB_WIDTH * FB_HEIGHT);
    EXPECT_EQ(first_difference(block->pixels,
                               reinterpret_cast<const uint8_t(*)[FB_WIDTH]>(stored.indices.data())),
              "");
    EXPECT_EQ(palette_difference(block, stored), "");
    EXPECT_EQ(block->draw_mode, FB_MODE_XOR);
    EXPECT_EQ(block->current_color, 4 * 40 + 3);
    EXPECT_EQ(block->frame_flag, FB_FLAG_CHANGED);
    EXPECT_EQ(block->palette_flag, FB_FLAG_CHANGED);
    // The rest (the reserved bytes, the frame count) and all of it at once.
    EXPECT_EQ(checksum(block, FB_BLOCK_SIZE), 0x261bbb8e9445c61full);
    fb_close();
}

} // namespace
