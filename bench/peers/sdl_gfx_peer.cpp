// SPDX-License-Identifier: MIT
// sdl_gfx_peer.cpp - the workloads with SDL2_gfx on an 8-bit SDL surface,
// through SDL's software renderer. Its rules: end points included, figures
// cut at the surface; colours are given as RGBA and SDL maps each call's
// colour to the nearest palette entry.
#include <SDL.h>
#include <SDL2_gfxPrimitives.h>

#include "peers.h"

namespace peer
{
namespace
{

SDL_Surface *surface;
SDL_Renderer *renderer;

// Grey palette: entry i is (i, i, i), so colour c is its own entry.
Uint32 rgba(uint8_t c)
{
    return 0xFF000000u | uint32_t{c} << 16 | uint32_t{c} << 8 | c;
}

bool open_sdl_gfx()
{
    surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 480, 8, SDL_PIXELFORMAT_INDEX8);
    if (!surface)
        return false;
    SDL_Color grey[256];
    for (int i = 0; i < 256; ++i)
        grey[i] = SDL_Color{Uint8(i), Uint8(i), Uint8(i), 255};
    SDL_SetPaletteColors(surface->format->palette, grey, 0, 256);
    renderer = SDL_CreateSoftwareRenderer(surface);
    return renderer != nullptr;
}

struct Draw {
    void hline(int x1, int x2, int y, int c)
    {
        hlineColor(renderer, Sint16(x1), Sint16(x2), Sint16(y), rgba(uint8_t(c)));
    }
    void vline(int x, int y1, int y2, int c)
    {
        vlineColor(renderer, Sint16(x), Sint16(y1), Sint16(y2), rgba(uint8_t(c)));
    }
    void rect(int x1, int y1, int x2, int y2, int c)
    {
        rectangleColor(renderer, Sint16(x1), Sint16(y1), Sint16(x2), Sint16(y2), rgba(uint8_t(c)));
    }
    void box(int x1, int y1, int x2, int y2, int c)
    {
        boxColor(renderer, Sint16(x1), Sint16(y1), Sint16(x2), Sint16(y2), rgba(uint8_t(c)));
    }
    void circle(int x, int y, int r, int c)
    {
        circleColor(renderer, Sint16(x), Sint16(y), Sint16(r), rgba(uint8_t(c)));
    }
};

} // namespace

const Library sdl_gfx = {
    "sdl_gfx",
    open_sdl_gfx,
    [](uint8_t c) { Draw{}.box(0, 0, 639, 479, c); },
    nullptr,
    [](uint8_t c) {
        Draw d;
        for (int y = 0; y < 480; ++y)
            d.hline(0, 639, y, c);
    },
    [](uint8_t c) {
        Draw d;
        for (int x = 0; x < 640; ++x)
            d.vline(x, 0, 479, c);
    },
    nullptr,
    [](uint8_t c) {
        for (const Segment &s : sloped_lines())
            lineColor(renderer, Sint16(s.x1), Sint16(s.y1), Sint16(s.x2), Sint16(s.y2), rgba(c));
    },
    [](uint8_t c) {
        Draw d;
        for (const Segment &s : rectangles())
            d.rect(s.x1, s.y1, s.x2, s.y2, c);
    },
    [](int r, uint8_t c) { Draw{}.circle(320, 240, r, c); },
    [] {
        Draw d;
        draw_pattern(d);
    },
};

} // namespace peer
