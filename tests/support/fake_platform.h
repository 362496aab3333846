// SPDX-License-Identifier: MIT
// fake_platform.h - a scriptable stand-in for the platform layer, for the
// failure paths that a real system will not produce on demand.
#ifndef TESTS_FAKE_PLATFORM_H
#define TESTS_FAKE_PLATFORM_H

#include "framebuffer.h"
#include "platform.h"

#include <csignal>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

struct FakeStart {
    std::vector<std::string> argv;
    std::map<std::string, std::string> vars; // set; a variable unset has no entry
    std::vector<std::string> unset;
    std::string program;   // argv[0]
    std::string arguments; // the rest, joined by blanks
    int foreground;        // FB_VIEWER_START says so
};

inline constexpr uint64_t kFakeNever = UINT64_MAX;
inline constexpr uint64_t kFakeMs = 1'000'000;

// A message of the viewer's, and when it comes (the fake clock's ns).
struct FakeSend {
    uint64_t at_ns;
    std::string bytes;
};

struct FakePlatform {
    // Script: an error code per service (0 succeeds) and what it reports.
    uint32_t alloc_error = 0;
    uint32_t info_error = 0;
    uint32_t exit_add_error = 0;
    uint32_t fork_add_error = 0;
    uint32_t search_error = 0;
    uint32_t start_error = 0;
    uint32_t pid = 0x2A;
    uint32_t block_name = 0x1234;
    std::string program = "DEMO";
    std::string viewer_path = "/opt/viewer/Tevlar.Exe";
    int ack_on_sleep = 1; // each viewer answers during this sleep after its start; 0: never

    // With `channel`, the socket opens and the viewer's start is watched;
    // the viewer is then a script on the fake clock, which moves only as
    // the library sleeps or waits.
    bool channel = false;
    std::deque<FakeSend> sends;      // its messages, in order
    uint64_t ack_ns = kFakeNever;    // it writes 0 into frame_flag
    uint64_t closes_ns = kFakeNever; // its end of the socket closes
    uint64_t ends_ns = kFakeNever;   // the watch sees it end, as `how` says
    FbPlatEnded how = {SIGKILL, 0};
    uint64_t now_ns = 0;

    // What the library did.
    int allocs = 0;
    int frees = 0;
    int sleeps = 0;
    int exit_adds = 0;
    int exit_removes = 0;
    bool registered = false;
    uint64_t started_ns = 0; // the last start
    int sleeps_at_start = 0;
    bool acknowledged = false;            // by the viewer of the last start
    void (*fork_routine)(void) = nullptr; // what a forked child would run
    std::string searched_file;
    std::vector<FakeStart> starts;
    std::vector<FbEvent> requests; // sent to the viewer
    std::string standard_error;    // written to descriptor 2
};

// The one fake, reset to its defaults together with the library's state.
FakePlatform &fake();
void reset_fake_and_library();

// The scripted viewer sends `m` (a record, with text after it when given)
// at at_ns.
void fake_send(uint64_t at_ns, const FbEvent &m, const std::string &text = "");

#endif
