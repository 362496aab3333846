// SPDX-License-Identifier: MIT
// session_loop.h - the viewer's one loop: the client's news to every
// output as soon as it says a whole frame is ready, else once a tick, and
// between them a wait on everything that can wake the viewer (the client's
// requests and frames, an output's events).
#ifndef VIEWER_SESSION_LOOP_H
#define VIEWER_SESSION_LOOP_H

#include "input_link.h"
#include "output.h"
#include "session.h"

#include <cstdint>

// About one displayed frame, at 60 a second.
inline constexpr uint64_t kTickNs = 16'666'667;

inline constexpr uint64_t kNoDeadline = UINT64_MAX;

// How long the loop waits at the most when nothing is to be ticked.
inline constexpr uint64_t kIdleWakeNs = 100'000'000;

// Shows the first picture to every output, then each new one: a whole
// frame as soon as the client says it is ready, other changes once a tick,
// until the client is gone: then every output is finished with the client's
// last picture. Runs on while an output stays open (a window), serving the
// client's requests between ticks; outputs not finished by then are
// finished when the last one closes. Returns the exit status: the largest
// of the outputs' finish.
int run_session(ViewerSession *s, InputLink *input, Outputs *outputs);

// Waits until an output has events, the client's input socket is readable,
// or deadline_ns on the monotonic clock (kNoDeadline: no limit). True when
// something other than the time woke it.
bool wait_for_events(Outputs *outputs, const InputLink &input, uint64_t deadline_ns);

#endif
