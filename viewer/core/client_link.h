// SPDX-License-Identifier: MIT
// client_link.h - the viewer's hold on the client's block, and its watch on
// the client process.
#ifndef VIEWER_CLIENT_LINK_H
#define VIEWER_CLIENT_LINK_H

#include "framebuffer.h"

#include <cstdint>
#include <string>

struct ClientLink {
    FrameBlock *block = nullptr;
    int pidfd = -1; // readable once the client has ended; -1: checked by kill()
    uint32_t client_pid = 0;
};

// Attaches the segment after checking that it is a frame block of exactly
// FB_BLOCK_SIZE bytes created by client_pid; writes nothing into it. On
// failure returns false and says why in *error, with the block detached.
bool attach_client(uint32_t segment, uint32_t client_pid, ClientLink *link, std::string *error);

// Whether the client process has ended.
bool client_ended(const ClientLink &link);

// Lets go of the block and the watch.
void detach_client(ClientLink *link);

#endif
