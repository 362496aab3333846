// SPDX-License-Identifier: MIT
// standard_palettes.h - the whole palettes fb_use_palette loads.
#ifndef FRAMEBUFFER_STANDARD_PALETTES_H
#define FRAMEBUFFER_STANDARD_PALETTES_H

#include "framebuffer.h"

namespace fb
{
// Fills all FB_PALETTE_SIZE entries with the palette `which` (FB_PALETTE_*);
// false, and out untouched, for any other value.
bool standard_palette(int which, PaletteEntry *out);
} // namespace fb

#endif
