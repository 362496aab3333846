// SPDX-License-Identifier: MIT
// fake_platform.h - a scriptable stand-in for the platform layer, for the
// failure paths that a real system will not produce on demand.
#ifndef TESTS_FAKE_PLATFORM_H
#define TESTS_FAKE_PLATFORM_H

#include <cstdint>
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
    int ack_on_sleep = 1; // the viewer answers during this sleep; 0: never

    // What the library did.
    int allocs = 0;
    int frees = 0;
    int sleeps = 0;
    int exit_adds = 0;
    int exit_removes = 0;
    bool registered = false;
    void (*fork_routine)(void) = nullptr; // what a forked child would run
    std::string searched_file;
    std::vector<FakeStart> starts;
};

// The one fake, reset to its defaults together with the library's state.
FakePlatform &fake();
void reset_fake_and_library();

#endif
