// SPDX-License-Identifier: MIT
// input.cpp - keys and the mouse from the viewer's window, through a socket
// of their own beside the block.
#include "launch.h"
#include "platform.h"
#include "surface.h"
#include "wire.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <string_view>

static_assert(sizeof(FbInput::message) == fb::kWireTextMax + 1, "a note's text fits whole");
static_assert(kFilesWaitMs == 5000, "the lines below say 5 s");

namespace
{

constexpr uint32_t kHelloWaitMs = 1000;
constexpr uint64_t kNsPerMs = 1'000'000;

FbInput &input()
{
    return fb_state.input;
}

void forget_state()
{
    FbInput &in = input();
    in.key_count = 0;
    in.mouse_x = in.mouse_y = -1;
    in.buttons = 0;
}

void hold_key(uint32_t key, bool down)
{
    FbInput &in = input();
    uint32_t *end = in.keys + in.key_count;
    uint32_t *found = std::find(in.keys, end, key);
    if (down && found == end && in.key_count < std::size(in.keys))
        in.keys[in.key_count++] = key;
    else if (!down && found != end)
        *found = in.keys[--in.key_count];
}

uint32_t send_request(uint8_t type, uint32_t key)
{
    return fb_input_request(type, key, nullptr);
}

// The viewer's line, as one line.
void keep_line(std::string_view text)
{
    char *line = input().message;
    size_t n = std::min(text.size(), sizeof input().message - 1);
    for (size_t i = 0; i < n; ++i)
        line[i] = text[i] == '\n' || text[i] == '\r' ? ' ' : text[i];
    line[n] = '\0';
}

// `text` after what `line` (of `size` bytes) holds, cut where it would not
// fit. Async-signal-safe, as snprintf is not.
void append(char *line, size_t size, const char *text)
{
    size_t used = std::strlen(line);
    size_t n = std::min(std::strlen(text), size - 1 - used);
    std::memcpy(line + used, text, n);
    line[used + n] = '\0';
}

// Copies `text` (NULL: none) into a buffer of `size` bytes, cut to fit.
void keep_copy(char *to, size_t size, const char *text)
{
    to[0] = '\0';
    if (text)
        append(to, size, text);
}

// "Tevlar.Exe <what>; not confirmed: " and the files the viewer was asked for.
void note_unconfirmed(const char *what)
{
    const FbInput &in = input();
    char line[sizeof in.message] = FB_VIEWER_NAME " ";
    append(line, sizeof line, what);
    append(line, sizeof line, "; not confirmed: ");
    if (in.snapshots[0]) {
        append(line, sizeof line, "the final picture in ");
        append(line, sizeof line, in.snapshots);
    }
    if (in.snapshots[0] && in.recording[0])
        append(line, sizeof line, ", ");
    if (in.recording[0]) {
        append(line, sizeof line, "the recording ");
        append(line, sizeof line, in.recording);
    }
    if (!in.snapshots[0] && !in.recording[0])
        append(line, sizeof line, "its files");
    keep_line(line);
}

// What an event or a message of the viewer's says about the state. True
// when the event is the program's to see.
bool take_in(const fb::WireMessage &m, long size)
{
    FbInput &in = input();
    const FbEvent &e = m.head;
    switch (e.type) {
    case fb::kWireHello:
        in.hello = true;
        // A viewer that speaks other messages is heard from no further.
        in.features = fb::wire_version_understood(e.key) ? e.x : 0;
        return false;
    case fb::kWireStatus:
        in.status_known = true;
        in.status = e.key;
        in.files = (e.x & fb::kWireStatusFiles) != 0;
        return false;
    case fb::kWireDone:
        in.done = true;
        return false;
    case fb::kWireShown:
        if (in.frame_asked && e.key == in.frame_number)
            in.frame_asked = false;
        in.shown_at_refresh = (e.x & fb::kWireShownAtRefresh) != 0;
        return false;
    case fb::kWireNote:
        keep_line(fb::wire_text_of(m, size));
        return false;
    case fb::kWireStateBegin:
        forget_state();
        return false;
    case fb::kWireStateKey:
        hold_key(e.key, true);
        return false;
    case fb::kWireStateEnd:
        in.mouse_x = e.x;
        in.mouse_y = e.y;
        in.buttons = e.button;
        return false;
    case FB_EV_KEY_DOWN:
    case FB_EV_KEY_UP:
        hold_key(e.key, e.type == FB_EV_KEY_DOWN);
        return true;
    case FB_EV_BUTTON_DOWN:
    case FB_EV_BUTTON_UP:
        if (e.button >= 1 && e.button <= 3) {
            uint32_t bit = 1u << (e.button - 1);
            in.buttons = e.type == FB_EV_BUTTON_DOWN ? in.buttons | bit : in.buttons & ~bit;
        }
        [[fallthrough]];
    case FB_EV_MOUSE_MOVE:
        in.mouse_x = e.x;
        in.mouse_y = e.y;
        return true;
    case FB_EV_DROPPED:
        send_request(fb::kWireState, 0); // what was lost: the state, asked for again
        return true;
    default: // a type we do not know, from a newer viewer, is passed over
        return e.type >= FB_EV_KEY_DOWN && e.type <= FB_EV_DROPPED;
    }
}

// How a wait for the viewer's word treats what else comes meanwhile.
enum class WhileWaiting {
    state_only, // the library's own waits: events stay only as state, signals are waited through
    program,    // a wait the program makes: its events are kept for its reads (the wait ends
                // when their room is full), and a signal's handler ends it (errno EINTR)
};

void keep_event(const FbEvent &e)
{
    FbInput &in = input();
    in.queued[(in.queued_first + in.queued_count++) % std::size(in.queued)] = e;
}

// Takes in what the viewer sends until done(input) holds, the viewer has
// gone (the next read says so) or deadline_ns passes. False when a signal
// ended it. Async-signal-safe: the exit-time release uses it.
template <typename Done> bool take_in_until(Done done, uint64_t deadline_ns, WhileWaiting how)
{
    FbInput &in = input();
    const bool program = how == WhileWaiting::program;
    while (in.channel && !done(in) && !in.ended) {
        if (program && in.queued_count == std::size(in.queued))
            return true; // the program's events come first
        uint64_t now = fb_plat_monotonic_ns();
        if (now >= deadline_ns)
            return true;
        fb::WireMessage m;
        long n = fb_plat_channel_receive(in.fd, &m, sizeof m,
                                         static_cast<uint32_t>((deadline_ns - now) / kNsPerMs + 1));
        if (n == kFbPlatInterrupted && program) {
            errno = EINTR;
            return false;
        }
        if (n == 0)
            in.ended = true;
        else if (n == -1)
            return true; // the time ran out
        else if (n >= long{sizeof m.head} && take_in(m, n) && program && n == long{sizeof m.head})
            keep_event(m.head);
    }
    return true;
}

uint64_t ms_from_now(uint32_t ms)
{
    return fb_plat_monotonic_ns() + uint64_t{ms} * kNsPerMs;
}

// Events are one record; a longer message is never the program's.
bool is_event(const fb::WireMessage &m, long size)
{
    return size == long{sizeof(FbEvent)} && m.head.type >= FB_EV_KEY_DOWN &&
           m.head.type <= FB_EV_DROPPED;
}

// The next event for the program, waiting until deadline_ns (0: not at
// all). 1 when *event holds one; 0 with errno EINTR when a signal's
// handler ran meanwhile.
int next_event(FbEvent *event, uint64_t deadline_ns)
{
    FbInput &in = input();
    if (in.queued_count) {
        *event = in.queued[in.queued_first];
        in.queued_first = (in.queued_first + 1) % std::size(in.queued);
        --in.queued_count;
        return 1;
    }
    while (in.channel) {
        uint64_t now = fb_plat_monotonic_ns();
        uint32_t wait_ms =
            deadline_ns > now ? static_cast<uint32_t>((deadline_ns - now + kNsPerMs - 1) / kNsPerMs)
                              : 0;
        fb::WireMessage m;
        long n = fb_plat_channel_receive(in.fd, &m, sizeof m, wait_ms);
        if (n == kFbPlatInterrupted) {
            errno = EINTR;
            return 0;
        }
        if (n < 0)
            return 0;
        if (n == 0) { // the viewer has gone: told once
            fb_input_close();
            *event = FbEvent{};
            event->type = FB_EV_VIEWER_GONE;
            event->x = event->y = -1;
            return 1;
        }
        if (n >= long{sizeof m.head} && take_in(m, n) && n == long{sizeof m.head}) {
            *event = m.head;
            return 1;
        }
    }
    return 0;
}

} // namespace

void fb_input_open(int *viewer_end)
{
    fb_input_close();
    FbInput &in = input();
    in = FbInput{};
    forget_state();
    int ours = -1;
    in.error = fb_plat_channel_open(&ours, viewer_end);
    in.channel = in.error == 0;
    in.fd = in.channel ? ours : -1;
    if (!in.channel)
        *viewer_end = -1;
}

void fb_input_take_messages()
{
    FbInput &in = input();
    while (in.channel && !in.ended) {
        fb::WireMessage m;
        // Peeked first: an event stays where the program's next read finds it.
        long n = fb_plat_channel_peek(in.fd, &m, sizeof m);
        if (n == 0)
            in.ended = true;
        if (n <= 0 || is_event(m, n))
            return;
        fb_plat_channel_receive(in.fd, &m, sizeof m, 0);
        if (n >= long{sizeof m.head})
            take_in(m, n);
    }
}

void fb_input_expect_files(const char *snapshots, const char *recording)
{
    FbInput &in = input();
    keep_copy(in.snapshots, sizeof in.snapshots, snapshots);
    keep_copy(in.recording, sizeof in.recording, recording);
}

uint32_t fb_input_wait_for_files()
{
    FbInput &in = input();
    // A viewer slower to start than fb_open's wait has said what it does by now.
    if (!in.status_known && !in.enabled)
        fb_input_take_messages();
    if (!in.files)
        return 0;
    // Events no longer matter: the picture is closed.
    take_in_until([](const FbInput &i) { return i.done; }, ms_from_now(kFilesWaitMs),
                  WhileWaiting::state_only);
    if (in.done)
        return 0;
    if (in.channel && !in.ended) {
        note_unconfirmed("did not say within 5 s that its files were whole");
        return ETIMEDOUT;
    }
    // Pictures already written stay; a recording gets its name only once whole.
    if (!in.recording[0])
        return 0;
    note_unconfirmed("ended before it said that its files were whole");
    return ESRCH;
}

uint32_t fb_input_request(uint8_t type, uint32_t key, const char *text)
{
    FbInput &in = input();
    if (!in.channel)
        return in.error ? in.error : ENOTSUP;
    fb::WireMessage m;
    size_t size = sizeof m.head;
    if (text)
        size = fb::wire_text_message(&m, type, text);
    else
        m.head = fb::wire_message(type);
    m.head.key = key;
    return fb_plat_channel_send(in.fd, &m, size);
}

void fb_input_note(const char *line)
{
    keep_line(line);
}

void fb_input_frame_ready(uint32_t number)
{
    FbInput &in = input();
    if (!in.channel || in.ended)
        return;
    FbEvent m = fb::wire_message(fb::kWireFrame);
    m.key = number;
    m.x = in.display_paced ? fb::kWireFrameAskShown : 0;
    bool sent = fb_plat_channel_send(in.fd, &m, sizeof m) == 0;
    in.frame_asked = sent && in.display_paced;
    in.frame_number = number;
}

bool fb_input_wait_shown(uint64_t deadline_ns)
{
    // A frame that could not ask (a full socket) has no answer to wait for.
    if (!input().frame_asked)
        return false;
    return take_in_until([](const FbInput &i) { return !i.frame_asked; }, deadline_ns,
                         WhileWaiting::program) &&
           !input().frame_asked;
}

void fb_input_close()
{
    FbInput &in = input();
    if (in.channel)
        fb_plat_close(in.fd);
    in.channel = false;
    in.fd = -1;
    in.queued_count = 0; // the closed picture's events are no later picture's
}

extern "C" uint32_t fb_input_enable(uint32_t flags)
{
    FbInput &in = input();
    if (!fb_block())
        return EBADF;
    if (!in.channel)
        return in.error ? in.error : ENOTSUP;
    // The viewer speaks first; before it is asked, it sends nothing else.
    take_in_until([](const FbInput &i) { return i.hello; }, ms_from_now(kHelloWaitMs),
                  WhileWaiting::state_only);
    if (!in.hello || !(in.features & fb::kWireFeatureInput))
        return ENOTSUP;
    uint32_t err = send_request(fb::kWireEnable, flags);
    in.enabled = in.enabled || err == 0;
    return err == EPIPE ? ENOTSUP : err;
}

extern "C" int fb_poll_event(FbEvent *event)
{
    return event ? next_event(event, 0) : 0;
}

extern "C" int fb_wait_event(FbEvent *event, uint32_t timeout_ms)
{
    if (!event)
        return 0;
    return next_event(event, fb_plat_monotonic_ns() + uint64_t{timeout_ms} * kNsPerMs);
}

extern "C" int fb_key_down(uint32_t key)
{
    const FbInput &in = input();
    return std::find(in.keys, in.keys + in.key_count, key) != in.keys + in.key_count;
}

extern "C" uint32_t fb_mouse(int *x, int *y)
{
    const FbInput &in = input();
    if (x)
        *x = in.mouse_x;
    if (y)
        *y = in.mouse_y;
    return in.buttons;
}

extern "C" int fb_event_fd(void)
{
    return input().channel ? input().fd : -1;
}
