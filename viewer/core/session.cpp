// SPDX-License-Identifier: MIT
// session.cpp - following the client from the first picture to the last.
#include "session.h"

void start_session(ViewerSession *s)
{
    take_first_picture(s->link.block, s->picture.get());
}

Tick poll_client(ViewerSession *s, bool look)
{
    if (s->client_gone)
        return Tick::nothing;
    Changes c = look ? take_changes(s->link.block, s->picture.get())
                     : take_flags(s->link.block, s->picture.get());
    if (c.client_gone || client_ended(s->link)) {
        take_last_picture(s->link.block, s->picture.get());
        detach_client(&s->link);
        s->client_gone = true;
        return Tick::closed;
    }
    return c.any() ? Tick::changed : Tick::nothing;
}
