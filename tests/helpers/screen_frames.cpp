// SPDX-License-Identifier: MIT
// screen_frames - reads frame_counter's numbers off a window on the X
// server, once for each time the window's pixels change (the X server's
// damage reports), until it reads LAST or SECONDS have passed. Says
// "watching" once it is, then one line:
//   events=E seen=S repeated=R skipped=K torn=T backwards=B last=L
// repeated: a change that showed the number already shown; skipped:
// numbers never shown between two that were; torn: the two corners
// disagreed; backwards: an older number after a newer one. Changes before
// the first number (and any not from 1 to LAST) count as events only.
//   screen_frames WINDOW LAST SECONDS
#include "frame_number.h"
#include "layout.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace
{

struct Tally {
    long events = 0, seen = 0, repeated = 0, skipped = 0, torn = 0, backwards = 0;
    long last = 0;
};

// The number in one corner: bit k is the cell k's middle pixel, white or not.
long read_number(Display *d, Window w, const Placement &p, int scale, int x, int y)
{
    int row = p.y + (y + kNumberCell / 2) * scale;
    XImage *img = XGetImage(d, w, p.x + x * scale, row, kNumberBits * kNumberCell * scale, 1,
                            AllPlanes, ZPixmap);
    if (!img)
        return -1;
    long n = 0;
    for (int k = 0; k < kNumberBits; ++k) {
        unsigned long v = XGetPixel(img, (k * kNumberCell + kNumberCell / 2) * scale, 0);
        if (((v >> 8) & 0xFF) > 0x80)
            n |= 1L << k;
    }
    XDestroyImage(img);
    return n;
}

void take(Display *d, Window w, long last_wanted, Tally *t)
{
    ++t->events;
    XWindowAttributes a;
    if (!XGetWindowAttributes(d, w, &a))
        return;
    Placement p = place_picture(a.width, a.height);
    int scale = p.w / FB_WIDTH;
    if (scale < 1 || p.w != scale * FB_WIDTH)
        return;
    long top = read_number(d, w, p, scale, kNumberTopX, kNumberTopY);
    long bottom = read_number(d, w, p, scale, kNumberBottomX, kNumberBottomY);
    if (top < 1 || top > last_wanted)
        return;
    if (bottom != top)
        ++t->torn;
    if (top == t->last)
        ++t->repeated;
    else if (top < t->last)
        ++t->backwards;
    else {
        if (t->last > 0)
            t->skipped += top - t->last - 1;
        ++t->seen;
        t->last = top;
    }
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4)
        return 2;
    Window w = std::strtoul(argv[1], nullptr, 0);
    long last_wanted = std::atol(argv[2]);
    double seconds = std::atof(argv[3]);
    Display *d = XOpenDisplay(nullptr);
    int damage_event = 0, damage_error = 0;
    if (!d || !XDamageQueryExtension(d, &damage_event, &damage_error))
        return 1;
    Damage damage = XDamageCreate(d, w, XDamageReportNonEmpty);
    XSync(d, False);
    std::printf("watching\n");
    std::fflush(stdout);
    Tally t;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (t.last != last_wanted) {
        if (!XPending(d)) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd pf = {ConnectionNumber(d), POLLIN, 0};
            poll(&pf, 1, int(left.count()));
            continue;
        }
        XEvent ev;
        XNextEvent(d, &ev);
        if (ev.type != damage_event + XDamageNotify)
            continue;
        // With the server held, what is taken back and what is read are the
        // same paints: a change after the read reports anew, and a paint
        // cannot land between the two corners.
        XGrabServer(d);
        XDamageSubtract(d, damage, None, None);
        take(d, w, last_wanted, &t);
        XUngrabServer(d);
        XFlush(d);
    }
    std::printf("events=%ld seen=%ld repeated=%ld skipped=%ld torn=%ld backwards=%ld last=%ld\n",
                t.events, t.seen, t.repeated, t.skipped, t.torn, t.backwards, t.last);
    XDamageDestroy(d, damage);
    XCloseDisplay(d);
    return 0;
}
