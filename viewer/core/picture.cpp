// SPDX-License-Identifier: MIT
// picture.cpp - taking changes from the block and converting them.
#include "picture.h"

#include "block_access.h"
#include "platform.h"
#include "wide_clones.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>

namespace
{

using fb::flag_take;

Argb argb(const PaletteEntry &c)
{
    return 0xFF000000u | uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
}

// The parts that changed, from the block, the rest from the picture shown.
void copy_parts(const FrameBlock *block, Picture *picture, bool pixels, bool palette)
{
    std::memcpy(picture->next_palette, palette ? block->palette : picture->palette,
                sizeof picture->next_palette);
    std::memcpy(picture->next_pixels, pixels ? block->pixels : picture->pixels,
                sizeof picture->next_pixels);
}

// A copy into next_*: true when no frame was being drawn while it was taken.
bool copy_whole(const FrameBlock *block, Picture *picture, bool pixels, bool palette)
{
    uint32_t before = fb::sequence_load(*block);
    if (before & 1)
        return false;
    copy_parts(block, picture, pixels, palette);
    std::atomic_thread_fence(std::memory_order_acquire); // the copy before the second read
    return fb::sequence_load(*block) == before;
}

void show_next(Picture *picture)
{
    picture->damage = picture_damage(picture->next_pixels, picture->next_palette, picture->pixels,
                                     picture->palette);
    std::memcpy(picture->palette, picture->next_palette, sizeof picture->palette);
    std::memcpy(picture->pixels, picture->next_pixels, sizeof picture->pixels);
    picture->unconverted = rect_union(picture->unconverted, picture->damage);
}

// The first x in [from, to) at which rows a and b differ; `to` when none
// does. Eight pixels a step: a sprite's rows are mostly the same.
int first_difference(const uint8_t *a, const uint8_t *b, int from, int to)
{
    int x = from;
    if constexpr (std::endian::native == std::endian::little) {
        for (; x + 8 <= to; x += 8) {
            uint64_t wa, wb;
            std::memcpy(&wa, a + x, 8);
            std::memcpy(&wb, b + x, 8);
            if (wa != wb)
                return x + std::countr_zero(wa ^ wb) / 8;
        }
    }
    while (x < to && a[x] == b[x])
        ++x;
    return x;
}

// The last x in [from, to) at which they differ; from - 1 when none does.
int last_difference(const uint8_t *a, const uint8_t *b, int from, int to)
{
    int end = to; // [from, end) is left to look at
    if constexpr (std::endian::native == std::endian::little) {
        for (; end - 8 >= from; end -= 8) {
            uint64_t wa, wb;
            std::memcpy(&wa, a + end - 8, 8);
            std::memcpy(&wb, b + end - 8, 8);
            if (wa != wb)
                return end - 1 - std::countl_zero(wa ^ wb) / 8;
        }
    }
    while (end > from && a[end - 1] == b[end - 1])
        --end;
    return end - 1;
}

// A client at 60 frames a second leaves the sequence even for a part of
// each frame; tries this far apart within one call find that part instead
// of falling into step with the client.
constexpr int kTries = 16;
constexpr long kTryGapNs = 500'000;

} // namespace

Rect rect_union(const Rect &a, const Rect &b)
{
    if (a.w == 0)
        return b;
    if (b.w == 0)
        return a;
    int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
    int right = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
    return Rect{x, y, right - x, bottom - y};
}

Rect changed_rect(const uint8_t (*now)[FB_WIDTH], const uint8_t (*before)[FB_WIDTH],
                  const Rect &bound)
{
    if (bound.w <= 0 || bound.h <= 0)
        return Rect{};
    const int first = bound.x, last = bound.x + bound.w - 1;
    auto same_row = [&](int y) {
        return std::memcmp(&now[y][first], &before[y][first], static_cast<size_t>(bound.w)) == 0;
    };
    int top = bound.y, bottom = bound.y + bound.h - 1;
    while (top <= bottom && same_row(top))
        ++top;
    if (top > bottom)
        return Rect{};
    while (same_row(bottom))
        --bottom;
    // Each row's scan stops where the rows before it have already reached.
    int left = last + 1, right = first - 1;
    for (int y = top; y <= bottom; ++y) {
        left = first_difference(now[y], before[y], first, left);
        right = last_difference(now[y], before[y], right + 1, last + 1);
    }
    return Rect{left, top, right - left + 1, bottom - top + 1};
}

Rect picture_damage(const uint8_t (*now)[FB_WIDTH], const PaletteEntry *now_palette,
                    const uint8_t (*before)[FB_WIDTH], const PaletteEntry *before_palette)
{
    if (std::memcmp(now_palette, before_palette, sizeof(PaletteEntry) * FB_PALETTE_SIZE) != 0)
        return kWholePicture;
    return changed_rect(now, before, kWholePicture);
}

void acknowledge(FrameBlock *block)
{
    flag_take(block->frame_flag);
}

// Built for the wider instruction sets too: with them the compiler's own
// choice of instructions for the same loop is a seventh faster here.
FB_WIDE_CLONES void convert_picture(const uint8_t (*pixels)[FB_WIDTH], const PaletteEntry *palette,
                                    Argb (*shown)[FB_WIDTH])
{
    Argb lut[FB_PALETTE_SIZE];
    for (int i = 0; i < FB_PALETTE_SIZE; ++i)
        lut[i] = argb(palette[i]);
    // Sixteen indices in two loads, so that the stores cannot make the
    // compiler read each index again.
    const uint8_t *in = &pixels[0][0];
    Argb *out = &shown[0][0];
    for (int i = 0; i < FB_WIDTH * FB_HEIGHT; i += 16) {
        uint64_t lo, hi;
        std::memcpy(&lo, in + i, sizeof lo);
        std::memcpy(&hi, in + i + 8, sizeof hi);
        for (int j = 0; j < 8; ++j)
            out[i + j] = lut[(lo >> (8 * j)) & 0xFF];
        for (int j = 0; j < 8; ++j)
            out[i + 8 + j] = lut[(hi >> (8 * j)) & 0xFF];
    }
}

void convert_rect(const uint8_t (*pixels)[FB_WIDTH], const PaletteEntry *palette,
                  Argb (*shown)[FB_WIDTH], const Rect &rect)
{
    if (rect.w == FB_WIDTH && rect.h == FB_HEIGHT) {
        convert_picture(pixels, palette, shown);
        return;
    }
    for (int y = rect.y; y < rect.y + rect.h; ++y)
        for (int x = rect.x; x < rect.x + rect.w; ++x)
            shown[y][x] = argb(palette[pixels[y][x]]);
}

void update_shown(Picture *picture)
{
    convert_rect(picture->pixels, picture->palette, picture->shown, picture->unconverted);
    picture->unconverted = Rect{};
}

void copy_all(const FrameBlock *block, Picture *picture)
{
    std::memcpy(picture->palette, block->palette, sizeof picture->palette);
    std::memcpy(picture->pixels, block->pixels, sizeof picture->pixels);
    picture->damage = picture->unconverted = kWholePicture;
}

void take_first_picture(FrameBlock *block, Picture *picture)
{
    acknowledge(block);
    flag_take(block->palette_flag);
    copy_all(block, picture);
}

Changes take_changes(FrameBlock *block, Picture *picture, uint64_t now_ns)
{
    Changes c;
    if (fb::flag_load(block->frame_flag) == FB_FLAG_GONE) {
        c.client_gone = true;
        return c;
    }
    FrameWatch &w = picture->watch;
    w.palette_pending |= flag_take(block->palette_flag);
    w.pixels_pending |= flag_take(block->frame_flag);
    bool pending = w.pixels_pending || w.palette_pending;
    // A frame being drawn raises no flag until it ends; one that stays open
    // (a client stopped in a debugger) is shown as it is after a while.
    bool whole = false;
    if (pending) {
        whole = copy_whole(block, picture, w.pixels_pending, w.palette_pending);
        for (int i = 1; i < kTries && !whole; ++i) {
            fb_plat_sleep_ns(kTryGapNs);
            whole = copy_whole(block, picture, w.pixels_pending, w.palette_pending);
        }
    } else if (!(fb::sequence_load(*block) & 1)) {
        w.stuck_since_ns = 0;
        return c;
    }
    if (!whole) {
        if (w.stuck_since_ns == 0 || now_ns < w.stuck_since_ns)
            w.stuck_since_ns = now_ns ? now_ns : 1;
        uint64_t stuck_for = now_ns > w.stuck_since_ns ? now_ns - w.stuck_since_ns : 0;
        if (stuck_for < kFrameHeldOpenNs)
            return c; // the next call tries again
        copy_parts(block, picture, true, w.palette_pending);
    }
    c.pixels = w.pixels_pending || !whole;
    c.palette = w.palette_pending;
    uint64_t stuck_since = w.stuck_since_ns;
    w = FrameWatch{};
    if (!whole) { // shown as it is, and again at each call until the frame ends
        w.held_open = true;
        w.stuck_since_ns = stuck_since;
    }
    show_next(picture);
    return c;
}

Changes take_changes(FrameBlock *block, Picture *picture)
{
    return take_changes(block, picture, fb_plat_monotonic_ns());
}

Changes take_flags(FrameBlock *block, Picture *picture)
{
    Changes c;
    c.client_gone = fb::flag_load(block->frame_flag) == FB_FLAG_GONE;
    if (!c.client_gone) {
        picture->watch.palette_pending |= flag_take(block->palette_flag);
        picture->watch.pixels_pending |= flag_take(block->frame_flag);
    }
    return c;
}

void take_last_picture(const FrameBlock *block, Picture *picture)
{
    if (copy_whole(block, picture, true, true))
        show_next(picture);
    else
        picture->damage = Rect{};
}

bool is_opening_picture(const Picture &picture)
{
    for (int i = 0; i < FB_PALETTE_SIZE; ++i) {
        const PaletteEntry &e = picture.palette[i];
        uint8_t grey = static_cast<uint8_t>(255 - i);
        if (e.blue != grey || e.green != grey || e.red != grey)
            return false;
    }
    const uint8_t *p = &picture.pixels[0][0];
    return p[0] == 0 && std::memcmp(p, p + 1, sizeof picture.pixels - 1) == 0;
}
