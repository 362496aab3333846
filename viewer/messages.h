// SPDX-License-Identifier: MIT
// messages.h - what the viewer says: each line goes to standard error (a
// terminal, if the client has one) and to the client, whose program may
// have no terminal to see it on.
#ifndef VIEWER_MESSAGES_H
#define VIEWER_MESSAGES_H

#include "input_link.h"

#include <string>

// From now on lines go to the client through `link` too (NULL: no more).
void messages_to(InputLink *link);

// "Tevlar.Exe: " and the line, on standard error and to the client.
void say(const std::string &line);

#endif
