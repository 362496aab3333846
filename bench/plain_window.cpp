// SPDX-License-Identifier: MIT
// plain_window - the plainest SDL program that shows a changing 640 x 480
// paletted picture: each 1/60 s it draws the next picture, converts it
// through the palette, updates a streaming texture, copies it to the
// window and presents. viewer_cost.sh measures the viewer against it.
//   plain_window SCALE SECONDS
#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3)
        return 2;
    int scale = std::atoi(argv[1]);
    int frames = std::atoi(argv[2]) * 60;
    constexpr int kW = 640, kH = 480;
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window *window = SDL_CreateWindow("plain", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          kW * scale, kH * scale, 0);
    SDL_Renderer *renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture *texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STREAMING, kW, kH)
                                    : nullptr;
    if (!texture)
        return 1;
    static uint8_t pixels[kH][kW];
    static uint32_t shown[kH][kW];
    uint32_t palette[256] = {};
    palette[1] = 0xFFFF0000;
    palette[2] = 0xFF0000FF;
    const Uint32 start = SDL_GetTicks();
    for (int i = 0; i < frames; ++i) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev))
            if (ev.type == SDL_QUIT)
                frames = 0;
        std::memset(pixels, 1 + i % 2, sizeof pixels); // the same pictures as the animator's
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                shown[y][x] = palette[pixels[y][x]];
        SDL_UpdateTexture(texture, nullptr, shown, sizeof shown[0]);
        SDL_RenderCopy(renderer, texture, nullptr, nullptr);
        SDL_RenderPresent(renderer);
        Uint32 next = start + static_cast<Uint32>((i + 1) * 1000LL / 60); // 60 a second, exactly
        Sint32 left = static_cast<Sint32>(next - SDL_GetTicks());
        if (left > 0)
            SDL_Delay(static_cast<Uint32>(left));
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
