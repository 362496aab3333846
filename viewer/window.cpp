// SPDX-License-Identifier: MIT
// window.cpp - the picture in an SDL window, scaled by whole numbers.
#include "window.h"

#include "background_start.h"
#include "layout.h"
#include "os.h"
#include "saving.h"
#include "window_input.h"
#include "window_keys.h"
#include "window_title.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

constexpr Uint32 kTickMs = 16; // about one displayed frame

struct Window {
    SDL_Window *window = nullptr;
    SDL_Renderer *renderer = nullptr;
    SDL_Texture *texture = nullptr;
    ~Window()
    {
        if (texture)
            SDL_DestroyTexture(texture);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

bool create(Window *w, const std::string &title, bool background)
{
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (background)
        flags |= SDL_WINDOW_HIDDEN; // shown below, minimised from the start
    SDL_DisplayMode desktop;
    int scale =
        SDL_GetDesktopDisplayMode(0, &desktop) == 0 ? initial_scale(desktop.w, desktop.h) : 1;
    w->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 FB_WIDTH * scale, FB_HEIGHT * scale, flags);
    if (!w->window)
        return false;
    w->renderer = SDL_CreateRenderer(w->window, -1, 0);
    if (!w->renderer)
        return false;
    w->texture = SDL_CreateTexture(w->renderer, SDL_PIXELFORMAT_ARGB8888,
                                   SDL_TEXTUREACCESS_STREAMING, FB_WIDTH, FB_HEIGHT);
    if (!w->texture)
        return false;
    if (background)
        show_in_background(w->window);
    else
        SDL_RaiseWindow(w->window);
    return true;
}

void upload(Window *w, const ViewerSession &s)
{
    SDL_UpdateTexture(w->texture, nullptr, s.picture->shown, FB_WIDTH * sizeof(Argb));
}

void present(Window *w)
{
    int out_w = 0, out_h = 0;
    SDL_GetRendererOutputSize(w->renderer, &out_w, &out_h);
    Placement p = place_picture(out_w, out_h);
    SDL_Rect dst = {p.x, p.y, p.w, p.h};
    // Black around the picture; a picture that covers the window needs none,
    // and clearing would cost a whole extra fill of the window every frame.
    if (p.w != out_w || p.h != out_h) {
        SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
        SDL_RenderClear(w->renderer);
    }
    SDL_RenderCopy(w->renderer, w->texture, nullptr, &dst);
    SDL_RenderPresent(w->renderer);
}

class Viewer
{
  public:
    Viewer(ViewerSession *s, Window *w, InputLink *input, std::string save_folder)
        : s_(s), w_(w), input_(input), save_folder_(std::move(save_folder))
    {
    }

    int run()
    {
        upload(w_, *s_);
        present(w_);
        recording_show(&s_->recording, *s_->picture, s_->picture->damage, os_monotonic_ns());
        update_title();
        Uint32 next_tick = SDL_GetTicks() + kTickMs;
        while (running_) {
            wait_and_handle_events(next_tick);
            if (SDL_TICKS_PASSED(SDL_GetTicks(), next_tick)) {
                next_tick = SDL_GetTicks() + kTickMs;
                tick();
            }
            if (dirty_) {
                present(w_);
                dirty_ = false;
            }
        }
        recording_finish(&s_->recording, os_monotonic_ns());
        return 0;
    }

  private:
    void wait_and_handle_events(Uint32 next_tick)
    {
        SDL_Event ev;
        bool got;
        if (s_->client_gone && !title_due_) {
            got = SDL_WaitEvent(&ev) == 1; // nothing more to poll: sleep
        } else {
            Sint32 left = static_cast<Sint32>(next_tick - SDL_GetTicks());
            got = SDL_WaitEventTimeout(&ev, left > 0 ? left : 0) == 1;
        }
        // A request sent before these events (to start taking them) is
        // taken first.
        input_serve(input_);
        while (got) {
            handle(ev);
            got = SDL_PollEvent(&ev) == 1;
        }
    }

    void tick()
    {
        if (s_->client_gone) {
            if (title_due_)
                update_title();
            return;
        }
        switch (poll_client(s_)) {
        case Tick::nothing:
            break;
        case Tick::closed:
            input_close(input_);
            [[fallthrough]];
        case Tick::changed:
            upload(w_, *s_);
            dirty_ = true;
            recording_show(&s_->recording, *s_->picture, s_->picture->damage, os_monotonic_ns());
        }
        if (s_->client_gone)
            recording_finish(&s_->recording, os_monotonic_ns());
        update_title(); // the pixel under the pointer may have changed too
    }

    bool client_takes_all_keys() const
    {
        return input_->enabled && (input_->flags & FB_INPUT_ALL_KEYS);
    }

    void handle(const SDL_Event &ev)
    {
        if (ev.type == SDL_QUIT) {
            running_ = false;
            return;
        }
        if (ev.type == SDL_WINDOWEVENT) {
            dirty_ = true; // exposed, resized, restored: paint again
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                pointer_after_resize(ev);
        }
        if (keep_for_window(ev))
            return;
        FbEvent out[kMostEventsPerSdlEvent];
        size_t n = client_events(ev, pointer_at(ev), &input_->held, out);
        for (size_t i = 0; i < n; ++i)
            input_send(input_, out[i]);
        // The pixel under the pointer goes into the title at the next
        // tick: each title is a round trip to the display.
        if (n && (ev.type == SDL_MOUSEMOTION || ev.type == SDL_WINDOWEVENT))
            title_due_ = true;
    }

    // Whether ev is the window's own: one of its keys, that key's repeats
    // and release, or the text it typed.
    bool keep_for_window(const SDL_Event &ev)
    {
        const WindowKey *key = nullptr;
        switch (route_key(&keys_, ev, client_takes_all_keys(), &key)) {
        case KeyRoute::client:
            return false;
        case KeyRoute::act:
            act(*key);
            break;
        case KeyRoute::kept:
            break;
        }
        return true;
    }

    // A new size puts another picture pixel under a pointer that has not
    // moved: taken as a move to where it is.
    void pointer_after_resize(const SDL_Event &resized)
    {
        if (SDL_GetMouseFocus() != w_->window)
            return;
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(w_->window, &wx, &wy);
        SDL_Event moved = {};
        moved.type = SDL_MOUSEMOTION;
        moved.motion.timestamp = resized.window.timestamp;
        moved.motion.x = gx - wx;
        moved.motion.y = gy - wy;
        handle(moved);
    }

    PicturePoint pointer_at(const SDL_Event &ev) const
    {
        WindowPoint p{};
        if (ev.type == SDL_MOUSEMOTION) {
            p.x = ev.motion.x;
            p.y = ev.motion.y;
        } else if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP) {
            p.x = ev.button.x;
            p.y = ev.button.y;
        } else {
            return {input_->held.x, input_->held.y};
        }
        SDL_GetWindowSize(w_->window, &p.win_w, &p.win_h);
        SDL_GetRendererOutputSize(w_->renderer, &p.out_w, &p.out_h);
        return picture_point(p);
    }

    void act(const WindowKey &k)
    {
        switch (k.action) {
        case WindowAction::quit:
            running_ = false;
            break;
        case WindowAction::save:
            save();
            break;
        case WindowAction::scale:
            set_scale(k.scale);
            break;
        case WindowAction::full_screen:
            toggle_full_screen();
            break;
        }
    }

    // The window at scale times the picture in pixels, whatever the
    // display's pixels per window unit; as large as fits when it does not.
    void set_scale(int scale)
    {
        if (SDL_GetWindowFlags(w_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP)
            SDL_SetWindowFullscreen(w_->window, 0);
        int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
        SDL_GetWindowSize(w_->window, &win_w, &win_h);
        SDL_GetRendererOutputSize(w_->renderer, &out_w, &out_h);
        if (win_w <= 0 || out_w <= 0)
            return;
        SDL_Rect room;
        int display = SDL_GetWindowDisplayIndex(w_->window);
        bool capped = display >= 0 && SDL_GetDisplayUsableBounds(display, &room) == 0;
        for (; scale > 1; --scale) {
            int w = FB_WIDTH * scale * win_w / out_w, h = FB_HEIGHT * scale * win_w / out_w;
            if (!capped || (w <= room.w && h <= room.h))
                break;
        }
        SDL_SetWindowSize(w_->window, FB_WIDTH * scale * win_w / out_w,
                          FB_HEIGHT * scale * win_w / out_w);
        dirty_ = true;
    }

    void toggle_full_screen()
    {
        bool full = SDL_GetWindowFlags(w_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
        SDL_SetWindowFullscreen(w_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
        dirty_ = true;
    }

    void save()
    {
        note_ = save_picture(save_folder_, s_->title, *s_->picture);
        update_title();
    }

    void update_title()
    {
        const HeldInput &held = input_->held;
        std::string title = window_title({s_->title, s_->client_gone, s_->picture->watch.held_open,
                                          pixel_text(*s_->picture, {held.x, held.y}), note_,
                                          recording_note(s_->recording)});
        title_due_ = false;
        if (title != title_) { // each change is a round trip to the display
            title_ = title;
            SDL_SetWindowTitle(w_->window, title.c_str());
        }
    }

    ViewerSession *s_;
    Window *w_;
    InputLink *input_;
    std::string save_folder_;
    std::string note_;
    std::string title_;
    WindowKeyRouting keys_;
    bool title_due_ = false; // the pointer moved since the title was made
    bool running_ = true;
    bool dirty_ = false;
};

} // namespace

int run_window(ViewerSession *s, InputLink *input, bool background, const std::string &save_folder)
{
    Window w;
    if (!create(&w, s->title, background)) {
        std::fprintf(stderr, "Tevlar.Exe: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    return Viewer(s, &w, input, save_folder).run();
}
