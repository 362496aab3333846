// SPDX-License-Identifier: MIT
// convert_bench - the viewer's conversion of the picture to 32-bit colour
// against a copy of the result and SDL's own paletted blit; and the work
// between a raised frame_flag and the repainted window.
#include "picture.h"
#include "ratio_report.h"

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace
{

// memcpy as users' code calls it: the compiler cannot turn it into its own
// inline copy.
void *(*volatile const memcpy_call)(void *, const void *, size_t) = std::memcpy;

// One picture shared by the benchmarks below: the constructor draws into block, copy_all carries
// that over to picture, and the conversions read picture. The members are initialised before the
// constructor's body runs, so it can use both at once.
struct Scene {
    std::unique_ptr<FrameBlock> block = std::make_unique<FrameBlock>();
    std::unique_ptr<Picture> picture = std::make_unique<Picture>();
    std::unique_ptr<Argb[]> copy = std::make_unique<Argb[]>(FB_WIDTH * FB_HEIGHT);
    Scene()
    {
        // The casts wrap modulo 256: entry 100 gets 100, 44 (300 - 256) and 155.
        for (int i = 0; i < FB_PALETTE_SIZE; ++i)
            block->palette[i] = PaletteEntry{uint8_t(i), uint8_t(i * 3), uint8_t(255 - i), 0};
        // Neighbouring pixels differ by 7 along a row and by 13 down a column, modulo 256, so the
        // palette index changes at every step and no run of one colour forms.
        for (int y = 0; y < FB_HEIGHT; ++y)
            for (int x = 0; x < FB_WIDTH; ++x)
                block->pixels[y][x] = uint8_t(x * 7 + y * 13);
        // Must follow both loops, as it takes over what they wrote.
        copy_all(block.get(), picture.get());
    }
};

// Built on the first call and kept until exit. The benchmarks call it ahead of their timed loops,
// so the set-up is not measured.
Scene &scene()
{
    static Scene s;
    return s;
}

// Counts the bytes of 32-bit output, not of the 8-bit input, so the rates of the three benchmarks
// that use it compare directly.
constexpr int64_t kBytes = int64_t{FB_WIDTH} * FB_HEIGHT * sizeof(Argb);

void anchor_memcpy_result(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        memcpy_call(s.copy.get(), s.picture->shown, kBytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(anchor_memcpy_result);

void convert(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        convert_picture(s.picture->pixels, s.picture->palette, s.picture->shown);
        // Makes the compiler treat the written memory as read, so it cannot drop the stores.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(convert);

void peer_sdl_blit(benchmark::State &state)
{
    Scene &s = scene();
    // Wraps the picture's own pixels without copying them. One byte a pixel makes the pitch
    // FB_WIDTH, and SDL_FreeSurface leaves such pixels to their owner.
    SDL_Surface *src = SDL_CreateRGBSurfaceWithFormatFrom(s.picture->pixels, FB_WIDTH, FB_HEIGHT, 8,
                                                          FB_WIDTH, SDL_PIXELFORMAT_INDEX8);
    SDL_Surface *dst =
        SDL_CreateRGBSurfaceWithFormat(0, FB_WIDTH, FB_HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!src || !dst) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Color colours[FB_PALETTE_SIZE];
    for (int i = 0; i < FB_PALETTE_SIZE; ++i)
        colours[i] = SDL_Color{s.picture->palette[i].red, s.picture->palette[i].green,
                               s.picture->palette[i].blue, 255};
    // An indexed surface has a palette of its own, so the picture's colours must be set before the
    // first blit.
    SDL_SetPaletteColors(src->format->palette, colours, 0, FB_PALETTE_SIZE);
    for (auto _ : state) {
        SDL_BlitSurface(src, nullptr, dst, nullptr);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    state.SetBytesProcessed(state.iterations() * kBytes);
}
BENCHMARK(peer_sdl_blit);

// A raised flag taken: the pixels copied out of the block and converted.
void take_raised_flag(benchmark::State &state)
{
    Scene &s = scene();
    for (auto _ : state) {
        // Raised again on each pass, so every call finds it raised whatever the last one left.
        s.block->frame_flag = FB_FLAG_CHANGED;
        Changes c = take_changes(s.block.get(), s.picture.get());
        benchmark::DoNotOptimize(c);
    }
}
BENCHMARK(take_raised_flag)->Unit(benchmark::kMicrosecond);

// The repaint after it, in an off-screen SDL window with its software
// renderer: texture upload, copy, present.
void repaint(benchmark::State &state)
{
    Scene &s = scene();
    // The final 0 keeps a driver the user has already set. It has to come before SDL_Init, which
    // reads the variable.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_Window *w = SDL_CreateWindow("bench", 0, 0, FB_WIDTH, FB_HEIGHT, 0);
    // A failed step leaves null for the next, so the one test of t covers window, renderer and
    // texture.
    SDL_Renderer *r = w ? SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    SDL_Texture *t = r ? SDL_CreateTexture(r, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           FB_WIDTH, FB_HEIGHT)
                       : nullptr;
    if (!t) {
        state.SkipWithError(SDL_GetError());
    } else {
        for (auto _ : state) {
            SDL_UpdateTexture(t, nullptr, s.picture->shown, FB_WIDTH * sizeof(Argb));
            SDL_RenderCopy(r, t, nullptr, nullptr);
            SDL_RenderPresent(r);
        }
    }
    // In reverse order of creation: destroying a renderer also frees its textures, so the texture
    // has to go first.
    if (t)
        SDL_DestroyTexture(t);
    if (r)
        SDL_DestroyRenderer(r);
    if (w)
        SDL_DestroyWindow(w);
    SDL_Quit();
}
BENCHMARK(repaint)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    using G = bench::Goal;
    // Benchmarks are named here by their function names, as BENCHMARK registers them, so renaming
    // a function means changing its string too.
    return bench::run_with_ratios(argc, argv,
                                  {
                                      G{"convert", "anchor_memcpy_result", 2.0},
                                      G{"peer_sdl_blit", "convert", 1.0, true},
                                  });
}
