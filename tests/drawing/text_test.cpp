// SPDX-License-Identifier: MIT
// fb_text, fb_text_width and fb_set_text_style: a table of strings against
// the same glyphs put down pixel by pixel, the draw modes, the font table
// itself, and the style's life with the picture.
#include "font.h"
#include "surface_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Lies above U+10FFFF, the last Unicode code point, so it cannot be mistaken for a character of a
// test string.
constexpr uint32_t R = 0xFFFFFFFFu; // a cell that shows the replacement glyph

// The glyph of cp by a plain search of the table; the replacement's when
// the font lacks it.
const uint8_t *glyph_of(uint32_t cp)
{
    const uint32_t *end = fb::kFontCodePoints + fb::kFontGlyphCount;
    // The search needs the code points in ascending order, which
    // TableIsSortedAndEveryLookupFindsItsOwnGlyph checks.
    const uint32_t *at = std::lower_bound(fb::kFontCodePoints, end, cp);
    // The end test comes first because a code point above the last entry yields end, which must
    // not be read.
    uint32_t index =
        at != end && *at == cp ? uint32_t(at - fb::kFontCodePoints) : fb::kFontReplacement;
    return fb::kFontGlyphs[cp == R ? fb::kFontReplacement : index];
}

// Tells a missing code point from a present one, which glyph_of hides by falling back to the
// replacement.
bool in_font(uint32_t cp)
{
    return std::binary_search(fb::kFontCodePoints, fb::kFontCodePoints + fb::kFontGlyphCount, cp);
}

// Both corners belong to the rectangle. It may reach off the picture, since reference() cuts it to
// the picture as well.
struct Clip {
    int32_t x1, y1, x2, y2;
};
constexpr Clip kWhole{0, 0, FB_WIDTH - 1, FB_HEIGHT - 1};

// The scale multiplies the 8 x 16 cell in both axes; the direction is FB_TEXT_RIGHT or FB_TEXT_UP.
struct Style {
    uint32_t scale;
    int direction;
};

// Every set pixel of every cell, each a scale x scale square, placed one by
// one and kept when it lies inside the clip (itself on the picture).
Writes reference(int64_t x, int64_t y, const std::vector<std::vector<uint32_t>> &lines, Style style,
                 Clip clip)
{
    Writes w;
    // Signed 64-bit, like x and y, because the cases start at INT32_MIN and INT32_MAX, where
    // adding or subtracting an offset in 32 bits would overflow.
    const int64_t s = style.scale;
    for (size_t line = 0; line < lines.size(); ++line)
        for (size_t k = 0; k < lines[line].size(); ++k) {
            const uint8_t *rows = glyph_of(lines[line][k]);
            for (int64_t r = 0; r < 16; ++r)
                for (int64_t c = 0; c < 8; ++c) {
                    // The top bit of a row is its leftmost pixel: a row of 0x81 sets columns 0 and
                    // 7.
                    if (!(rows[r] & (0x80 >> c)))
                        continue;
                    for (int64_t dy = 0; dy < s; ++dy)
                        for (int64_t dx = 0; dx < s; ++dx) {
                            // At scale 2 the second cell's column 3 with dx = 1 gives 1 * 16 + 3 *
                            // 2 + 1 = 23.
                            int64_t u = int64_t(k) * 8 * s + c * s + dx;     // along the line
                            int64_t v = int64_t(line) * 16 * s + r * s + dy; // down the lines
                            // Turned text runs up the picture and its lines follow each other to
                            // the right. From (10, 200), u = 3 and v = 2 land on (12, 197) when
                            // turned and on (13, 202) when not.
                            int64_t px = style.direction == FB_TEXT_UP ? x + v : x + u;
                            int64_t py = style.direction == FB_TEXT_UP ? y - u : y + v;
                            // The clip is intersected with the picture here, so a clip of columns
                            // 700 to 800 leaves no column that passes both tests.
                            if (px >= std::max(clip.x1, 0) &&
                                px <= std::min(clip.x2, FB_WIDTH - 1) &&
                                py >= std::max(clip.y1, 0) &&
                                py <= std::min(clip.y2, FB_HEIGHT - 1))
                                w.point(uint32_t(px), uint32_t(py));
                        }
                }
        }
    return w;
}

// The string in a heap block of exactly its size, so that the sanitizer
// build catches any read past the terminating zero.
std::unique_ptr<char[]> exact_copy(const std::string &text)
{
    // One byte more than the text for the zero. A sequence cut short at the end, such as a lone
    // \xC3, then has only that zero behind it, and a decoder that skips past it leaves the block.
    auto copy = std::make_unique<char[]>(text.size() + 1);
    std::memcpy(copy.get(), text.c_str(), text.size() + 1);
    return copy;
}

// The expected cells are written out by hand and not decoded from text, so a mistake in the
// decoder cannot repeat itself in the expectation. A case that gives no style or clip gets scale
// 1, to the right, on the whole picture.
struct Case {
    const char *name;
    int32_t x, y;
    std::string text;
    std::vector<std::vector<uint32_t>> cells; // each line's code points, R for a replacement
    Style style = {1, FB_TEXT_RIGHT};
    Clip clip = kWhole;
};

// How many replacements a broken sequence gives depends on how far it could still have become
// valid: \xE0\x80\xAF gives three, since 80 cannot follow E0, but \xF0\x9F\x98 before an x gives
// one, being the start of a valid four-byte sequence. The literal with \x85 is split before its c
// because a hex escape would take the c as another digit.
const Case kCases[] = {
    {"plain", 10, 20, "Hi!", {{'H', 'i', '!'}}},
    {"newlines start at x, one cell height lower",
     5,
     5,
     "ab\ncd\n\ne",
     {{'a', 'b'}, {'c', 'd'}, {}, {'e'}}},
    {"controls draw nothing and take no room",
     0,
     0,
     "a\tb\x7f\r\xC2\x85"
     "c",
     {{'a', 'b', 'c'}}},
    {"unknown code points", 30, 30, "\xE4\xB8\x80\xF0\x9F\x98\x80\xEF\xBF\xBD", {{R, R, R}}},
    {"one replacement per maximal invalid piece",
     0,
     100,
     "\xC0\xAF|\xE0\x80\xAF|\xED\xA0\x80|\xF4\x90\x80\x80|\xF0\x9F\x98x|\xF8\x80|\xC3",
     {{R, R, '|', R, R, R, '|', R, R, R, '|', R, R, R, R, '|', R, 'x', '|', R, R, '|', R}}},
    {"cut at the top-left corner", -3, -5, "AB\nCD", {{'A', 'B'}, {'C', 'D'}}},
    {"cut at the bottom-right corner", 634, 470, "AB\nCD", {{'A', 'B'}, {'C', 'D'}}},
    {"cut at the top-right corner", 628, -9, "XYZ", {{'X', 'Y', 'Z'}}},
    {"cut at the bottom-left corner", -4, 468, "XYZ", {{'X', 'Y', 'Z'}}},
    {"far left, lines reaching onto the picture", -1000, 10, "abc\nd", {{'a', 'b', 'c'}, {'d'}}},
    {"at the extremes", INT32_MIN, INT32_MIN, "@@\n@", {{'@', '@'}, {'@'}}},
    {"past the far corner", INT32_MAX, INT32_MAX, "@@", {{'@', '@'}}},
    {"scale 2, cut", 600, 450, "Wg", {{'W', 'g'}}, {2, FB_TEXT_RIGHT}},
    {"scale 8", 300, 100, "Q\n#", {{'Q'}, {'#'}}, {8, FB_TEXT_RIGHT}},
    {"turned", 10, 200, "Up\nAB", {{'U', 'p'}, {'A', 'B'}}, {1, FB_TEXT_UP}},
    {"turned, scale 2, cut right and top",
     620,
     10,
     "Edge",
     {{'E', 'd', 'g', 'e'}},
     {2, FB_TEXT_UP}},
    {"turned, scale 8, cut left and bottom", -30, 500, "K\nk", {{'K'}, {'k'}}, {8, FB_TEXT_UP}},
    {"clip rectangle",
     10,
     20,
     "Clip\nped",
     {{'C', 'l', 'i', 'p'}, {'p', 'e', 'd'}},
     {1, FB_TEXT_RIGHT},
     {13, 22, 30, 40}},
    {"clip rectangle, turned, scale 2",
     50,
     100,
     "Ab\nc",
     {{'A', 'b'}, {'c'}},
     {2, FB_TEXT_UP},
     {55, 70, 90, 95}},
    {"clip rectangle off the picture",
     0,
     0,
     "none",
     {{'n', 'o', 'n', 'e'}},
     {1, FB_TEXT_RIGHT},
     {700, 0, 800, 10}},
};

class Text : public Surface
{
  protected:
    // Style and clip outlast a call, so a test that goes through several cases must set both for
    // each, defaults included.
    void style_and_clip(const Case &c)
    {
        fb_set_text_style(c.style.scale, c.style.direction);
        fb_set_clip(c.clip.x1, c.clip.y1, c.clip.x2, c.clip.y2);
    }
};

TEST_F(Text, DrawsEachCaseAsTheGlyphsPutDownPixelByPixel)
{
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.name);
        style_and_clip(c);
        // fb_text gets the heap copy, not the std::string, whose buffer may have room to spare
        // behind the text.
        auto text = exact_copy(c.text);
        expect_writes(
            block, [&] { fb_text(c.x, c.y, text.get()); },
            reference(c.x, c.y, c.cells, c.style, c.clip));
    }
}

// Each mode on a picture with something in it; an unknown mode acts as SET.
TEST_F(Text, CombinesInEveryDrawMode)
{
    // Picked by position, so a case inserted or removed above it in kCases makes this test use
    // another one.
    const Case &c = kCases[18]; // turned, scaled, cut by the clip
    // Has both set and clear bits, so the modes give different results: a pixel of 7 becomes 0x5A
    // with SET, 0x5F with OR, 0x5D with XOR and 0x02 with AND.
    const uint8_t color = 0x5A;
    for (int mode : {int(FB_MODE_SET), int(FB_MODE_OR), int(FB_MODE_XOR), int(FB_MODE_AND), 7}) {
        SCOPED_TRACE(mode);
        // Static because a whole picture, 640 * 480 = 307200 bytes, is much to put on the stack.
        static uint8_t want[FB_HEIGHT][FB_WIDTH];
        // Both pictures start with the same pattern, so the comparison also catches a changed
        // pixel outside the glyphs.
        for (uint32_t y = 0; y < FB_HEIGHT; ++y)
            for (uint32_t x = 0; x < FB_WIDTH; ++x)
                want[y][x] = block->pixels[y][x] = uint8_t(x * 7 + y * 3);
        Writes w = reference(c.x, c.y, c.cells, c.style, c.clip);
        for (uint32_t y = 0; y < FB_HEIGHT; ++y)
            for (uint32_t x = 0; x < FB_WIDTH; ++x) {
                uint8_t &p = want[y][x];
                if (w.at(x, y))
                    p = mode == FB_MODE_OR    ? p | color
                        : mode == FB_MODE_XOR ? p ^ color
                        : mode == FB_MODE_AND ? p & color
                                              : color;
            }
        // Stored in the block directly, so that the unknown 7 reaches fb_text whatever fb_set_mode
        // would do with it.
        block->draw_mode = uint8_t(mode);
        fb_set_color(color);
        style_and_clip(c);
        fb_text(c.x, c.y, c.text.c_str());
        EXPECT_EQ(first_difference(block->pixels, want), "");
    }
}

TEST_F(Text, XorTwiceLeavesThePictureAsItWas)
{
    for (uint32_t y = 0; y < FB_HEIGHT; ++y)
        for (uint32_t x = 0; x < FB_WIDTH; ++x)
            block->pixels[y][x] = uint8_t(x ^ y);
    static uint8_t before[FB_HEIGHT][FB_WIDTH];
    std::memcpy(before, block->pixels, sizeof before);
    fb_set_mode(FB_MODE_XOR);
    // A pixel of 0x0F turns into 0xAA and back into 0x0F, provided the second call hits the same
    // pixels as the first.
    fb_set_color(0xA5);
    // Both styles are cut by an edge: x = -5 starts left of the picture, and at scale 3 the first
    // line's 12 cells take 288 pixels upward from row 200, past the top.
    for (Style s : {Style{1, FB_TEXT_RIGHT}, Style{3, FB_TEXT_UP}}) {
        fb_set_text_style(s.scale, s.direction);
        for (int i = 0; i < 2; ++i)
            fb_text(-5, 200, "XOR \xE2\x96\x88\xE2\x94\x80 twice\nand back");
        EXPECT_EQ(first_difference(block->pixels, before), "");
    }
}

TEST_F(Text, DrawsLettersOfSeveralScriptsFromTheFont)
{
    const char *text = "Grüße, Ωμέγα, Привет, ─┼─ █";
    const std::vector<uint32_t> cells = {'G',   'r',    0xFC,   0xDF,   'e',   ',',   ' ',
                                         0x3A9, 0x3BC,  0x3AD,  0x3B3,  0x3B1, ',',   ' ',
                                         0x41F, 0x440,  0x438,  0x432,  0x435, 0x442, ',',
                                         ' ',   0x2500, 0x253C, 0x2500, ' ',   0x2588};
    // Checked before drawing, because for a letter the font lacks both fb_text and reference()
    // would put down the replacement and agree.
    for (uint32_t cp : cells)
        EXPECT_TRUE(in_font(cp)) << std::hex << cp;
    expect_writes(
        block, [&] { fb_text(20, 40, text); },
        reference(20, 40, {cells}, {1, FB_TEXT_RIGHT}, kWhole));
}

TEST(Font, AsciiGlyphsAreDistinctAndOnlySpaceIsEmpty)
{
    std::vector<std::string> seen;
    for (uint32_t cp = 0x20; cp <= 0x7E; ++cp) {
        ASSERT_TRUE(in_font(cp)) << cp;
        // Built with an explicit length, since a glyph's blank rows are zero bytes and would end a
        // C string early.
        std::string rows(reinterpret_cast<const char *>(glyph_of(cp)), FB_FONT_HEIGHT);
        bool empty = rows == std::string(FB_FONT_HEIGHT, '\0');
        EXPECT_EQ(empty, cp == ' ') << char(cp);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), rows), 0) << char(cp) << " repeats a glyph";
        seen.push_back(rows);
    }
}

TEST(Font, TableIsSortedAndEveryLookupFindsItsOwnGlyph)
{
    ASSERT_GT(fb::kFontGlyphCount, 500u);
    // Comparing with <= makes the check strict: two equal neighbours count as unsorted, so a code
    // point listed twice fails too.
    EXPECT_TRUE(std::is_sorted(fb::kFontCodePoints, fb::kFontCodePoints + fb::kFontGlyphCount,
                               [](uint32_t a, uint32_t b) { return a <= b; }));
    EXPECT_EQ(fb::kFontCodePoints[fb::kFontReplacement], 0xFFFDu);
    // Every entry is looked up, which includes the first and the last, the ones a binary search
    // with a wrong bound would lose.
    for (uint32_t i = 0; i < fb::kFontGlyphCount; ++i)
        EXPECT_EQ(fb::glyph_index(fb::kFontCodePoints[i]), i);
    // 0x0 sorts before every entry, 0x7F comes right after the printable ASCII, and 0x10FFFF is
    // the highest code point there is.
    for (uint32_t missing : {0x0u, 0x7Fu, 0x4E00u, 0x1F600u, 0x10FFFFu})
        EXPECT_EQ(fb::glyph_index(missing), fb::kFontReplacement) << missing;
}

// From each range the font promises, a few code points, those the Fixed
// and Terminus fonts fill in among them: each has a glyph of its own,
// drawn, and not the replacement's.
TEST(Font, PromisedRangesDrawTheirOwnGlyphs)
{
    const struct {
        const char *range;
        std::vector<uint32_t> points;
    } cases[] = {
        {"ASCII", {0x21, 0x41, 0x7E}},
        {"Latin-1", {0xA1, 0xC9, 0xFF}},
        {"Latin Extended-A", {0x100, 0x114, 0x131, 0x132, 0x152, 0x17E, 0x17F}},
        {"Greek", {0x384, 0x391, 0x3A9, 0x3C9, 0x3CE, 0x3D1}},
        {"Cyrillic from VGA", {0x400, 0x416, 0x44F, 0x45F, 0x490}},
        {"Cyrillic from Fixed", {0x492, 0x4AE, 0x4BB, 0x4D8, 0x4E8, 0x4F9}},
        {"Cyrillic from Terminus", {0x462, 0x4C0, 0x4D0, 0x4F4}},
        {"box drawing", {0x2500, 0x2501, 0x253C, 0x254B, 0x2550, 0x256C, 0x256D, 0x257F}},
        {"block elements", {0x2580, 0x2581, 0x2588, 0x258F, 0x2593}},
        {"arrows", {0x2190, 0x2195, 0x21A6, 0x21B5, 0x21D4}},
    };
    const uint8_t *replacement = fb::kFontGlyphs[fb::kFontReplacement];
    const uint8_t empty[FB_FONT_HEIGHT] = {};
    for (const auto &c : cases)
        for (uint32_t cp : c.points) {
            const uint8_t *rows = glyph_of(cp);
            EXPECT_TRUE(in_font(cp)) << c.range << " U+" << std::hex << cp;
            // Being in the table is not enough: an entry could still carry a copy of the
            // replacement's picture or a blank one.
            EXPECT_NE(std::memcmp(rows, replacement, FB_FONT_HEIGHT), 0)
                << c.range << " U+" << std::hex << cp;
            EXPECT_NE(std::memcmp(rows, empty, FB_FONT_HEIGHT), 0)
                << c.range << " U+" << std::hex << cp;
        }
}

// A letter stands on the line: its glyph has ink in the cell's lower half,
// which an accent or a sign given a letter's code point would not.
TEST(Font, EveryLetterOfTheMainAlphabetsReachesTheLine)
{
    // Both ends are included. The gaps are deliberate: 0xD7 and 0xF7 are the multiplication and
    // division signs, and 0x3A2 is unassigned in Unicode.
    const struct {
        uint32_t first, last;
    } letters[] = {{'A', 'Z'},     {'a', 'z'},     {0xC0, 0xD6},   {0xD8, 0xF6},
                   {0xF8, 0xFF},   {0x100, 0x17F}, {0x391, 0x3A1}, {0x3A3, 0x3A9},
                   {0x3B1, 0x3C9}, {0x3F4, 0x3F4}, {0x400, 0x45F}};
    for (const auto &range : letters)
        for (uint32_t cp = range.first; cp <= range.last; ++cp) {
            const uint8_t *rows = glyph_of(cp);
            // Looks at rows 8 to 15 of the 16.
            EXPECT_TRUE(std::any_of(rows + FB_FONT_HEIGHT / 2, rows + FB_FONT_HEIGHT,
                                    [](uint8_t row) { return row != 0; }))
                << "U+" << std::hex << cp;
        }
}

// The Fixed font has Armenian, Georgian and more, Terminus Latin
// Extended-B, IPA, signs and Braille; they only fill the promised ranges,
// so those stay out rather than come in a second face.
TEST(Font, FillFontsAddNothingOutsideThePromisedRanges)
{
    for (uint32_t cp : {0x0531u, 0x0561u, 0x10D0u, 0x0E81u, 0x018Fu, 0x0259u, 0x2713u, 0x2800u})
        EXPECT_FALSE(in_font(cp)) << std::hex << cp;
}

// Box drawing lines meet across cells: where a junction has an arm, its
// edge is the edge of the plain line of that weight, so no line jogs or
// changes width where it joins another (which mixing faces would do).
TEST(Font, BoxDrawingArmsMeetTheirLines)
{
    enum Side { top, bottom, left, right };
    // Gives the pixels along one side of a cell as a number, so that two sides compare with one
    // ==. Top and bottom are the row byte itself; left and right collect one bit from each row,
    // the top row ending up highest, so ink in row 7 alone gives 0x100.
    const auto edge = [](uint32_t cp, Side side) {
        const uint8_t *rows = glyph_of(cp);
        if (side == top || side == bottom)
            return uint32_t{rows[side == top ? 0 : FB_FONT_HEIGHT - 1]};
        uint32_t column = 0;
        for (int y = 0; y < FB_FONT_HEIGHT; ++y)
            column = column << 1 | ((rows[y] >> (side == left ? 7 : 0)) & 1u);
        return column;
    };
    const struct {
        uint32_t line, junction;
        Side side;
    } cases[] = {
        {0x2502, 0x253C, top},    {0x2502, 0x252C, bottom}, {0x2502, 0x251C, top},
        {0x2500, 0x253C, left},   {0x2500, 0x250C, right},  {0x2500, 0x2524, left},
        {0x2503, 0x254B, top},    {0x2501, 0x254B, left},   {0x2503, 0x2523, bottom},
        {0x2502, 0x251D, top},    {0x2501, 0x251D, right},  {0x2503, 0x2520, top},
        {0x2500, 0x2520, right},  {0x2551, 0x256C, top},    {0x2550, 0x256C, left},
        {0x2502, 0x256A, bottom}, {0x2550, 0x256A, right},  {0x2502, 0x2570, top},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(in_font(c.line) && in_font(c.junction)) << std::hex << c.junction;
        // Without this, two blank edges would count as meeting.
        EXPECT_NE(edge(c.line, c.side), 0u) << std::hex << c.line;
        EXPECT_EQ(edge(c.junction, c.side), edge(c.line, c.side))
            << "U+" << std::hex << c.junction << " against U+" << c.line << " side " << c.side;
    }
}

TEST_F(Text, WidthIsTheWidestLineAtTheScale)
{
    // The width is the longest line's number of cells times 8 times the scale: "x\nab" at scale 8
    // gives 2 * 8 * 8 = 128. Cells are characters, not bytes, so the four bytes of "Ωμ" give 16,
    // and a newline at the end adds nothing.
    struct {
        const char *text;
        uint32_t scale;
        uint32_t width;
    } cases[] = {
        {"", 1, 0},          {"abc", 1, 24},      {"ab\nabcd\n", 1, 32},
        {"a\tb\x7f", 1, 16}, {"\xC0\xAF", 1, 16}, {"\xF0\x9F\x98", 1, 8},
        {"Ωμ", 1, 16},       {"ab", 3, 48},       {"x\nab", 8, 128},
    };
    for (auto &c : cases) {
        // The width is measured along the line, so turning the text must not change it.
        for (int direction : {int(FB_TEXT_RIGHT), int(FB_TEXT_UP)}) {
            fb_set_text_style(c.scale, direction);
            EXPECT_EQ(fb_text_width(c.text), c.width) << c.text << " at " << c.scale;
        }
    }
    EXPECT_EQ(fb_text_width(nullptr), 0u);
}

TEST_F(Text, UnknownScaleOrDirectionLeavesTheStyle)
{
    fb_set_text_style(2, FB_TEXT_UP);
    // Each of these four calls has one bad argument and one good one; the good one must not be
    // taken over either.
    fb_set_text_style(0, FB_TEXT_RIGHT);
    fb_set_text_style(9, FB_TEXT_RIGHT);
    fb_set_text_style(5, 2);
    fb_set_text_style(5, -1);
    // 8 * 2 = 16; a scale of 5 taken from the last two calls would give 40.
    EXPECT_EQ(fb_text_width("a"), 16u);
    // The width does not show the direction, so one letter is drawn to prove that it is still
    // turned.
    Writes turned = reference(100, 100, {{'a'}}, {2, FB_TEXT_UP}, kWhole);
    expect_writes(
        block, [] { fb_text(100, 100, "a"); }, turned);
}

TEST_F(Text, StyleBelongsToTheOpenPicture)
{
    fb_set_text_style(4, FB_TEXT_UP);
    fb_close();
    EXPECT_EQ(fb_text_width("a"), 8u) << "no picture: the opening scale";
    fb_set_text_style(3, FB_TEXT_UP); // ignored: nothing is open
    // The fixture's pointer refers to the picture just closed, so it must be replaced before the
    // block is used again.
    block = open_surface_without_viewer();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(fb_text_width("a"), 8u) << "fb_open starts at scale 1";
    // Drawing shows that the direction was reset as well, not only the scale.
    expect_writes(
        block, [] { fb_text(0, 0, "a"); }, reference(0, 0, {{'a'}}, {1, FB_TEXT_RIGHT}, kWhole));
}

TEST_F(Text, RaisesFrameFlagOncePerCallAndNoneInsideAFrameOrForNull)
{
    // Starts from SEEN so that a raise to CHANGED is visible.
    block->frame_flag = FB_FLAG_SEEN;
    fb_text(0, 0, nullptr);
    EXPECT_EQ(block->frame_flag, uint32_t(FB_FLAG_SEEN)) << "NULL draws nothing";
    // Between begin and end the drawing leaves the flag alone; fb_frame_end raises it.
    fb_frame_begin();
    fb_text(0, 0, "in a frame");
    EXPECT_EQ(block->frame_flag, uint32_t(FB_FLAG_SEEN));
    fb_frame_end();
    EXPECT_EQ(block->frame_flag, uint32_t(FB_FLAG_CHANGED));
    block->frame_flag = FB_FLAG_SEEN;
    // The flag is raised even though no pixel of this text lands on the picture.
    fb_text(-9999, -9999, "off the picture");
    EXPECT_EQ(block->frame_flag, uint32_t(FB_FLAG_CHANGED));
}

} // namespace
