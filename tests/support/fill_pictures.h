// SPDX-License-Identifier: MIT
// fill_pictures.h - pictures whose regions a flood fill can get wrong, for
// the tests and the benchmarks alike: each fills a whole picture, its
// region of colour 3 walled by colour 9.
#ifndef TESTS_FILL_PICTURES_H
#define TESTS_FILL_PICTURES_H

#include "framebuffer.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

namespace pictures
{

typedef void (*Picture)(uint8_t (*)[FB_WIDTH]);

// A maze of 1-pixel corridors and walls, dug by a seeded depth-first walk
// over a grid of cells two pixels apart, the corridors colour 3.
inline void maze(uint8_t (*p)[FB_WIDTH])
{
    std::memset(p, 9, FB_WIDTH * FB_HEIGHT);
    const int w = FB_WIDTH / 2, h = FB_HEIGHT / 2;
    std::vector<uint8_t> seen(size_t(w) * h, 0);
    std::vector<std::pair<int, int>> stack{{0, 0}};
    std::mt19937 rng(11);
    seen[0] = 1;
    p[0][0] = 3;
    while (!stack.empty()) {
        auto [cx, cy] = stack.back();
        const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        int open[4], count = 0;
        for (int k = 0; k < 4; ++k) {
            int nx = cx + d[k][0], ny = cy + d[k][1];
            if (nx >= 0 && nx < w && ny >= 0 && ny < h && !seen[size_t(ny) * w + nx])
                open[count++] = k;
        }
        if (!count) {
            stack.pop_back();
            continue;
        }
        const int k = open[rng() % count];
        const int nx = cx + d[k][0], ny = cy + d[k][1];
        seen[size_t(ny) * w + nx] = 1;
        p[cy * 2 + d[k][1]][cx * 2 + d[k][0]] = 3;
        p[ny * 2][nx * 2] = 3;
        stack.push_back({nx, ny});
    }
}

// A square spiral of colour 3 with walls of 9 between its turns.
inline void spiral(uint8_t (*p)[FB_WIDTH])
{
    std::memset(p, 3, FB_WIDTH * FB_HEIGHT);
    int x1 = 1, y1 = 1, x2 = FB_WIDTH - 2, y2 = FB_HEIGHT - 2;
    // Walls drawn round and round, leaving a gap at each turn.
    while (x1 < x2 && y1 < y2) {
        for (int x = x1; x <= x2; ++x)
            p[y1][x] = 9;
        for (int y = y1; y <= y2; ++y)
            p[y][x2] = 9;
        for (int x = x1; x <= x2; ++x)
            p[y2][x] = 9;
        for (int y = y1 + 2; y <= y2; ++y)
            p[y][x1] = 9;
        p[y1 + 2][x1 + 1] = 9;
        x1 += 2, y1 += 2, x2 -= 2, y2 -= 2;
    }
}

// Single pixels of colours 3 and 9 by turns, and squares of 8 the same.
inline void checkerboard(uint8_t (*p)[FB_WIDTH])
{
    for (int y = 0; y < FB_HEIGHT; ++y)
        for (int x = 0; x < FB_WIDTH; ++x)
            p[y][x] = (x + y) & 1 ? 9 : 3;
}

inline void squares(uint8_t (*p)[FB_WIDTH])
{
    for (int y = 0; y < FB_HEIGHT; ++y)
        for (int x = 0; x < FB_WIDTH; ++x)
            p[y][x] = ((x >> 3) + (y >> 3)) & 1 ? 9 : 3;
}

// A comb: the teeth join only below, so a fill from one tooth must come
// back up each of the others.
inline void comb(uint8_t (*p)[FB_WIDTH])
{
    std::memset(p, 3, FB_WIDTH * FB_HEIGHT);
    for (int x = 1; x < FB_WIDTH; x += 2)
        for (int y = 0; y < FB_HEIGHT - 1; ++y)
            p[y][x] = 9;
}

inline void open_picture(uint8_t (*p)[FB_WIDTH])
{
    std::memset(p, 3, FB_WIDTH * FB_HEIGHT);
}

} // namespace pictures

#endif
