// SPDX-License-Identifier: MIT
// messages.h - what the viewer says: each line goes to standard error (a
// terminal, if the client has one) and to the client, whose program may
// have no terminal to see it on.
#ifndef VIEWER_MESSAGES_H
#define VIEWER_MESSAGES_H

#include "input_link.h"

#include <cstdint>
#include <string>

// From now on lines go to the client through `link` too (NULL: no more).
void messages_to(InputLink *link);

// And each is appended to the file at `path` (NULL: none), after the time
// and the client's process id, for a log that outlives the terminal.
void messages_log(const char *path, uint32_t client_pid);

// "Tevlar.Exe: " and the line, on standard error and to the client.
void say(const std::string &line);

#endif
