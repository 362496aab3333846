// SPDX-License-Identifier: MIT
// input_latency - how long a key takes from the X server to fb_wait_event
// through the viewer's window, against the same key passed on by a plain X
// client through a pipe; and the viewer's processor time per pointer event
// it passes on, against the plain client's for the same events. Needs a display with the XTEST
// extension (run by bench/input_latency.sh under Xvfb) and the viewer on PATH.
//
// Then, for a program that draws on each key, the time from the key to the
// changed pixels on screen (the X server's damage report): drawn in a
// whole frame, and drawn plainly (shown at the viewer's next tick).
//
// Goals: the median latency within 2 times the plain client's, the
// viewer's cost per event within 4 times the plain client's, and a key to
// a changed pixel within one frame (1/60 s) and 4 ms at the median.
#include "framebuffer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xdamage.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

constexpr int kKeys = 200;
constexpr int kMoves = 4000;
constexpr double kLatencyGoal = 2.0;
constexpr double kCostGoal = 4.0;
constexpr double kPixelGoalUs = 1e6 / 60 + 4000;

uint64_t now_ns()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return uint64_t(ts.tv_sec) * 1'000'000'000u + uint64_t(ts.tv_nsec);
}

// The processor time of every thread of a process, in nanoseconds.
uint64_t cpu_ns(pid_t pid)
{
    uint64_t total = 0;
    std::string dir = "/proc/" + std::to_string(pid) + "/task";
    DIR *d = opendir(dir.c_str());
    if (!d)
        return 0;
    while (dirent *e = readdir(d)) {
        if (e->d_name[0] == '.')
            continue;
        std::ifstream in(dir + "/" + e->d_name + "/schedstat");
        uint64_t run = 0;
        if (in >> run)
            total += run;
    }
    closedir(d);
    return total;
}

// The viewer started for this process: its command line ends in our id.
pid_t our_viewer()
{
    char id[16];
    std::snprintf(id, sizeof id, "0x%08X", unsigned(getpid()));
    DIR *d = opendir("/proc");
    pid_t found = 0;
    while (dirent *e = d ? readdir(d) : nullptr) {
        std::ifstream in(std::string("/proc/") + e->d_name + "/cmdline");
        std::string cmd((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (cmd.find("Tevlar.Exe") != std::string::npos && cmd.find(id) != std::string::npos)
            found = std::atoi(e->d_name);
    }
    if (d)
        closedir(d);
    return found;
}

struct Figures {
    double median_us, worst_us;
};

Figures figures(std::vector<uint64_t> ns)
{
    if (ns.empty())
        return {0, 0};
    std::sort(ns.begin(), ns.end());
    return {ns[ns.size() / 2] / 1e3, ns.back() / 1e3};
}

// Waits for an event of the client of this type.
bool wait_for(int type)
{
    FbEvent e;
    while (fb_wait_event(&e, 2000))
        if (e.type == type)
            return true;
    return false;
}

// The anchor: a plain X client of its own process, a window over the whole
// screen, that passes each key press and pointer move on through a pipe,
// as the viewer passes them on through its socket.
struct Plain {
    pid_t pid = 0;
    int events = -1; // a byte for each event it took
};

[[noreturn]] void run_plain(int out)
{
    Display *x = XOpenDisplay(nullptr);
    if (!x)
        _exit(1);
    int s = DefaultScreen(x);
    XSetWindowAttributes a = {};
    a.override_redirect = True;
    a.event_mask = KeyPressMask | PointerMotionMask;
    Window w = XCreateWindow(x, RootWindow(x, s), 0, 0, DisplayWidth(x, s), DisplayHeight(x, s), 0,
                             CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWEventMask, &a);
    XMapRaised(x, w);
    XSync(x, False);
    XSetInputFocus(x, w, RevertToPointerRoot, CurrentTime);
    XSync(x, False);
    char ready = 'r';
    if (write(out, &ready, 1) != 1)
        _exit(1);
    for (;;) {
        XEvent ev;
        XNextEvent(x, &ev);
        char b = ev.type == KeyPress ? 'k' : 'm';
        if ((ev.type == KeyPress || ev.type == MotionNotify) && write(out, &b, 1) != 1)
            _exit(0);
    }
}

bool start_plain(Plain *p)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    p->pid = fork();
    if (p->pid == 0) {
        close(fds[0]);
        run_plain(fds[1]);
    }
    close(fds[1]);
    p->events = fds[0];
    char ready;
    return p->pid > 0 && read(p->events, &ready, 1) == 1;
}

bool plain_took(const Plain &p, char kind)
{
    char b;
    while (read(p.events, &b, 1) == 1)
        if (b == kind)
            return true;
    return false;
}

void press(Display *x, KeyCode key, bool down)
{
    XTestFakeKeyEvent(x, key, down, CurrentTime);
    XFlush(x);
}

// Moves between two points one picture pixel apart at twice the scale.
void move(Display *x, int i)
{
    int s = DefaultScreen(x);
    XTestFakeMotionEvent(x, s, DisplayWidth(x, s) / 2 + 2 * ((i + 1) % 2), DisplayHeight(x, s) / 2,
                         CurrentTime);
    XFlush(x);
}

// kKeys presses, each timed until took_press says it came out the other
// side; took_release waits for its release likewise.
template <typename Press, typename Release>
Figures key_latency(Display *x, KeyCode key, Press took_press, Release took_release, bool *ok)
{
    std::vector<uint64_t> ns;
    for (int i = 0; i < kKeys && *ok; ++i) {
        uint64_t t0 = now_ns();
        press(x, key, true);
        *ok = took_press();
        ns.push_back(now_ns() - t0);
        press(x, key, false);
        *ok = *ok && took_release();
    }
    return figures(ns);
}

// kMoves pointer moves, each until took says it came out the other side.
template <typename Took> void move_all(Display *x, Took took, bool *ok)
{
    for (int i = 0; i < kMoves && *ok; ++i) {
        move(x, i);
        *ok = took();
    }
}

double plain_cost_ns(Display *x, const Plain &p, bool *ok)
{
    uint64_t c0 = cpu_ns(p.pid);
    move_all(
        x, [&] { return plain_took(p, 'm'); }, ok);
    return double(cpu_ns(p.pid) - c0) / kMoves;
}

// The viewer's processor time per event above what it spends idle.
double viewer_cost_ns(Display *x, pid_t viewer, bool *ok)
{
    uint64_t c0 = cpu_ns(viewer), t0 = now_ns();
    move_all(
        x, [] { return wait_for(FB_EV_MOUSE_MOVE); }, ok);
    uint64_t busy = cpu_ns(viewer) - c0, took = now_ns() - t0;
    uint64_t c1 = cpu_ns(viewer);
    timespec idle = {time_t(took / 1'000'000'000u), long(took % 1'000'000'000u)};
    nanosleep(&idle, nullptr);
    uint64_t idle_cost = cpu_ns(viewer) - c1;
    return (double(busy) - double(idle_cost)) / kMoves;
}

// Damage reports from anywhere on the screen: only the viewer's window is there.
struct ScreenWatch {
    Display *x;
    int event = 0;
    Damage damage = 0;
};

bool watch_screen(Display *x, ScreenWatch *w)
{
    int error = 0;
    w->x = x;
    if (!XDamageQueryExtension(x, &w->event, &error))
        return false;
    w->damage = XDamageCreate(x, DefaultRootWindow(x), XDamageReportNonEmpty);
    XSync(x, False);
    return true;
}

// Takes back what was reported so far; the next change reports anew.
void forget_changes(ScreenWatch *w)
{
    XDamageSubtract(w->x, w->damage, None, None);
    XSync(w->x, False);
    while (XPending(w->x)) {
        XEvent ev;
        XNextEvent(w->x, &ev);
    }
}

bool wait_for_change(ScreenWatch *w)
{
    for (;;) {
        XEvent ev;
        XNextEvent(w->x, &ev); // the viewer paints within a tick
        if (ev.type == w->event + XDamageNotify)
            return true;
    }
}

// kKeys presses, each timed until the program's answer to it is on screen.
Figures key_to_pixel(Display *x, ScreenWatch *w, KeyCode key, bool in_frame, bool *ok)
{
    std::vector<uint64_t> ns;
    for (int i = 0; i < kKeys && *ok; ++i) {
        forget_changes(w);
        uint64_t t0 = now_ns();
        press(x, key, true);
        *ok = wait_for(FB_EV_KEY_DOWN);
        if (in_frame)
            fb_frame_begin();
        fb_set_color(1 + i % 2);
        fb_box(100, 100, 131, 131); // the program's answer: a sprite drawn anew
        if (in_frame)
            fb_frame_end();
        *ok = *ok && wait_for_change(w);
        ns.push_back(now_ns() - t0);
        press(x, key, false);
        *ok = *ok && wait_for(FB_EV_KEY_UP);
    }
    return figures(ns);
}

bool report(const char *what, double ratio, double goal)
{
    bool met = ratio <= goal;
    std::printf("%-44s %7.2fx <= %5.2fx %s\n", what, ratio, goal, met ? "met" : "MISSED");
    return met;
}

} // namespace

int main()
{
    Display *x = XOpenDisplay(nullptr);
    int event, error, major, minor;
    if (!x || !XTestQueryExtension(x, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "input_latency: needs a display with XTEST\n");
        return 2;
    }
    KeyCode key = XKeysymToKeycode(x, 'a');

    Plain plain;
    bool ok = start_plain(&plain);
    XTestFakeMotionEvent(x, DefaultScreen(x), 10, 10, CurrentTime);
    XSync(x, False);
    Figures direct = ok ? key_latency(
                              x, key, [&] { return plain_took(plain, 'k'); }, [] { return true; },
                              &ok) // it passes on no releases
                        : Figures{};
    double direct_cost = ok ? plain_cost_ns(x, plain, &ok) : 0;
    if (plain.pid > 0) {
        kill(plain.pid, SIGKILL);
        waitpid(plain.pid, nullptr, 0);
    }
    if (!ok) {
        std::fprintf(stderr, "input_latency: the plain X client took no events\n");
        return 2;
    }

    fb_open(1);
    if (!fb_block() || fb_input_enable(0) != 0) {
        std::fprintf(stderr, "input_latency: no viewer window to take input from\n");
        return 2;
    }
    pid_t viewer = our_viewer();
    // The viewer's window is centred: the pointer there gives it the keys.
    int s = DefaultScreen(x);
    XTestFakeMotionEvent(x, s, DisplayWidth(x, s) / 2, DisplayHeight(x, s) / 2, CurrentTime);
    XSync(x, False);
    sleep(1); // the window is up and painted
    ok = viewer != 0;
    Figures through = key_latency(
        x, key, [] { return wait_for(FB_EV_KEY_DOWN); }, [] { return wait_for(FB_EV_KEY_UP); },
        &ok);
    double cost = ok ? viewer_cost_ns(x, viewer, &ok) : 0;
    ScreenWatch screen;
    ok = ok && watch_screen(x, &screen);
    Figures framed = ok ? key_to_pixel(x, &screen, key, true, &ok) : Figures{};
    Figures plainly = ok ? key_to_pixel(x, &screen, key, false, &ok) : Figures{};
    fb_close();
    if (viewer)
        kill(viewer, SIGTERM); // its window would stay for the user
    if (!ok) {
        std::fprintf(stderr, "input_latency: the viewer passed on no events\n");
        return 2;
    }

    std::printf("key to the program (%d keys)    median %8.1f us   worst %8.1f us\n", kKeys,
                through.median_us, through.worst_us);
    std::printf("key to a plain X client         median %8.1f us   worst %8.1f us\n",
                direct.median_us, direct.worst_us);
    std::printf("processor time per pointer event (%d): viewer %.1f us, plain X client %.1f us\n",
                kMoves, cost / 1e3, direct_cost / 1e3);
    std::printf("key to a changed pixel, in a frame  median %8.1f us   worst %8.1f us\n",
                framed.median_us, framed.worst_us);
    std::printf("key to a changed pixel, plainly     median %8.1f us   worst %8.1f us\n",
                plainly.median_us, plainly.worst_us);
    bool met = report("latency through the viewer / plain client",
                      through.median_us / direct.median_us, kLatencyGoal);
    met &= report("viewer cost per event / plain client", cost / direct_cost, kCostGoal);
    met &=
        report("key to pixel in a frame / (1/60 s + 4 ms)", framed.median_us / kPixelGoalUs, 1.0);
    met &= report("key to pixel plainly / (1/60 s + 4 ms)", plainly.median_us / kPixelGoalUs, 1.0);
    XCloseDisplay(x);
    return met ? 0 : 1;
}
