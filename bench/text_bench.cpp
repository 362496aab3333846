// SPDX-License-Identifier: MIT
// text_bench - fb_text against the least a glyph can cost: each of its 16
// rows combined into the picture with one 8-byte mask store.
#include "bench_surface.h"
#include "font.h"
#include "framebuffer.h"
#include "ratio_report.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace
{

using bench::surface;

constexpr int kStrings = 1000;
constexpr int kLength = 40;

struct Place {
    int32_t x, y;
};

// Two strings a row, 30 rows: every cell on the picture, nothing cut.
Place place(int i)
{
    return {(i % 2) * kLength * FB_FONT_WIDTH,
            (i / 2 % (FB_HEIGHT / FB_FONT_HEIGHT)) * FB_FONT_HEIGHT};
}

// 1,000 strings of 40 characters, each different: `first` plus a few
// characters of the set, walked through at different rates.
std::vector<std::string> make_strings(const std::vector<std::string> &set)
{
    std::vector<std::string> strings(kStrings);
    for (int i = 0; i < kStrings; ++i)
        for (int k = 0; k < kLength; ++k)
            strings[i] += set[(i * 7 + k * 13 + k * k) % set.size()];
    return strings;
}

std::vector<std::string> ascii_set()
{
    std::vector<std::string> set;
    for (char c = ' '; c <= '~'; ++c)
        set.push_back(std::string(1, c));
    return set;
}

const std::vector<std::string> &ascii_strings()
{
    static const std::vector<std::string> strings = make_strings(ascii_set());
    return strings;
}

// Letters of Latin-1, Greek and Cyrillic and box lines: two and three
// bytes each, found by a search of the table.
const std::vector<std::string> &mixed_strings()
{
    static const std::vector<std::string> strings = make_strings(
        {"ü", "ß", "é", "Ω", "μ", "έ", "γ", "П", "р", "и", "в", "─", "┼", "█", "a", " "});
    return strings;
}

void per_character(benchmark::State &state)
{
    state.SetItemsProcessed(int64_t(state.iterations()) * kStrings * kLength);
}

// The anchor: the glyphs looked up beforehand, and each row of each one
// put down with one 8-byte load, blend and store.
void anchor_glyph_rows(benchmark::State &state)
{
    FrameBlock *block = surface();
    // Static, as the library's: on the stack the table would share low
    // address bits with picture rows just stored, and wait on them.
    static const std::array<uint64_t, 256> masks = [] {
        std::array<uint64_t, 256> m{};
        for (uint32_t row = 0; row < 256; ++row)
            for (uint32_t col = 0; col < 8; ++col)
                if (row & (0x80u >> col))
                    m[row] |= uint64_t{0xFF} << (8 * col);
        return m;
    }();
    std::vector<const uint8_t *> glyphs;
    for (const std::string &s : ascii_strings())
        for (char c : s)
            glyphs.push_back(fb::kFontGlyphs[fb::glyph_index(uint8_t(c))]);
    const uint64_t color = 0x0101010101010101ull * 0xFF;
    for (auto _ : state) {
        for (int i = 0; i < kStrings; ++i) {
            Place at = place(i);
            for (int k = 0; k < kLength; ++k) {
                const uint8_t *rows = glyphs[size_t(i) * kLength + k];
                uint8_t *p = &block->pixels[at.y][at.x + k * FB_FONT_WIDTH];
                for (int r = 0; r < FB_FONT_HEIGHT; ++r, p += FB_WIDTH) {
                    uint64_t m = masks[rows[r]], v;
                    std::memcpy(&v, p, 8);
                    asm("" : "+r"(v)); // one row in one register, not paired in vectors
                    v = (v & ~m) | (color & m);
                    std::memcpy(p, &v, 8);
                }
            }
        }
        benchmark::ClobberMemory();
    }
    per_character(state);
}
BENCHMARK(anchor_glyph_rows);

void draw_all(benchmark::State &state, const std::vector<std::string> &strings, int32_t dx)
{
    surface();
    fb_set_color(0xFF);
    fb_set_mode(FB_MODE_SET);
    for (auto _ : state) {
        for (int i = 0; i < kStrings; ++i) {
            Place at = place(i);
            fb_text(at.x + dx, at.y, strings[size_t(i)].c_str());
        }
        benchmark::ClobberMemory();
    }
    per_character(state);
}

void text_ascii(benchmark::State &state)
{
    draw_all(state, ascii_strings(), 0);
}
BENCHMARK(text_ascii);

void text_mixed_scripts(benchmark::State &state)
{
    draw_all(state, mixed_strings(), 0);
}
BENCHMARK(text_mixed_scripts);

// Far to the left of the picture: the bytes are read, nothing is drawn.
void text_off_picture(benchmark::State &state)
{
    draw_all(state, ascii_strings(), -100000);
}
BENCHMARK(text_off_picture);

} // namespace

int main(int argc, char **argv)
{
    using G = bench::Goal;
    return bench::run_with_ratios(argc, argv,
                                  {
                                      G{"text_ascii", "anchor_glyph_rows", 1.5},
                                      G{"text_mixed_scripts", "anchor_glyph_rows"},
                                      G{"text_off_picture", "anchor_glyph_rows"},
                                  });
}
