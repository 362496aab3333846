/* framebuffer.h - a 640 x 480, 256-colour picture for console programs.
 *
 * The picture lives in one block of shared memory that a separate viewer
 * program shows. The calling program draws into the block; after every
 * drawing operation it raises frame_flag, after every palette change
 * palette_flag, and the viewer repaints when it sees them.
 *
 * Coordinates are unsigned: column 0..639, row 0..479. A negative value
 * passed by a caller is a very large coordinate and lies off the picture to
 * the right or below. Drawing operations never fail; what happens off the
 * picture is stated with each one. Drawing while no surface is open does
 * nothing.
 *
 * Usable from C and C++. The library is single-threaded: call it from one
 * thread only.
 */
#ifndef FRAMEBUFFER_H
#define FRAMEBUFFER_H

#include <stddef.h>
#include <stdint.h>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "the frame block layout is little-endian"
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define FB_WIDTH 640
#define FB_HEIGHT 480
#define FB_PALETTE_SIZE 256
#define FB_BLOCK_SIZE 308252

/* How a plotted colour c combines with the pixel p already there. Any other
 * value of draw_mode acts as FB_MODE_SET. */
enum {
    FB_MODE_SET = 0, /* p = c */
    FB_MODE_OR = 1,  /* p = p | c */
    FB_MODE_XOR = 2, /* p = p ^ c */
    FB_MODE_AND = 3  /* p = p & c */
};

/* Values of frame_flag and palette_flag. */
enum {
    FB_FLAG_SEEN = 0,    /* written by the viewer: it has taken the change */
    FB_FLAG_CHANGED = 1, /* written by the client: something changed */
    FB_FLAG_GONE = 2     /* written by the client: it closed or is ending */
};

typedef struct PaletteEntry {
    uint8_t blue;
    uint8_t green;
    uint8_t red;
    uint8_t reserved;
} PaletteEntry;

/* The shared block, byte for byte as the viewer reads it. */
typedef struct FrameBlock {
    uint32_t block_size;   /* FB_BLOCK_SIZE */
    uint8_t draw_mode;     /* FB_MODE_*; others sharing the block may change it */
    uint8_t current_color; /* palette index every drawing operation uses */
    uint8_t reserved[10];
    uint32_t palette_count; /* number of valid palette entries */
    PaletteEntry palette[FB_PALETTE_SIZE];
    uint8_t pixels[FB_HEIGHT][FB_WIDTH]; /* palette indices, row 0 first */
    uint32_t frame_flag;                 /* FB_FLAG_*: pixel hand-shake */
    uint32_t palette_flag;               /* FB_FLAG_*: palette hand-shake */
} FrameBlock;

#ifdef __cplusplus
#define FB_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define FB_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif
FB_STATIC_ASSERT(sizeof(PaletteEntry) == 4, "PaletteEntry is 4 bytes");
FB_STATIC_ASSERT(offsetof(FrameBlock, block_size) == 0, "block_size at 0");
FB_STATIC_ASSERT(offsetof(FrameBlock, draw_mode) == 4, "draw_mode at 4");
FB_STATIC_ASSERT(offsetof(FrameBlock, current_color) == 5, "current_color at 5");
FB_STATIC_ASSERT(offsetof(FrameBlock, reserved) == 6, "reserved at 6");
FB_STATIC_ASSERT(offsetof(FrameBlock, palette_count) == 16, "palette_count at 16");
FB_STATIC_ASSERT(offsetof(FrameBlock, palette) == 20, "palette at 20");
FB_STATIC_ASSERT(offsetof(FrameBlock, pixels) == 1044, "pixels at 1044");
FB_STATIC_ASSERT(offsetof(FrameBlock, frame_flag) == 308244, "frame_flag at 308244");
FB_STATIC_ASSERT(offsetof(FrameBlock, palette_flag) == 308248, "palette_flag at 308248");
FB_STATIC_ASSERT(sizeof(FrameBlock) == FB_BLOCK_SIZE, "FrameBlock is FB_BLOCK_SIZE bytes");
#undef FB_STATIC_ASSERT

/* Opens the picture: a white block, an inverted grey palette (index 0
 * white, 255 black), drawing colour 255. Then starts the viewer "Tevlar.Exe",
 * found in the current directory or on PATH, in the foreground and visible
 * (foreground non-zero) or in the background and minimised (0), and waits
 * up to about 6 s for it to acknowledge; a silent viewer is no failure.
 * Returns 0, 1 if a surface is already open, or the errno value of the first
 * system call that failed. Once the block exists the surface stays open
 * after a later failure: drawing works without a viewer and fb_close
 * releases it. If the process ends while open, the block is released and
 * the viewer told, also on the usual fatal signals. */
uint32_t fb_open(int foreground);

/* Tells the viewer the client is gone and releases the block. Returns 0, or
 * the errno value of withdrawing the exit-time release (ENOENT when no
 * open got as far as arranging it); a second close returns 0 and does
 * nothing. The surface may be opened again. */
uint32_t fb_close(void);

/* The block of the open surface, for reading the picture back; NULL when no
 * surface is open. */
FrameBlock *fb_block(void);

/* Sets the drawing colour to the low 8 bits of color. Raises no flag. */
void fb_set_color(int color);

/* Sets palette entry index to the low 8 bits of red, green and blue and
 * raises palette_flag. An index at or beyond palette_count is ignored. */
void fb_set_palette(uint32_t index, int red, int green, int blue);

/* Draws a line from (x1, y1) to (x2, y2), both end points included.
 * Coordinates off the picture are moved onto its last column or row, not
 * cut. A sloped line writes its second end point twice (in XOR mode it
 * keeps its old value). */
void fb_line(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2);

/* Draws the outline of the rectangle with corners (x1, y1) and (x2, y2) in
 * any order. An edge whose row or column lies off the picture is left out;
 * the others are clamped to it. Drawn corners are written twice. */
void fb_rect(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2);

/* Fills every pixel on the picture between (x1, y1) and (x2, y2) inclusive,
 * corners in any order, each once. Rows off the picture are left out;
 * columns beyond the last are clamped to it. */
void fb_box(uint32_t x1, uint32_t y1, uint32_t x2, uint32_t y2);

/* Draws the outline of a circle of radius r around (cx, cy). Points off the
 * picture are left out; nothing wraps round. The four axis points are
 * written twice, as are the diagonal points where the octant ends on one;
 * radius 0 writes the centre eight times, a negative radius draws one set
 * of eight points. Any radius and centre cost at most about the picture's
 * perimeter in steps: only the part that can be visible is walked. */
void fb_circle(int32_t cx, int32_t cy, int32_t r);

#ifdef __cplusplus
}
#endif

#endif /* FRAMEBUFFER_H */
