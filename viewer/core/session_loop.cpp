// SPDX-License-Identifier: MIT
// session_loop.cpp - the session's cadence, and fanning pictures out.
#include "session_loop.h"

#include "platform.h"

#include <algorithm>

namespace
{

struct Loop {
    ViewerSession *s;
    InputLink *input;
    Outputs *outputs;
    std::vector<bool> finished; // finish is called once for each output
    int status = 0;
};

void show_all(Loop *l, uint64_t now_ns)
{
    const Picture &p = *l->s->picture;
    for (auto &o : *l->outputs)
        o->show(p, p.damage, now_ns);
}

void finish_all(Loop *l, const Rect &damage, uint64_t now_ns)
{
    for (size_t i = 0; i < l->outputs->size(); ++i) {
        if (l->finished[i])
            continue;
        l->finished[i] = true;
        l->status = std::max(l->status, (*l->outputs)[i]->finish(*l->s->picture, damage, now_ns));
    }
}

bool any_open(const Outputs &outputs)
{
    return std::any_of(outputs.begin(), outputs.end(), [](auto &o) { return o->open(); });
}

// Ticks come while the client draws, and after that only when asked for.
bool ticking(const Loop &l)
{
    return !l.s->client_gone || std::any_of(l.outputs->begin(), l.outputs->end(),
                                            [](auto &o) { return o->wants_tick(); });
}

void tick_all(Loop *l, uint64_t now_ns)
{
    for (auto &o : *l->outputs)
        o->tick(now_ns);
}

// What the client asked of the session: a title, whether to linger.
void take_asks(Loop *l)
{
    InputLink *in = l->input;
    if (in->title_asked) {
        in->title_asked = false;
        l->s->title = in->title;
    }
    if (in->linger >= 0) {
        l->s->linger = in->linger == 1;
        in->linger = -1;
    }
}

// The client's news to every output.
void take_news(Loop *l)
{
    if (!l->s->client_gone) {
        bool look =
            std::any_of(l->outputs->begin(), l->outputs->end(), [](auto &o) { return o->looks(); });
        Tick t = poll_client(l->s, look);
        uint64_t now = fb_plat_monotonic_ns();
        if (t == Tick::changed) {
            show_all(l, now);
        } else if (t == Tick::closed) {
            // What it asked before it went; its files; then no more requests.
            input_take_requests(l->input);
            take_asks(l);
            finish_all(l, l->s->picture->damage, now);
            input_done(l->input);
            input_close(l->input);
        }
    }
}

// A whole frame the client said was ready: shown at once, not at the tick.
bool frame_came(Loop *l)
{
    bool came = l->input->frame_ready;
    l->input->frame_ready = false;
    if (came)
        take_news(l);
    return came;
}

void tell_shown(Loop *l)
{
    InputLink *in = l->input;
    if (!in->frame_asks_shown)
        return;
    in->frame_asks_shown = false;
    bool at_refresh = std::any_of(l->outputs->begin(), l->outputs->end(),
                                  [](auto &o) { return o->shows_at_refresh(); });
    input_shown(in, in->frame_number, at_refresh);
}

void flush_all(Loop *l)
{
    for (auto &o : *l->outputs)
        o->flush();
}

} // namespace

bool wait_for_events(Outputs *outputs, const InputLink &input, uint64_t deadline_ns)
{
    for (auto &o : *outputs)
        if (o->pending())
            return true;
    uint64_t now = fb_plat_monotonic_ns();
    long timeout_ns = deadline_ns == kNoDeadline ? -1
                      : deadline_ns > now        ? static_cast<long>(deadline_ns - now)
                                                 : 0;
    int timeout_ms = timeout_ns < 0 ? -1 : static_cast<int>((timeout_ns + 999'999) / 1'000'000);
    for (auto &o : *outputs)
        if (int got = o->wait_alone(timeout_ms); got >= 0)
            return got > 0;
    std::vector<int> fds;
    if (input.fd >= 0)
        fds.push_back(input.fd);
    for (auto &o : *outputs)
        o->wait_fds(&fds);
    return fb_plat_wait_readable(fds.data(), fds.size(), timeout_ns) > 0;
}

int run_session(ViewerSession *s, InputLink *input, Outputs *outputs)
{
    Loop l{s, input, outputs, std::vector<bool>(outputs->size())};
    uint64_t now = fb_plat_monotonic_ns();
    show_all(&l, now);
    tick_all(&l, now);
    flush_all(&l);
    uint64_t next_tick = now + kTickNs;
    while (any_open(*outputs)) {
        // With nothing to tick, the wait still ends now and then: a signal
        // that SDL turns into a quit event can land between the look at
        // SDL's queue and the wait, which nothing else would then wake.
        uint64_t idle_until = fb_plat_monotonic_ns() + kIdleWakeNs;
        wait_for_events(outputs, *input, ticking(l) ? next_tick : idle_until);
        // A request sent before these events (to start taking them) is
        // taken first.
        input_serve(input);
        take_asks(&l);
        now = fb_plat_monotonic_ns();
        for (auto &o : *outputs)
            o->pump(now);
        bool frame = frame_came(&l);
        now = fb_plat_monotonic_ns();
        // A tick due soon is taken with a frame: one wake for both.
        if (now >= next_tick || (frame && next_tick - now < kTickNs / 2)) {
            next_tick = now + kTickNs;
            if (!frame)
                take_news(&l);
            tick_all(&l, fb_plat_monotonic_ns());
        }
        flush_all(&l);
        if (frame)
            tell_shown(&l);
    }
    finish_all(&l, Rect{}, fb_plat_monotonic_ns());
    // Ended before the client (its window closed): the files are whole all
    // the same, which the client's close would otherwise wait for in vain.
    input_done(input);
    return l.status;
}
