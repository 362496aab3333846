// picture.h - the viewer's own copy of the client's picture, and the
// hand-shake by which it takes changes from the block.
#ifndef VIEWER_PICTURE_H
#define VIEWER_PICTURE_H

#include "framebuffer.h"

#include <cstdint>

// Colours as shown: 0xAARRGGBB, alpha opaque.
using Argb = uint32_t;

struct Picture {
    uint8_t pixels[FB_HEIGHT][FB_WIDTH];
    PaletteEntry palette[FB_PALETTE_SIZE];
    Argb shown[FB_HEIGHT][FB_WIDTH]; // pixels through palette
};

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
// 0 by compare-and-exchange (never overwriting the client's 2) before the
// part it guards is copied. Any process of the user may write into the
// block, so after attaching only the two flags, the whole palette and the
// pixels are read: flag values other than 1 and 2 are ignored, and the
// header (block_size, draw_mode, current_color, palette_count, reserved)
// is never read again.
Changes take_changes(FrameBlock *block, Picture *picture);

// Acknowledges the open and takes the first picture whole; the opening
// palette's raised flag is taken with it.
void take_first_picture(FrameBlock *block, Picture *picture);

// Copies everything, whatever the flags say: the first and the last picture.
void copy_all(const FrameBlock *block, Picture *picture);

// Turns palette indices into shown colours.
void convert_picture(const uint8_t (*pixels)[FB_WIDTH], const PaletteEntry *palette,
                     Argb (*shown)[FB_WIDTH]);

#endif
