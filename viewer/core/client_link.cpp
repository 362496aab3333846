// SPDX-License-Identifier: MIT
// client_link.cpp - attaching the client's segment and watching the client.
#include "client_link.h"

#include "os.h"
#include "platform.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace
{

std::string segment_name(uint32_t segment)
{
    char text[32];
    std::snprintf(text, sizeof text, "segment 0x%08X", segment);
    return text;
}

} // namespace

bool attach_client(uint32_t segment, uint32_t client_pid, ClientLink *link, std::string *error)
{
    const std::string name = segment_name(segment);
    size_t size = 0;
    uint32_t creator = 0;
    if (uint32_t err = fb_plat_shared_info(segment, &size, &creator)) {
        *error = "cannot attach " + name + ": " + std::strerror(static_cast<int>(err));
        return false;
    }
    if (size != FB_BLOCK_SIZE) {
        *error =
            name + " has " + std::to_string(size) + " bytes, not " + std::to_string(FB_BLOCK_SIZE);
        return false;
    }
    if (creator != client_pid) {
        *error = name + " was created by process " + std::to_string(creator) +
                 ", not by the client " + std::to_string(client_pid);
        return false;
    }
    void *address = nullptr;
    if (uint32_t err = fb_plat_shared_attach(segment, &address)) {
        *error = "cannot attach " + name + ": " + std::strerror(static_cast<int>(err));
        return false;
    }
    auto *block = static_cast<FrameBlock *>(address);
    if (block->block_size != FB_BLOCK_SIZE) {
        *error =
            name + " is no frame block: its size field reads " + std::to_string(block->block_size);
        fb_plat_shared_free(address);
        return false;
    }
    link->block = block;
    link->client_pid = client_pid;
    link->pidfd = os_watch_process(client_pid); // fails if the client is gone already
    return true;
}

bool client_ended(const ClientLink &link)
{
    return os_process_ended(link.pidfd, link.client_pid);
}

void detach_client(ClientLink *link)
{
    if (link->block)
        fb_plat_shared_free(link->block);
    fb_plat_close(link->pidfd);
    *link = ClientLink{};
}
