// session.cpp - following the client from the first picture to the last.
#include "session.h"

#include <atomic>

void start_session(ViewerSession *s)
{
    acknowledge(s->link.block);
    // The opening palette is in the copy below; its flag need not bring it
    // again on the first tick.
    uint32_t expected = FB_FLAG_CHANGED;
    std::atomic_ref<uint32_t>(s->link.block->palette_flag)
        .compare_exchange_strong(expected, FB_FLAG_SEEN);
    copy_all(s->link.block, s->picture.get());
}

Tick poll_client(ViewerSession *s)
{
    if (s->client_gone)
        return Tick::nothing;
    Changes c = take_changes(s->link.block, s->picture.get());
    if (c.client_gone || client_ended(s->link)) {
        copy_all(s->link.block, s->picture.get());
        detach_client(&s->link);
        s->client_gone = true;
        return Tick::closed;
    }
    return c.any() ? Tick::changed : Tick::nothing;
}
