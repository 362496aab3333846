// SPDX-License-Identifier: MIT
// window.cpp - the picture in an SDL window, scaled by whole numbers: the
// window made, what changed painted (nothing while it cannot be seen), its
// own keys' actions, and its events routed to the client.
#include "background_start.h"
#include "display.h"
#include "launch.h"
#include "layout.h"
#include "messages.h"
#include "output.h"
#include "platform.h"
#include "refresh_pace.h"
#include "saving.h"
#include "window_input.h"
#include "window_keys.h"
#include "window_paint.h"
#include "window_title.h"
#include "wire.h"

#include <SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{

struct Window {
    SDL_Window *window = nullptr;
    std::unique_ptr<Painter> painter;
    ~Window()
    {
        painter.reset();
        if (window)
            SDL_DestroyWindow(window);
        SDL_Quit();
    }
};

// The window and its painter; false with *error when either cannot be made.
bool create(Window *w, const std::string &title, bool background, const PaintWay *asked,
            std::string *error)
{
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (background)
        flags |= SDL_WINDOW_HIDDEN; // shown below, minimised from the start
    SDL_DisplayMode desktop;
    int scale =
        SDL_GetDesktopDisplayMode(0, &desktop) == 0 ? initial_scale(desktop.w, desktop.h) : 1;
    w->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                 FB_WIDTH * scale, FB_HEIGHT * scale, flags);
    if (!w->window) {
        *error = SDL_GetError();
        return false;
    }
    w->painter = make_painter(w->window, asked ? *asked : display_paint_way(w->window), error);
    if (!w->painter)
        return false;
    if (background)
        show_in_background(w->window);
    else
        SDL_RaiseWindow(w->window);
    return true;
}

// Whether nothing of the window can be seen: minimised or hidden.
bool out_of_sight(const Window &w)
{
    return SDL_GetWindowFlags(w.window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN);
}

// The window at scale times the picture in pixels, whatever the display's
// pixels per window unit; as large as fits when it does not.
void set_scale(Window *w, int scale)
{
    if (SDL_GetWindowFlags(w->window) & SDL_WINDOW_FULLSCREEN_DESKTOP)
        SDL_SetWindowFullscreen(w->window, 0);
    int win_w = 0, win_h = 0, out_w = 0, out_h = 0;
    SDL_GetWindowSize(w->window, &win_w, &win_h);
    w->painter->output_size(&out_w, &out_h);
    if (win_w <= 0 || out_w <= 0)
        return;
    SDL_Rect room;
    int display = SDL_GetWindowDisplayIndex(w->window);
    bool capped = display >= 0 && SDL_GetDisplayUsableBounds(display, &room) == 0;
    for (; scale > 1; --scale) {
        int width = FB_WIDTH * scale * win_w / out_w, height = FB_HEIGHT * scale * win_w / out_w;
        if (!capped || (width <= room.w && height <= room.h))
            break;
    }
    SDL_SetWindowSize(w->window, FB_WIDTH * scale * win_w / out_w,
                      FB_HEIGHT * scale * win_w / out_w);
}

void toggle_full_screen(Window *w)
{
    bool full = SDL_GetWindowFlags(w->window) & SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(w->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The picture pixel under the pointer of a pointer event; `still` for any
// other event.
PicturePoint pointer_at(const Window &w, const SDL_Event &ev, PicturePoint still)
{
    WindowPoint p{};
    if (ev.type == SDL_MOUSEMOTION) {
        p.x = ev.motion.x;
        p.y = ev.motion.y;
    } else if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP) {
        p.x = ev.button.x;
        p.y = ev.button.y;
    } else {
        return still;
    }
    SDL_GetWindowSize(w.window, &p.win_w, &p.win_h);
    w.painter->output_size(&p.out_w, &p.out_h);
    return picture_point(p);
}

// The window among the outputs: it stays open after the client is gone,
// until the user closes it.
class WindowOutput final : public Output
{
  public:
    WindowOutput(ViewerSession *s, InputLink *input) : s_(s), input_(input)
    {
    }

    bool create(bool background, const PaintWay *way, std::string *error)
    {
        if (!::create(&w_, s_->title, background, way, error))
            return false;
        x_fd_ = display_connection(w_.window);
        return true;
    }

    // Only what changed is painted, at the next flush.
    void show(const Picture &, const Rect &damage, uint64_t) override
    {
        due_ = rect_union(due_, damage);
        dirty_ = true;
    }

    int finish(const Picture &, const Rect &damage, uint64_t) override
    {
        due_ = rect_union(due_, damage);
        dirty_ = true;
        title_due_ = true; // "(closed)"
        if (!s_->linger)
            running_ = false; // the outputs before it have written their last
        return 0;
    }

    bool open() const override
    {
        return running_;
    }

    bool wants_tick() const override
    {
        return title_due_;
    }

    void tick(uint64_t) override
    {
        // The pixel under the pointer may have changed with the picture.
        if (!s_->client_gone || title_due_)
            update_title();
    }

    void wait_fds(std::vector<int> *fds) const override
    {
        if (x_fd_ >= 0)
            fds->push_back(x_fd_);
    }

    // Xlib reads events into a queue of its own during other calls, where
    // a wait on its descriptor would not see them.
    bool pending() override
    {
        SDL_PumpEvents();
        return SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    int wait_alone(int timeout_ms) override
    {
        if (x_fd_ >= 0)
            return -1;
        return SDL_WaitEventTimeout(nullptr, timeout_ms) == 1 ? 1 : 0;
    }

    void pump(uint64_t) override
    {
        SDL_Event ev;
        while (SDL_PollEvent(&ev) == 1)
            handle(ev);
    }

    // Out of sight, what changed waits for the window to be seen again.
    void flush() override
    {
        if (!dirty_ || out_of_sight(w_))
            return;
        update_shown(s_->picture.get());
        w_.painter->paint(*s_->picture, due_, whole_);
        due_ = Rect{};
        dirty_ = whole_ = false;
    }

    bool looks() const override
    {
        return !out_of_sight(w_);
    }

    // Asked as each frame of a client that paces itself to the display is
    // shown; a refresh that comes too fast or too slow is not trusted.
    bool shows_at_refresh() const override
    {
        if (!w_.painter->at_refresh() || out_of_sight(w_) || !refresh_trusted_)
            return false;
        refresh_trusted_ = refresh_pace_.shown(fb_plat_monotonic_ns());
        if (!refresh_trusted_) {
            uint64_t median = refresh_pace_.median_ns();
            say("the window's refresh comes " +
                std::to_string(median ? 1'000'000'000 / median : 0) +
                " times a second, not 24 to 200 (no vertical sync?): FB_FRAME_DISPLAY paces at "
                "60 a second");
        }
        return refresh_trusted_;
    }

  private:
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
            dirty_ = whole_ = true; // exposed, resized, restored: paint it all again
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                pointer_after_resize(ev);
        }
        if (keep_for_window(ev))
            return;
        FbEvent out[kMostEventsPerSdlEvent];
        HeldInput *held = &input_->held;
        size_t n = client_events(ev, pointer_at(w_, ev, {held->x, held->y}), held, out);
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
        if (SDL_GetMouseFocus() != w_.window)
            return;
        int gx = 0, gy = 0, wx = 0, wy = 0;
        SDL_GetGlobalMouseState(&gx, &gy);
        SDL_GetWindowPosition(w_.window, &wx, &wy);
        SDL_Event moved = {};
        moved.type = SDL_MOUSEMOTION;
        moved.motion.timestamp = resized.window.timestamp;
        moved.motion.x = gx - wx;
        moved.motion.y = gy - wy;
        handle(moved);
    }

    void act(const WindowKey &k)
    {
        switch (k.action) {
        case WindowAction::quit:
            running_ = false;
            break;
        case WindowAction::save:
            note_ = save_picture(".", s_->title, *s_->picture);
            update_title();
            break;
        case WindowAction::scale:
            set_scale(&w_, k.scale);
            dirty_ = whole_ = true;
            break;
        case WindowAction::full_screen:
            toggle_full_screen(&w_);
            dirty_ = whole_ = true;
            break;
        }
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
            SDL_SetWindowTitle(w_.window, title.c_str());
        }
    }

    ViewerSession *s_;
    InputLink *input_;
    Window w_;
    int x_fd_ = -1;    // the display's connection, to wait on; -1: SDL waits itself
    std::string note_; // what S did last
    std::string title_;
    WindowKeyRouting keys_;
    bool title_due_ = false; // the pointer moved since the title was made
    bool running_ = true;
    bool dirty_ = false; // something to paint
    bool whole_ = true;  // all of it, the window around the picture too
    Rect due_;           // the part of the picture changed since the last paint
    // The pace of the pictures said to be shown at the refresh.
    mutable RefreshPace refresh_pace_;
    mutable bool refresh_trusted_ = true;
};

} // namespace

std::unique_ptr<Output> make_window_output(OutputSetup *setup)
{
    if (setting(fb::kEnvSnapshots))
        return nullptr; // the pictures go into files instead
    PaintWay way;
    const char *asked = setting(fb::kEnvRender);
    if (asked && !paint_way_named(asked, &way))
        return output_failed(setup, EINVAL,
                             std::string(fb::kEnvRender) + "=" + asked + ": say gpu or surface");
    std::string error;
    DisplayFailure failure = open_display(&error);
    if (failure == DisplayFailure::none_named && setup->headless_output)
        return nullptr; // where no display is set, a recording or remote view goes without one
    if (failure != DisplayFailure::none)
        return output_failed(setup, failure == DisplayFailure::none_named ? ENODEV : EHOSTUNREACH,
                             error);
    say_features(setup, fb::kWireFeatureInput);
    auto window = std::make_unique<WindowOutput>(setup->session, setup->input);
    if (!window->create(setting_is(fb::kEnvStart, fb::kStartBackground), asked ? &way : nullptr,
                        &error))
        return output_failed(setup, EIO, "cannot open a window: " + error);
    return window;
}
