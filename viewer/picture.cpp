// picture.cpp - taking changes from the block and converting them.
#include "picture.h"

#include <atomic>
#include <cstring>

namespace
{

// True when flag was 1 and is now 0.
bool take_flag(uint32_t &flag)
{
    // A failed exchange writes the value it found into this variable, so it must be a local copy.
    // The acquire half makes what the client wrote before raising the flag visible to the copy
    // that follows.
    uint32_t expected = FB_FLAG_CHANGED;
    return std::atomic_ref<uint32_t>(flag).compare_exchange_strong(
        expected, FB_FLAG_SEEN, std::memory_order_acq_rel, std::memory_order_acquire);
}

uint32_t read_flag(uint32_t &flag)
{
    return std::atomic_ref<uint32_t>(flag).load(std::memory_order_acquire);
}

} // namespace

void acknowledge(FrameBlock *block)
{
    take_flag(block->frame_flag);
}

void convert_picture(const uint8_t (*pixels)[FB_WIDTH], const PaletteEntry *palette,
                     Argb (*shown)[FB_WIDTH])
{
    // Red 0x12, green 0x34 and blue 0x56 become 0xFF123456.
    Argb lut[FB_PALETTE_SIZE];
    for (int i = 0; i < FB_PALETTE_SIZE; ++i)
        lut[i] = 0xFF000000u | uint32_t{palette[i].red} << 16 | uint32_t{palette[i].green} << 8 |
                 palette[i].blue;
    // Sixteen indices in two loads, so that the stores cannot make the
    // compiler read each index again.
    const uint8_t *in = &pixels[0][0];
    Argb *out = &shown[0][0];
    // The pixel count must be a multiple of 16, or the last pass would run past both arrays; 640 x
    // 480 makes 19200 passes.
    for (int i = 0; i < FB_WIDTH * FB_HEIGHT; i += 16) {
        uint64_t lo, hi;
        std::memcpy(&lo, in + i, sizeof lo);
        std::memcpy(&hi, in + i + 8, sizeof hi);
        // Relies on little-endian order: shift 0 gives the pixel at in[i], shift 56 the one at
        // in[i + 7].
        for (int j = 0; j < 8; ++j)
            out[i + j] = lut[(lo >> (8 * j)) & 0xFF];
        for (int j = 0; j < 8; ++j)
            out[i + 8 + j] = lut[(hi >> (8 * j)) & 0xFF];
    }
}

void copy_all(const FrameBlock *block, Picture *picture)
{
    std::memcpy(picture->palette, block->palette, sizeof picture->palette);
    std::memcpy(picture->pixels, block->pixels, sizeof picture->pixels);
    convert_picture(picture->pixels, picture->palette, picture->shown);
}

void take_first_picture(FrameBlock *block, Picture *picture)
{
    // Both flags are lowered before the copy, so a change raised during it is found by the next
    // take_changes.
    acknowledge(block);
    take_flag(block->palette_flag);
    copy_all(block, picture);
}

Changes take_changes(FrameBlock *block, Picture *picture)
{
    Changes c;
    // Checked first: once the client is gone nothing is copied here, and the picture keeps its
    // last state.
    if (read_flag(block->frame_flag) == FB_FLAG_GONE) {
        c.client_gone = true;
        return c;
    }
    if (take_flag(block->palette_flag)) {
        std::memcpy(picture->palette, block->palette, sizeof picture->palette);
        c.palette = true;
    }
    if (take_flag(block->frame_flag)) {
        std::memcpy(picture->pixels, block->pixels, sizeof picture->pixels);
        c.pixels = true;
    }
    // Either change needs the whole conversion, as a new palette recolours pixels that did not
    // change.
    if (c.any())
        convert_picture(picture->pixels, picture->palette, picture->shown);
    return c;
}
