// SPDX-License-Identifier: MIT
// input_link.cpp - the viewer's end of the input socket.
#include "input_link.h"

#include "platform.h"
#include "wire.h"

#include <algorithm>
#include <cstdlib>

using fb::wire_message;

namespace
{

// One message, never blocking and never raising SIGPIPE. False when it
// did not go out.
bool send_now(InputLink *link, const FbEvent &message)
{
    return link->fd >= 0 && fb_plat_channel_send(link->fd, &message, sizeof message) == 0;
}

} // namespace

void hold_key(HeldInput *held, uint32_t key, bool down)
{
    auto it = std::find(held->keys.begin(), held->keys.end(), key);
    if (down && it == held->keys.end())
        held->keys.push_back(key);
    else if (!down && it != held->keys.end())
        held->keys.erase(it);
}

bool input_open(InputLink *link, const char *fd_text)
{
    *link = InputLink{};
    if (!fd_text || !*fd_text)
        return false;
    char *end = nullptr;
    long fd = std::strtol(fd_text, &end, 10);
    // Only a message socket is taken: a stray number names nothing of ours.
    if (*end || fd < 3 || fd > 65535 || !fb_plat_channel_adopt(static_cast<int>(fd)))
        return false;
    link->fd = static_cast<int>(fd);
    return true;
}

void input_hello(InputLink *link, int16_t features)
{
    FbEvent hello = wire_message(fb::kWireHello);
    hello.key = fb::kWireVersion;
    hello.x = features;
    send_now(link, hello);
}

void input_status(InputLink *link, uint32_t error, bool writes_files)
{
    FbEvent status = wire_message(fb::kWireStatus);
    status.key = error;
    status.x = writes_files ? fb::kWireStatusFiles : 0;
    send_now(link, status);
}

void input_done(InputLink *link)
{
    send_now(link, wire_message(fb::kWireDone));
}

void input_shown(InputLink *link, uint32_t number, bool at_refresh)
{
    FbEvent shown = wire_message(fb::kWireShown);
    shown.key = number;
    shown.x = at_refresh ? fb::kWireShownAtRefresh : 0;
    send_now(link, shown);
}

void input_note(InputLink *link, const std::string &line)
{
    if (link->fd < 0)
        return;
    fb::WireMessage m;
    size_t size = fb::wire_text_message(&m, fb::kWireNote, line.c_str());
    fb_plat_channel_send(link->fd, &m, size);
}

bool input_take_requests(InputLink *link)
{
    while (link->fd >= 0) {
        fb::WireMessage m;
        long n = fb_plat_channel_receive(link->fd, &m, sizeof m, 0);
        if (n == 0) {
            input_close(link);
            return false;
        }
        if (n < 0)
            return true; // nothing more waits
        if (n < long{sizeof m.head})
            continue;
        const FbEvent &request = m.head;
        if (request.type == fb::kWireEnable) {
            link->enabled = true;
            link->flags = request.key;
        } else if (request.type == fb::kWireState) {
            link->state_asked = true;
        } else if (request.type == fb::kWireTitle) {
            link->title_asked = true;
            link->title = fb::wire_text_of(m, n);
        } else if (request.type == fb::kWireLinger) {
            link->linger = request.key ? 1 : 0;
        } else if (request.type == fb::kWireFrame) {
            // Frames that came faster than they are shown: the latest counts.
            link->frame_ready = true;
            link->frame_number = request.key;
            link->frame_asks_shown = (request.x & fb::kWireFrameAskShown) != 0;
        }
    }
    return false;
}

void input_flush(InputLink *link)
{
    if (link->dropped == 0)
        return;
    FbEvent dropped = wire_message(FB_EV_DROPPED);
    dropped.key = link->dropped;
    if (send_now(link, dropped))
        link->dropped = 0;
}

void input_send(InputLink *link, const FbEvent &event)
{
    if (!link->enabled)
        return;
    input_flush(link);
    if (link->dropped != 0 || !send_now(link, event))
        ++link->dropped;
}

void input_send_state(InputLink *link)
{
    const HeldInput &held = link->held;
    link->state_asked = false;
    input_send(link, wire_message(fb::kWireStateBegin));
    for (uint32_t k : held.keys) {
        FbEvent key = wire_message(fb::kWireStateKey);
        key.key = k;
        input_send(link, key);
    }
    FbEvent end = wire_message(fb::kWireStateEnd);
    end.x = held.x;
    end.y = held.y;
    end.button = held.buttons;
    input_send(link, end);
}

void input_serve(InputLink *link)
{
    bool was_enabled = link->enabled;
    input_take_requests(link);
    if (link->state_asked || (link->enabled && !was_enabled))
        input_send_state(link);
    input_flush(link);
}

void input_close(InputLink *link)
{
    if (link->fd >= 0)
        fb_plat_close(link->fd);
    link->fd = -1;
    link->enabled = false;
}
