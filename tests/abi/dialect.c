/* SPDX-License-Identifier: MIT */
/* Compiled in every C and C++ dialect that users still build in. */
#include <framebuffer.h>

int dialect_check(void);

int dialect_check(void)
{
    /* Each structure's names, prefixed, unprefixed and as a tag, are one
     * type: pointers pass between them uncast, which C++ and C's
     * -pedantic-errors refuse for two different types. */
    FbFrameBlock *block = fb_block();
    FrameBlock *unprefixed = block;
    struct FrameBlock *tagged = unprefixed;
    const FbPaletteEntry *entry;
    const PaletteEntry *entry_unprefixed;
    const struct PaletteEntry *entry_tagged;
    if (!tagged)
        return FB_FLAG_GONE;
    entry_tagged = &tagged->palette[0];
    entry_unprefixed = entry_tagged;
    entry = entry_unprefixed;
    fb_set_palette_range(0, 1, entry);
    fb_set_color(FB_MODE_XOR);
    fb_circle(FB_WIDTH / 2, FB_HEIGHT / 2, 10);
    return block->pixels[FB_HEIGHT - 1][FB_WIDTH - 1] + (int)entry->blue;
}
