// SPDX-License-Identifier: MIT
// picture.h - the viewer's own copy of the client's picture, and the
// hand-shake by which it takes changes from the block.
#ifndef VIEWER_PICTURE_H
#define VIEWER_PICTURE_H

#include "framebuffer.h"

#include <cstdint>

// Colours as shown: 0xAARRGGBB, alpha opaque.
using Argb = uint32_t;

// A client that draws in whole frames keeps an odd number in the block's
// frame_sequence while it draws one. A copy counts only when the number
// read before and after it is the same even one.
struct FrameWatch {
    bool pixels_pending = false;  // frame_flag was taken, no whole copy yet
    bool palette_pending = false; // palette_flag likewise
    uint64_t stuck_since_ns = 0;  // when a pending copy first failed; 0: none
    bool held_open = false;       // the last picture is what a frame held open left
};

// A rectangle of the picture, in pixels; none when w is 0.
struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

inline constexpr Rect kWholePicture{0, 0, FB_WIDTH, FB_HEIGHT};

// The smallest rectangle holding both; none when neither is any.
Rect rect_union(const Rect &a, const Rect &b);

struct Picture {
    uint8_t pixels[FB_HEIGHT][FB_WIDTH];
    PaletteEntry palette[FB_PALETTE_SIZE];
    Argb shown[FB_HEIGHT][FB_WIDTH];          // pixels through palette, but for `unconverted`
    uint8_t next_pixels[FB_HEIGHT][FB_WIDTH]; // a copy being taken
    PaletteEntry next_palette[FB_PALETTE_SIZE];
    FrameWatch watch;
    Rect damage; // what the last picture taken changed: every pixel that differs is inside
    // What changed since `shown` was last brought up to date: turned into
    // colours only when a window is to paint them.
    Rect unconverted;
};

// How long a frame may stay open before the viewer shows what is there.
inline constexpr uint64_t kFrameHeldOpenNs = 250'000'000;

// What take_changes found.
struct Changes {
    bool pixels = false;
    bool palette = false;
    bool client_gone = false; // frame_flag read 2: no further change comes
    bool any() const
    {
        return pixels || palette;
    }
};

// Acknowledges the client's open: frame_flag 1 becomes 0. A 2 that the
// client may have written already is left as it is.
void acknowledge(FrameBlock *block);

// Takes every change since the last call: a raised flag is turned back to
// 0 by compare-and-exchange (never overwriting the client's 2), then the
// palette and pixels are copied whole, between two reads of
// frame_sequence that must agree on an even number. A copy that does not
// is tried again for a few milliseconds, then at the next call; after
// kFrameHeldOpenNs of failures what is there is shown, and watch.held_open
// says so. Any process of the user may write into the block, so after
// attaching only the two flags, frame_sequence, the whole palette and the
// pixels are read: flag values other than 1 and 2 are ignored, and the
// rest of the header (block_size, draw_mode, current_color, palette_count)
// is never read again. now_ns: the monotonic clock.
Changes take_changes(FrameBlock *block, Picture *picture, uint64_t now_ns);
Changes take_changes(FrameBlock *block, Picture *picture);

// Takes the raised flags and whether the client is gone, but copies
// nothing: what they name is copied by the next take_changes. For when no
// output would look at the picture (a window out of sight).
Changes take_flags(FrameBlock *block, Picture *picture);

// Acknowledges the open and takes the first picture whole; the opening
// palette's raised flag is taken with it.
void take_first_picture(FrameBlock *block, Picture *picture);

// Copies everything, whatever the flags say: the first picture, its damage
// the whole.
void copy_all(const FrameBlock *block, Picture *picture);

// The last picture, once the client is gone: a whole copy, or, if the
// client ended inside a frame, the last whole picture taken (and no damage).
void take_last_picture(const FrameBlock *block, Picture *picture);

// Whether the picture is still what every block holds when it is opened:
// all pixels 0 and the inverted grey palette, nothing drawn.
bool is_opening_picture(const Picture &picture);

// The smallest rectangle within `bound` outside which `now` is `before`
// there; none when the two agree throughout it.
Rect changed_rect(const uint8_t (*now)[FB_WIDTH], const uint8_t (*before)[FB_WIDTH],
                  const Rect &bound);

// What taking `now` in place of `before` changes: the whole picture when
// the palette differs (every pixel may show another colour), else the
// changed pixels' rectangle.
Rect picture_damage(const uint8_t (*now)[FB_WIDTH], const PaletteEntry *now_palette,
                    const uint8_t (*before)[FB_WIDTH], const PaletteEntry *before_palette);

// Turns palette indices into shown colours.
void convert_picture(const uint8_t (*pixels)[FB_WIDTH], const PaletteEntry *palette,
                     Argb (*shown)[FB_WIDTH]);

// Brings `shown` up to date with the pixels and palette taken.
void update_shown(Picture *picture);

// The same for the pixels inside rect alone (a whole rect is the above).
void convert_rect(const uint8_t (*pixels)[FB_WIDTH], const PaletteEntry *palette,
                  Argb (*shown)[FB_WIDTH], const Rect &rect);

#endif
