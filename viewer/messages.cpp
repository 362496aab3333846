// SPDX-License-Identifier: MIT
// messages.cpp - the viewer's lines, to standard error and to the client.
#include "messages.h"

#include <cstdio>

namespace
{

InputLink *g_link = nullptr; // the client's, while it listens

} // namespace

void messages_to(InputLink *link)
{
    g_link = link;
}

void say(const std::string &line)
{
    std::string said = "Tevlar.Exe: " + line;
    std::fprintf(stderr, "%s\n", said.c_str());
    if (g_link)
        input_note(g_link, said);
}
