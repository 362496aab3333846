// SPDX-License-Identifier: MIT
// window_paint.cpp - painting through the renderer or into the surface.
#include "window_paint.h"

#include "layout.h"
#include "scaler.h"

#include <SDL.h>
#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>
#endif

#include <cstring>
#include <vector>

namespace
{

SDL_Rect sdl_rect(const Rect &r)
{
    return SDL_Rect{r.x, r.y, r.w, r.h};
}

// A texture as large as the picture, drawn scaled by the renderer.
class GpuPainter final : public Painter
{
  public:
    // The texture goes first, because destroying a renderer also frees its textures and would
    // leave texture_ dangling. Either pointer may be null when create() stopped partway.
    ~GpuPainter() override
    {
        if (texture_)
            SDL_DestroyTexture(texture_);
        if (renderer_)
            SDL_DestroyRenderer(renderer_);
    }

    bool create(SDL_Window *window)
    {
        // SDL reads this hint when a texture is created, so it has to be set before
        // SDL_CreateTexture. Nearest sampling keeps the picture's pixels hard-edged when enlarged.
        SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
        renderer_ = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_)
            return false;
        texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, FB_WIDTH, FB_HEIGHT);
        // Asks what the renderer really got, as the vsync flag passed above is a request. The &&
        // keeps info from being read when the query failed.
        SDL_RendererInfo info;
        at_refresh_ =
            SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC);
        return texture_ != nullptr;
    }

    void paint(const Picture &picture, const Rect &due, bool whole) override
    {
        Rect up = whole ? kWholePicture : due;
        // With no width there is nothing to upload; the texture still holds the earlier picture
        // and is drawn again below.
        if (up.w) {
            SDL_Rect r = sdl_rect(up);
            // The source pointer is the first changed pixel, but the pitch is that of a whole
            // picture row, since the rows of the part lie that far apart in memory.
            SDL_UpdateTexture(texture_, &r, &picture.shown[up.y][up.x], FB_WIDTH * sizeof(Argb));
        }
        int out_w = 0, out_h = 0;
        output_size(&out_w, &out_h);
        Placement p = place_picture(out_w, out_h);
        SDL_Rect dst = {p.x, p.y, p.w, p.h};
        // Black around the picture; a picture that covers the window needs
        // none, and clearing would cost a whole extra fill every frame.
        if (p.w != out_w || p.h != out_h) {
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
            SDL_RenderClear(renderer_);
        }
        // Draws the whole texture even when only a part was uploaded, because the back buffer's
        // contents cannot be relied on after SDL_RenderPresent.
        SDL_RenderCopy(renderer_, texture_, nullptr, &dst);
        SDL_RenderPresent(renderer_);
    }

    void output_size(int *w, int *h) const override
    {
        SDL_GetRendererOutputSize(renderer_, w, h);
    }

    bool at_refresh() const override
    {
        return at_refresh_;
    }

  private:
    SDL_Renderer *renderer_ = nullptr;
    SDL_Texture *texture_ = nullptr;
    bool at_refresh_ = false;
};

// Straight into the window's own pixels (shared memory with the X
// server), scaled by the viewer: no graphics stack in between.
class SurfacePainter final : public Painter
{
  public:
    explicit SurfacePainter(SDL_Window *window) : window_(window)
    {
    }

    bool create()
    {
        // The surface itself, not a texture behind it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        return SDL_GetWindowSurface(window_) != nullptr;
    }

    void paint(const Picture &picture, const Rect &due, bool whole) override
    {
        SDL_Surface *surface = SDL_GetWindowSurface(window_); // anew after a resize
        if (!surface)
            return;
        Placement p = place_picture(surface->w, surface->h);
        // When the picture's place or scale changes, what is on screen no longer lines up with a
        // partial paint, so everything is painted again. placed_ starts zeroed, so the first real
        // placement also takes this path.
        if (std::memcmp(&p, &placed_, sizeof p) != 0) {
            placed_ = p;
            whole = true;
        }
        Rect part = whole ? kWholePicture : due;
        if (part.w == 0)
            return;
        if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)
            return;
        // The window area that the changed part covers after scaling; the conversion and the
        // partial update below both work on just this rectangle.
        Rect to = scaled_rect(p, part);
        if (direct(surface->format)) {
            // SDL gives the pitch in bytes while the scaler's target counts 32-bit words, hence
            // the division by 4. The pitch is used rather than the width because rows may be
            // padded.
            scale_rect(picture.shown, p, part,
                       {static_cast<uint32_t *>(surface->pixels), size_t(surface->pitch) / 4,
                        surface->w, surface->h});
        } else {
            // Another pixel format: scaled here, then converted.
            scratch_.resize(size_t(surface->w) * surface->h);
            // The scratch buffer is as large as the surface, without row padding, so a pixel has
            // the same coordinates in both.
            scale_rect(picture.shown, p, part,
                       {scratch_.data(), size_t(surface->w), surface->w, surface->h});
            // Converts only the scaled area. With to at (10, 2) on a surface 640 wide, reading
            // starts at word 2 * 640 + 10 = 1290; on a 16-bit surface, writing starts at byte 2 *
            // pitch + 20. Both pitches are in bytes.
            SDL_ConvertPixels(to.w, to.h, SDL_PIXELFORMAT_ARGB8888,
                              &scratch_[size_t(to.y) * surface->w + to.x], surface->w * 4,
                              surface->format->format,
                              static_cast<uint8_t *>(surface->pixels) + to.y * surface->pitch +
                                  to.x * surface->format->BytesPerPixel,
                              surface->pitch);
        }
        // The direct pixel writes end here; the surface is unlocked before SDL fills it or sends
        // it to the window.
        if (SDL_MUSTLOCK(surface))
            SDL_UnlockSurface(surface);
        // Borders are filled only on a whole paint, since a partial one writes inside the picture
        // and leaves them as they were.
        if (whole) {
            Rect around[4];
            int n = borders(p, surface->w, surface->h, around);
            for (int i = 0; i < n; ++i) {
                SDL_Rect r = sdl_rect(around[i]);
                SDL_FillRect(surface, &r, SDL_MapRGB(surface->format, 0, 0, 0));
            }
            SDL_UpdateWindowSurface(window_);
            return;
        }
        // Only the repainted rectangle is sent to the window, which keeps a small change cheap.
        SDL_Rect r = sdl_rect(to);
        SDL_UpdateWindowSurfaceRects(window_, &r, 1);
    }

    void output_size(int *w, int *h) const override
    {
        SDL_GetWindowSizeInPixels(window_, w, h);
    }

  private:
    // Whether the surface holds 0x00RRGGBB words, as the picture is shown.
    static bool direct(const SDL_PixelFormat *f)
    {
        // The alpha mask is not compared, so formats with and without alpha both count as direct
        // when red, green and blue sit in these places.
        return f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 &&
               f->Bmask == 0xFF;
    }

    SDL_Window *window_;
    Placement placed_{};
    std::vector<uint32_t> scratch_;
};

// Whether the window's X server renders directly on a graphics card.
bool direct_rendering(SDL_Window *window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo wm;
    // SDL_GetWindowWMInfo needs the caller's SDL version in the structure before the call, or it
    // fails.
    SDL_VERSION(&wm.version);
    if (SDL_GetWindowWMInfo(window, &wm) == SDL_TRUE && wm.subsystem == SDL_SYSWM_X11) {
        int op = 0, event = 0, error = 0;
        Display *d = wm.info.x11.display;
        // Only the presence of an extension matters; the codes returned through the pointers go
        // unused. DRI2 is asked for only when DRI3 is absent.
        return XQueryExtension(d, "DRI3", &op, &event, &error) ||
               XQueryExtension(d, "DRI2", &op, &event, &error);
    }
#endif
    (void)window;
    // Also reached in a build with X11 when the window belongs to another driver or its details
    // cannot be had; these count as direct rendering.
    return true;
}

} // namespace

bool paint_way_named(const char *name, PaintWay *way)
{
    // *way is written only for a known name, so a caller's default survives a false return.
    if (std::strcmp(name, "gpu") == 0)
        *way = PaintWay::gpu;
    else if (std::strcmp(name, "surface") == 0)
        *way = PaintWay::surface;
    else
        return false;
    return true;
}

PaintWay display_paint_way(SDL_Window *window)
{
    return direct_rendering(window) ? PaintWay::gpu : PaintWay::surface;
}

// Construction and create() are separate steps so that a failure can be returned. A half-made
// painter is destroyed on leaving its block, and the other way is not tried in its place.
std::unique_ptr<Painter> make_painter(SDL_Window *window, PaintWay way, std::string *error)
{
    if (way == PaintWay::surface) {
        auto painter = std::make_unique<SurfacePainter>(window);
        if (painter->create())
            return painter;
    } else {
        auto painter = std::make_unique<GpuPainter>();
        if (painter->create(window))
            return painter;
    }
    *error = SDL_GetError();
    return nullptr;
}
