// SPDX-License-Identifier: MIT
// messages.cpp - the viewer's lines, to standard error and to the client.
#include "messages.h"

#include "launch.h"
#include "os.h"

#include <cstdio>

namespace
{

InputLink *g_link = nullptr; // the client's, while it listens
std::string g_log;           // the log file's path; "" for none
uint32_t g_client = 0;

} // namespace

void messages_to(InputLink *link)
{
    g_link = link;
}

void messages_log(const char *path, uint32_t client_pid)
{
    g_log = path ? path : "";
    g_client = client_pid;
}

void say(const std::string &line)
{
    std::string said = FB_VIEWER_NAME ": " + line;
    std::fprintf(stderr, "%s\n", said.c_str());
    if (g_link)
        input_note(g_link, said);
    if (!g_log.empty()) // a log that cannot be written is no reason to stop
        os_append_line(g_log, os_local_time("%Y-%m-%dT%H:%M:%S%z") + " client " +
                                  std::to_string(g_client) + ": " + said);
}
