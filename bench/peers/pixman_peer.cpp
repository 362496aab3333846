// SPDX-License-Identifier: MIT
// pixman_peer.cpp - the workloads pixman can draw on 8-bit bits: it fills
// rectangles only, so lines are one-pixel fills and outlines four of them;
// it has no sloped line, circle or bitwise XOR (its XOR operator is the
// compositing one).
#include <pixman.h>

#include "peers.h"

#include <algorithm>

namespace peer
{
namespace
{

alignas(64) uint32_t bits[640 * 480 / 4];

void fill(int x1, int y1, int x2, int y2, uint8_t c)
{
    int x = std::min(x1, x2), y = std::min(y1, y2);
    pixman_fill(bits, 640 / 4, 8, x, y, std::max(x1, x2) - x + 1, std::max(y1, y2) - y + 1, c);
}

void outline(int x1, int y1, int x2, int y2, uint8_t c)
{
    fill(x1, y1, x2, y1, c);
    fill(x1, y2, x2, y2, c);
    fill(x1, y1, x1, y2, c);
    fill(x2, y1, x2, y2, c);
}

} // namespace

const Library pixman = {
    "pixman",
    [] { return true; },
    [](uint8_t c) { fill(0, 0, 639, 479, c); },
    nullptr,
    [](uint8_t c) {
        for (int y = 0; y < 480; ++y)
            fill(0, y, 639, y, c);
    },
    [](uint8_t c) {
        for (int x = 0; x < 640; ++x)
            fill(x, 0, x, 479, c);
    },
    nullptr,
    nullptr,
    [](uint8_t c) {
        for (const Segment &s : rectangles())
            outline(s.x1, s.y1, s.x2, s.y2, c);
    },
    nullptr,
    nullptr,
    nullptr,
};

} // namespace peer
