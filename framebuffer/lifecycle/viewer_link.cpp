// SPDX-License-Identifier: MIT
// viewer_link.cpp - what the program can know of its viewer, and ask of
// it, without taking events: whether it is there, what it said last, the
// window's title and whether the window stays once the program is done.
#include "platform.h"
#include "surface.h"
#include "wire.h"

#include <algorithm>
#include <cstring>

extern "C" int fb_viewer_alive(void)
{
    const FbInput &in = fb_state.input;
    if (!fb_block() || !in.channel || in.ended || (in.status_known && in.status != 0))
        return 0;
    return fb_plat_channel_closed(in.fd) ? 0 : 1;
}

extern "C" const char *fb_viewer_message(void)
{
    // With events on, its lines come in between them as they are read.
    if (!fb_state.input.enabled)
        fb_input_take_messages();
    return fb_state.input.message;
}

extern "C" void fb_set_title(const char *title)
{
    size_t n = title ? std::min(std::strlen(title), sizeof fb_state.title_name - 1) : 0;
    std::memcpy(fb_state.title_name, title ? title : "", n);
    fb_state.title_name[n] = '\0';
    if (!fb_block() || fb_state.open_count == 0)
        return;
    char now[fb::kTitleSize];
    fb::viewer_title(now, fb_state.open_count - 1); // the open picture's
    fb_input_request(fb::kWireTitle, 0, now);
}

extern "C" void fb_set_linger(int keep)
{
    if (fb_block())
        fb_input_request(fb::kWireLinger, keep ? 1 : 0, nullptr);
}
