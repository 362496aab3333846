// SPDX-License-Identifier: MIT
// window.cpp - the picture in an SDL window, scaled by whole numbers.
#include "window.h"

#include "background_start.h"
#include "file_names.h"
#include "layout.h"
#include "os.h"
#include "png_file.h"

#include <SDL.h>

#include <cstdio>
#include <exception>
#include <filesystem>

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
    SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, 255);
    SDL_RenderClear(w->renderer);
    SDL_RenderCopy(w->renderer, w->texture, nullptr, &dst);
    SDL_RenderPresent(w->renderer);
}

constexpr int kMostSavesASecond = 99999; // what the name's counter has room for

// A path not yet taken in folder for a picture saved now; "" when every
// counter is taken.
std::string free_path(const std::string &folder, const std::string &title)
{
    std::string name =
        saved_picture_name(title, os_local_time("%Y%m%d-%H%M%S"), os_name_max(folder));
    const std::string stem = folder + "/" + name.substr(0, name.size() - 4); // without ".png"
    std::string path = stem + ".png";
    for (int n = 2; os_exists(path); ++n) {
        if (n > kMostSavesASecond)
            return "";
        path = stem + "-" + std::to_string(n) + ".png";
    }
    return path;
}

class Viewer
{
  public:
    Viewer(ViewerSession *s, Window *w, std::string save_folder)
        : s_(s), w_(w), save_folder_(std::move(save_folder))
    {
    }

    int run()
    {
        upload(w_, *s_);
        present(w_);
        recording_show(&s_->recording, *s_->picture, os_monotonic_ns());
        update_title();
        Uint32 next_tick = SDL_GetTicks() + kTickMs;
        while (running_) {
            wait_and_handle_events(next_tick);
            if (!s_->client_gone && SDL_TICKS_PASSED(SDL_GetTicks(), next_tick)) {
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
        if (s_->client_gone) {
            got = SDL_WaitEvent(&ev) == 1; // nothing more to poll: sleep
        } else {
            Sint32 left = static_cast<Sint32>(next_tick - SDL_GetTicks());
            got = SDL_WaitEventTimeout(&ev, left > 0 ? left : 0) == 1;
        }
        while (got) {
            handle(ev);
            got = SDL_PollEvent(&ev) == 1;
        }
    }

    void tick()
    {
        switch (poll_client(s_)) {
        case Tick::nothing:
            return;
        case Tick::closed:
            update_title();
            [[fallthrough]];
        case Tick::changed:
            upload(w_, *s_);
            dirty_ = true;
            recording_show(&s_->recording, *s_->picture, os_monotonic_ns());
        }
        if (s_->client_gone)
            recording_finish(&s_->recording, os_monotonic_ns());
        if (s_->picture->watch.held_open != title_says_held_ ||
            recording_note(s_->recording) != title_recording_note_) {
            title_says_held_ = s_->picture->watch.held_open;
            update_title();
        }
    }

    void handle(const SDL_Event &ev)
    {
        if (ev.type == SDL_QUIT) {
            running_ = false;
        } else if (ev.type == SDL_WINDOWEVENT) {
            dirty_ = true; // exposed, resized, restored: paint again
        } else if (ev.type == SDL_KEYDOWN) {
            switch (ev.key.keysym.sym) {
            case SDLK_ESCAPE:
            case SDLK_q:
                running_ = false;
                break;
            case SDLK_s:
                save();
                break;
            default:
                break;
            }
        }
    }

    // Whatever happens, the viewer goes on: a failure is shown in the
    // title and on standard error.
    void save()
    {
        std::string error;
        try {
            std::string path = free_path(save_folder_, s_->title);
            if (path.empty()) {
                error = "no free file name in " + save_folder_;
            } else if (write_png(path, s_->picture->shown, &error)) {
                std::error_code ec;
                std::filesystem::path full = std::filesystem::absolute(path, ec);
                note_ = "saved " + (ec ? path : full.lexically_normal().string());
            }
        } catch (const std::exception &e) {
            error = e.what();
        }
        if (!error.empty()) {
            note_ = "not saved: " + error;
            std::fprintf(stderr, "Tevlar.Exe: picture %s\n", note_.c_str());
        }
        update_title();
    }

    void update_title()
    {
        std::string title = s_->title + (s_->client_gone ? " (closed)" : "");
        if (s_->picture->watch.held_open)
            title += " (frame held open)";
        if (!note_.empty())
            title += " - " + note_;
        title_recording_note_ = recording_note(s_->recording);
        if (!title_recording_note_.empty())
            title += " - " + title_recording_note_;
        SDL_SetWindowTitle(w_->window, title.c_str());
    }

    ViewerSession *s_;
    Window *w_;
    std::string save_folder_;
    std::string note_;
    std::string title_recording_note_;
    bool running_ = true;
    bool title_says_held_ = false;
    bool dirty_ = false;
};

} // namespace

int run_window(ViewerSession *s, bool background, const std::string &save_folder)
{
    Window w;
    if (!create(&w, s->title, background)) {
        std::fprintf(stderr, "Tevlar.Exe: cannot open a window: %s\n", SDL_GetError());
        return 1;
    }
    return Viewer(s, &w, save_folder).run();
}
