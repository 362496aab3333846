// SPDX-License-Identifier: MIT
// fake_platform.cpp - the platform layer as a script, for tests.
#include "fake_platform.h"

#include "framebuffer.h"
#include "platform.h"
#include "surface.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace
{

FakePlatform g_fake;
// The block outlives a "free", so tests can read what was left in it.
alignas(64) unsigned char g_memory[FB_BLOCK_SIZE];

// The descriptors the fake hands out: none is a real one of ours.
constexpr int kChannelFd = 90, kWatchFd = 91, kViewerEndFd = 92;

// The clock moves on to `ns`, and the viewer does what it was due to by
// then: its acknowledgement is written once.
void advance_to(uint64_t ns)
{
    g_fake.now_ns = std::max(g_fake.now_ns, ns);
    if (!g_fake.acknowledged && g_fake.ack_ns != kFakeNever &&
        g_fake.started_ns + g_fake.ack_ns <= g_fake.now_ns) {
        g_fake.acknowledged = true;
        reinterpret_cast<FrameBlock *>(g_memory)->frame_flag = FB_FLAG_SEEN;
    }
}

// When the channel next has something to read: a message, else its end.
uint64_t next_on_channel()
{
    return g_fake.sends.empty() ? g_fake.closes_ns : g_fake.sends.front().at_ns;
}

// The message due by now (taken, unless only peeked at), cut to `size`;
// 0 once the viewer's end has closed with none left; -1 when none is due.
long take_ready(void *data, size_t size, bool take)
{
    if (!g_fake.sends.empty() && g_fake.sends.front().at_ns <= g_fake.now_ns) {
        const std::string &bytes = g_fake.sends.front().bytes;
        size_t n = std::min(size, bytes.size());
        std::memcpy(data, bytes.data(), n);
        if (take)
            g_fake.sends.pop_front();
        return static_cast<long>(n);
    }
    return g_fake.closes_ns <= g_fake.now_ns ? 0 : -1;
}

} // namespace

void fake_send(uint64_t at_ns, const FbEvent &m, const std::string &text)
{
    std::string bytes(reinterpret_cast<const char *>(&m), sizeof m);
    g_fake.sends.push_back(FakeSend{at_ns, bytes + text});
}

FakePlatform &fake()
{
    return g_fake;
}

void reset_fake_and_library()
{
    g_fake = FakePlatform{};
    fb_state = LibraryState{};
    std::memset(g_memory, 0xEE, sizeof g_memory); // not what open writes
}

uint32_t fb_plat_shared_alloc(uint32_t size, void **address, uint32_t *name)
{
    if (g_fake.alloc_error || size != sizeof g_memory)
        return g_fake.alloc_error ? g_fake.alloc_error : EINVAL;
    ++g_fake.allocs;
    *address = g_memory;
    *name = g_fake.block_name;
    return 0;
}

void fb_plat_shared_free(void *)
{
    ++g_fake.frees;
}

uint32_t fb_plat_process_info(uint32_t *pid, char *program, size_t program_size)
{
    if (g_fake.info_error)
        return g_fake.info_error;
    *pid = g_fake.pid;
    std::string name = g_fake.program.substr(0, program_size - 1);
    std::memcpy(program, name.c_str(), name.size() + 1);
    return 0;
}

uint32_t fb_plat_exit_add(FbPlatExitRoutine)
{
    if (g_fake.exit_add_error)
        return g_fake.exit_add_error;
    ++g_fake.exit_adds;
    g_fake.registered = true;
    return 0;
}

uint32_t fb_plat_fork_add(void (*routine)(void))
{
    if (g_fake.fork_add_error)
        return g_fake.fork_add_error;
    g_fake.fork_routine = routine;
    return 0;
}

uint32_t fb_plat_exit_remove(void)
{
    ++g_fake.exit_removes;
    if (!g_fake.registered)
        return ENOENT;
    g_fake.registered = false;
    return 0;
}

uint32_t fb_plat_search_path(const char *file, char *found, size_t found_size)
{
    g_fake.searched_file = file;
    if (g_fake.search_error)
        return g_fake.search_error;
    std::string path = g_fake.viewer_path.substr(0, found_size - 1);
    std::memcpy(found, path.c_str(), path.size() + 1);
    return 0;
}

uint32_t fb_plat_start_session(const char *const *argv, const FbPlatVariable *vars,
                               size_t var_count, int, FbPlatStart *watch)
{
    if (watch)
        *watch = FbPlatStart{};
    if (g_fake.start_error)
        return g_fake.start_error;
    FakeStart start;
    for (const char *const *a = argv; *a; ++a)
        start.argv.push_back(*a);
    for (size_t i = 0; i < var_count; ++i) {
        if (vars[i].value)
            start.vars[vars[i].name] = vars[i].value;
        else
            start.unset.push_back(vars[i].name);
    }
    start.program = start.argv.at(0);
    for (size_t i = 1; i < start.argv.size(); ++i)
        start.arguments += (i > 1 ? " " : "") + start.argv[i];
    start.foreground = start.vars["FB_VIEWER_START"] == "foreground";
    g_fake.starts.push_back(start);
    g_fake.started_ns = g_fake.now_ns;
    g_fake.sleeps_at_start = g_fake.sleeps;
    g_fake.acknowledged = false;
    if (watch && g_fake.channel)
        watch->fd = kWatchFd;
    return 0;
}

// Without `channel` the socket fails to open, and the rest is never asked.
uint32_t fb_plat_channel_open(int *ours, int *theirs)
{
    if (!g_fake.channel)
        return ENOSYS;
    *ours = kChannelFd;
    *theirs = kViewerEndFd;
    return 0;
}

uint32_t fb_plat_channel_send(int, const void *data, size_t size)
{
    if (g_fake.closes_ns <= g_fake.now_ns)
        return EPIPE;
    FbEvent m;
    std::memcpy(&m, data, std::min(size, sizeof m));
    g_fake.requests.push_back(m);
    return 0;
}

long fb_plat_channel_receive(int, void *data, size_t size, uint32_t timeout_ms)
{
    const uint64_t deadline = g_fake.now_ns + uint64_t{timeout_ms} * kFakeMs;
    for (;;) {
        if (long n = take_ready(data, size, true); n >= 0)
            return n;
        uint64_t next = next_on_channel();
        if (next > deadline) {
            advance_to(deadline);
            return -1;
        }
        advance_to(next);
    }
}

long fb_plat_channel_peek(int, void *data, size_t size)
{
    return take_ready(data, size, false);
}

bool fb_plat_channel_closed(int)
{
    return g_fake.closes_ns <= g_fake.now_ns;
}

int fb_plat_start_ended(const FbPlatStart *watch, FbPlatEnded *ended)
{
    if (watch->fd < 0)
        return -1;
    if (g_fake.ends_ns > g_fake.now_ns)
        return 0;
    *ended = g_fake.how;
    return 1;
}

void fb_plat_start_release(FbPlatStart *watch)
{
    *watch = FbPlatStart{};
}

// The program's name alone, as a command line of one word.
uint32_t fb_plat_command_line(char *words, size_t size, size_t *length)
{
    std::string name = g_fake.program.substr(0, size - 1);
    std::memcpy(words, name.c_str(), name.size() + 1);
    *length = name.size();
    return 0;
}

void fb_plat_close(int)
{
}

uint32_t fb_plat_file_begin(const char *, int *, char *, size_t)
{
    return ENOSYS;
}

// Standard error is kept for the tests to read; files are not the fake's.
uint32_t fb_plat_file_write(int fd, const void *data, size_t size)
{
    if (fd != 2)
        return ENOSYS;
    g_fake.standard_error.append(static_cast<const char *>(data), size);
    return 0;
}

uint32_t fb_plat_file_commit(int, const char *, const char *, bool)
{
    return ENOSYS;
}

void fb_plat_file_discard(int, const char *)
{
}

uint64_t fb_plat_monotonic_ns(void)
{
    return g_fake.now_ns;
}

uint32_t fb_plat_sleep_until_ns(uint64_t ns)
{
    advance_to(ns);
    return 0;
}

void fb_plat_sleep_ns(uint64_t ns)
{
    ++g_fake.sleeps;
    advance_to(g_fake.now_ns + ns);
    if (g_fake.sleeps - g_fake.sleeps_at_start == g_fake.ack_on_sleep && !g_fake.acknowledged) {
        g_fake.acknowledged = true;
        reinterpret_cast<FrameBlock *>(g_memory)->frame_flag = FB_FLAG_SEEN;
    }
}

int fb_plat_wait_readable(const int *fds, size_t count, int64_t timeout_ns)
{
    auto ready_at = [](int fd) { return fd == kWatchFd ? g_fake.ends_ns : next_on_channel(); };
    uint64_t first = kFakeNever;
    for (size_t i = 0; i < count; ++i)
        first = std::min(first, ready_at(fds[i]));
    uint64_t until = timeout_ns < 0 ? first : std::min(first, g_fake.now_ns + uint64_t(timeout_ns));
    if (until == kFakeNever)
        return -1; // would wait for ever
    advance_to(until);
    int ready = 0;
    for (size_t i = 0; i < count; ++i)
        ready += ready_at(fds[i]) <= g_fake.now_ns;
    return ready;
}
