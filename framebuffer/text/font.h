// SPDX-License-Identifier: MIT
// font.h - the built-in font: a table made at build time from the console
// fonts (font/make_font_table.py), and the reading of UTF-8 into its glyphs.
#ifndef FRAMEBUFFER_FONT_H
#define FRAMEBUFFER_FONT_H

#include "font_table.h"
#include "framebuffer.h"

#include <cstdint>

namespace fb
{
// The table: kFontCodePoints sorted and, at the same index, each one's
// glyph in kFontGlyphs, a byte a row, top row first, bit 7 the leftmost
// pixel; kFontReplacement is the index of U+FFFD.
static_assert(sizeof kFontGlyphs[0] == FB_FONT_HEIGHT);

// What decode_utf8 gives for a malformed piece of a string.
inline constexpr uint32_t kMalformed = 0xFFFFFFFFu;

// Reads one character at *p and moves *p past it: its code point, or
// kMalformed for one maximal invalid piece (which ends before the first
// byte that cannot continue it, so a terminating zero is never passed).
inline uint32_t decode_utf8(const unsigned char **p)
{
    const unsigned char *s = *p;
    uint32_t lead = *s++;
    if (lead < 0x80) {
        *p = s;
        return lead;
    }
    // Well-formed sequences: the lead byte sets the count of continuation
    // bytes and the range of the first, which rules out overlong forms,
    // surrogates and values beyond U+10FFFF.
    uint32_t more, cp, lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        cp = lead & 0x0F;
        lo = lead == 0xE0 ? 0xA0 : 0x80;
        hi = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        cp = lead & 0x07;
        lo = lead == 0xF0 ? 0x90 : 0x80;
        hi = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        *p = s;
        return kMalformed;
    }
    for (; more > 0; --more, lo = 0x80, hi = 0xBF) {
        if (*s < lo || *s > hi) {
            *p = s;
            return kMalformed;
        }
        cp = cp << 6 | (*s++ & 0x3F);
    }
    *p = s;
    return cp;
}

// C0 and C1 controls and DEL: no glyph, no room.
inline bool is_control(uint32_t cp)
{
    return cp < 0x20 || (cp >= 0x7F && cp <= 0x9F);
}

// The index of cp's glyph; kFontReplacement for one the font lacks.
inline uint32_t glyph_index(uint32_t cp)
{
    // ASCII lies at the table's start, one entry each: no search.
    uint32_t direct = cp - 0x20;
    if (direct < 0x5F)
        return direct;
    uint32_t lo = 0, hi = kFontGlyphCount;
    while (lo < hi) {
        uint32_t mid = (lo + hi) / 2;
        if (kFontCodePoints[mid] < cp)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < kFontGlyphCount && kFontCodePoints[lo] == cp ? lo : kFontReplacement;
}
} // namespace fb

#endif
