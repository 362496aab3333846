// SPDX-License-Identifier: MIT
// fake_platform.cpp - the platform layer as a script, for tests.
#include "fake_platform.h"

#include "framebuffer.h"
#include "platform.h"
#include "surface.h"

#include <cerrno>
#include <cstring>

namespace
{

FakePlatform g_fake;
// The block outlives a "free", so tests can read what was left in it.
alignas(64) unsigned char g_memory[FB_BLOCK_SIZE];

} // namespace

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
    return 0;
}

// Files and sockets are the real platform's business; the lifecycle uses
// none.
uint32_t fb_plat_channel_open(int *, int *)
{
    return ENOSYS;
}

uint32_t fb_plat_channel_send(int, const void *, size_t)
{
    return ENOSYS;
}

long fb_plat_channel_receive(int, void *, size_t, uint32_t)
{
    return -1;
}

long fb_plat_channel_peek(int, void *, size_t)
{
    return -1;
}

bool fb_plat_channel_closed(int)
{
    return true;
}

int fb_plat_start_ended(const FbPlatStart *, FbPlatEnded *)
{
    return -1;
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

uint32_t fb_plat_file_write(int, const void *, size_t)
{
    return ENOSYS;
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
    return 0;
}

uint32_t fb_plat_sleep_until_ns(uint64_t)
{
    return 0;
}

void fb_plat_sleep_ns(uint64_t)
{
    ++g_fake.sleeps;
    if (g_fake.sleeps == g_fake.ack_on_sleep)
        reinterpret_cast<FrameBlock *>(g_memory)->frame_flag = FB_FLAG_SEEN;
}

int fb_plat_wait_readable(const int *, size_t, int64_t)
{
    return 0;
}
