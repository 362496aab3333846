// SPDX-License-Identifier: MIT
// Setting palette entries in one call: ranges, the palette_count limit, the
// one flag, and the standard palettes.
#include "surface_fixture.h"

#include <vector>

namespace
{

using Palettes = Surface;

// Takes the channels as red, green, blue and reorders them, because PaletteEntry stores blue
// first. Values above 255 wrap to a byte.
PaletteEntry entry(int red, int green, int blue, int reserved = 0)
{
    return PaletteEntry{uint8_t(blue), uint8_t(green), uint8_t(red), uint8_t(reserved)};
}

// Includes the reserved byte, so a call that overwrites it is noticed.
bool same(const PaletteEntry &a, const PaletteEntry &b)
{
    return a.blue == b.blue && a.green == b.green && a.red == b.red && a.reserved == b.reserved;
}

// Entries numbered so that each set one tells which source entry it came from.
std::vector<PaletteEntry> numbered(size_t n)
{
    // Entry 6, for example, is red 6, green 0x53, blue 0xA6. From 256 on red wraps, so entry 299
    // has red 43.
    std::vector<PaletteEntry> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = entry(int(i), int(i) ^ 0x55, 0xA0 + int(i % 16), 0xEE); // reserved must not land
    return v;
}

TEST_F(Palettes, RangeSetsWhatLiesBelowTheCountAndRaisesTheFlagOnce)
{
    // The expected range is half open, and set_first equal to set_end means that nothing changes.
    // In the wrapping case 200 + 0xFFFFFFF0 is 184 in 32 bits, so an end computed that way would
    // lie before the start.
    struct Case {
        const char *name;
        uint32_t palette_count, first, count;
        uint32_t set_first, set_end; // the entries expected to change
    } cases[] = {
        {"one at the start", 256, 0, 1, 0, 1},
        {"one at the end", 256, 255, 1, 255, 256},
        {"whole", 256, 0, 256, 0, 256},
        {"past the end", 256, 250, 20, 250, 256},
        {"first past the end", 256, 256, 5, 0, 0},
        {"first + count wraps round", 256, 200, 0xFFFFFFF0u, 200, 256},
        {"huge first", 256, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0},
        {"short palette", 10, 5, 100, 5, 10},
        {"empty palette", 0, 0, 256, 0, 0},
        {"count above the size", 1000, 250, 10, 250, 256},
    };
    std::vector<PaletteEntry> src = numbered(300);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fb_use_palette(FB_PALETTE_OPENING);
        block->palette_count = c.palette_count; // another party may change it
        // Cleared after fb_use_palette, which raises it itself.
        block->palette_flag = 0;
        block->frame_flag = 0;
        PaletteEntry before[FB_PALETTE_SIZE];
        // Taken after all the setup, so the entries outside the range are compared with what the
        // call really found.
        std::memcpy(before, block->palette, sizeof before);
        fb_set_palette_range(c.first, c.count, src.data());
        for (uint32_t i = 0; i < FB_PALETTE_SIZE; ++i) {
            bool set = i >= c.set_first && i < c.set_end;
            PaletteEntry want = before[i];
            if (set) {
                // The source is counted from the start of the range: with first = 250, entry 250
                // takes src[0].
                const PaletteEntry &s = src[i - c.first];
                want = entry(s.red, s.green, s.blue, before[i].reserved);
            }
            ASSERT_TRUE(same(block->palette[i], want)) << "entry " << i;
        }
        EXPECT_EQ(block->palette_flag, c.set_end > c.set_first ? 1u : 0u);
        // A palette change must not announce a new picture.
        EXPECT_EQ(block->frame_flag, 0u);
    }
}

TEST_F(Palettes, NullEntriesOrCountZeroDoNothing)
{
    PaletteEntry before[FB_PALETTE_SIZE];
    std::memcpy(before, block->palette, sizeof before);
    block->palette_flag = 0;
    PaletteEntry one = entry(1, 2, 3);
    // Each call has only one thing wrong with it, so each condition is tested by itself.
    fb_set_palette_range(0, 10, nullptr);
    fb_set_palette_range(0, 0, &one);
    EXPECT_EQ(std::memcmp(before, block->palette, sizeof before), 0);
    EXPECT_EQ(block->palette_flag, 0u);
}

TEST_F(Palettes, RangeFromTheBlocksOwnPaletteIsReadWholeFirst)
{
    for (int i = 0; i < 8; ++i)
        block->palette[i] = entry(i, i, i);
    // Copying entry by entry in ascending order would go wrong here: entry 4 would read entry 2
    // after it had been overwritten with 0, and get 0 where 2 is expected.
    fb_set_palette_range(2, 6, block->palette); // entries 2..7 from 0..5, overlapping
    for (int i = 2; i < 8; ++i)
        EXPECT_EQ(block->palette[i].red, i - 2) << "entry " << i;
}

TEST_F(Palettes, StandardPalettesHaveTheirKnownEntries)
{
    struct Known {
        int index;
        PaletteEntry want;
    };
    // The VGA values are 6-bit levels v turned into v * 255 / 63, rounded down: 31 gives 125 and
    // 16 gives 64. Each hue ring has 24 entries, three saturations make one intensity, and so the
    // medium intensity starts at 32 + 3 * 24 = 104 and the low one at 176.
    struct Case {
        const char *name;
        int which;
        std::vector<Known> entries;
    } cases[] = {
        {"opening",
         FB_PALETTE_OPENING,
         {{0, entry(255, 255, 255)}, {1, entry(254, 254, 254)}, {255, entry(0, 0, 0)}}},
        {"grey",
         FB_PALETTE_GREY,
         {{0, entry(0, 0, 0)}, {128, entry(128, 128, 128)}, {255, entry(255, 255, 255)}}},
        {"vga",
         FB_PALETTE_VGA,
         {{0, entry(0, 0, 0)},
          {1, entry(0, 0, 170)},      // blue, 42 of 63
          {6, entry(170, 85, 0)},     // brown
          {7, entry(170, 170, 170)},  // light grey
          {14, entry(255, 255, 85)},  // yellow
          {15, entry(255, 255, 255)}, // white
          {17, entry(20, 20, 20)},    // the grey ramp: 5 of 63
          {28, entry(182, 182, 182)}, // 45 of 63
          {31, entry(255, 255, 255)},
          {32, entry(0, 0, 255)},     // the first hue ring starts at blue
          {40, entry(255, 0, 0)},     // red a third of the way round
          {48, entry(0, 255, 0)},     // then green
          {56, entry(125, 125, 255)}, // medium saturation: 31 of 63
          {104, entry(0, 0, 113)},    // medium intensity: 28 of 63
          {176, entry(0, 0, 64)},     // low intensity: 16 of 63
          {247, entry(44, 48, 64)},   // the last hue of the last ring: 11, 12, 16
          {248, entry(0, 0, 0)},
          {255, entry(0, 0, 0)}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        block->palette[0].reserved = 0x33; // kept, as by fb_set_palette
        block->palette_flag = 0;
        fb_use_palette(c.which);
        EXPECT_EQ(block->palette_flag, 1u);
        for (const Known &k : c.entries) {
            PaletteEntry want = k.want;
            // Only entry 0 was given a reserved byte; the others must still have 0.
            want.reserved = k.index == 0 ? 0x33 : 0;
            EXPECT_TRUE(same(block->palette[k.index], want)) << "entry " << k.index;
        }
    }
}

TEST_F(Palettes, OpeningPaletteIsWhatOpenGives)
{
    PaletteEntry opened[FB_PALETTE_SIZE];
    std::memcpy(opened, block->palette, sizeof opened);
    // Another palette goes in between, so that the opening one has to be written again for the
    // comparison to hold.
    fb_use_palette(FB_PALETTE_VGA);
    fb_use_palette(FB_PALETTE_OPENING);
    EXPECT_EQ(std::memcmp(opened, block->palette, sizeof opened), 0);
}

TEST_F(Palettes, UnknownOrCutOffStandardPaletteChangesNothing)
{
    PaletteEntry before[FB_PALETTE_SIZE];
    std::memcpy(before, block->palette, sizeof before);
    block->palette_flag = 0;
    for (int which : {-1, 3, 1000}) {
        fb_use_palette(which);
        EXPECT_EQ(std::memcmp(before, block->palette, sizeof before), 0) << which;
    }
    // Here the palette is a known one and only the limit stops it. The flag check below covers
    // this call and the unknown numbers together.
    block->palette_count = 0;
    fb_use_palette(FB_PALETTE_GREY);
    EXPECT_EQ(std::memcmp(before, block->palette, sizeof before), 0);
    EXPECT_EQ(block->palette_flag, 0u);
    block->palette_count = 4; // only the entries below the count
    fb_use_palette(FB_PALETTE_GREY);
    // The grey ramp gives 3, where the opening palette had 252.
    EXPECT_EQ(block->palette[3].red, 3);
    EXPECT_TRUE(same(block->palette[4], before[4]));
}

} // namespace
