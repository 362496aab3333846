// platform.h - the library's only door to the operating system.
//
// Small free functions in place of the services the surface lifecycle
// needs: a shared block, process facts, an exit list, a path search, a
// session start and a pause. Calls that can fail return 0 or the errno value
// of the system call that failed, unchanged. The build links exactly one
// implementation (platform_posix.cpp, or a test's fake).
#ifndef FRAMEBUFFER_PLATFORM_H
#define FRAMEBUFFER_PLATFORM_H

#include <cstddef>
#include <cstdint>

// Allocates a zeroed shared block of `size` bytes that only this user can
// attach, mapped read-write at *address. *name is what another process
// passes to attach it. The block disappears when the last process that
// holds it lets go, even if this one is killed.
uint32_t plat_shared_alloc(uint32_t size, void **address, uint32_t *name);

// Lets go of this process's hold on a block from plat_shared_alloc.
void plat_shared_free(void *address);

// This process's ID, and the name it was started by (the first word of its
// command line), cut to fit `program_size` bytes with the terminating NUL.
uint32_t plat_process_info(uint32_t *pid, char *program, size_t program_size);

// A routine that runs once as the process ends. `code` tells why: 0 for a
// normal exit, otherwise the number of the signal that is ending it.
typedef void (*PlatExitRoutine)(uint32_t code);

// Registers the one exit routine. It runs at exit() or a return from main,
// and on SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE
// and SIGILL unless the program handles or ignores that signal itself;
// after it the signal takes its default course, so the process still ends
// by it. Registering again replaces the routine.
uint32_t plat_exit_add(PlatExitRoutine routine);

// Withdraws the exit routine and puts back the signal actions it took over.
// ENOENT when no routine is registered.
uint32_t plat_exit_remove(void);

// Looks for an executable regular file named exactly `file` in the current
// directory, then in each directory of PATH in order, and writes its full
// path to `found`. ENOENT when there is none whose path fits `found_size`.
uint32_t plat_search_path(const char *file, char *found, size_t found_size);

// Starts `program` as an independent process in a session of its own,
// with `arguments` split at blanks as its arguments, standard input and
// output on /dev/null, no other descriptor of ours but standard error,
// and FB_VIEWER_START=foreground or background in its environment. Nobody
// needs to wait for it: it leaves no zombie. A failure to execute it is
// returned as the call's error code.
uint32_t plat_start_session(const char *program, const char *arguments, int foreground);

// Pauses the calling thread for `ms` milliseconds.
void plat_sleep_ms(uint32_t ms);

#endif
