// SPDX-License-Identifier: MIT
// platform.h - the one door to the operating system, for the library and
// the viewer alike.
//
// Small free functions, one file per concern: the shared block
// (shared_block.cpp), this process (process_info.cpp), the exit and fork
// routines (exit_hooks.cpp), the viewer's search (path_search.cpp), a
// program's start (process_start.cpp), the message socket (channel.cpp),
// waiting on it beside others (wait.cpp), files written whole
// (whole_file.cpp) and the clock (clock.cpp). Calls that can fail return 0
// or the errno value of the system call that failed, unchanged; each
// retries on EINTR unless it says otherwise, and makes what it opens close-on-exec. The library
// links exactly one implementation (this folder's, or a test's fake).
#ifndef FRAMEBUFFER_PLATFORM_H
#define FRAMEBUFFER_PLATFORM_H

#include <cstddef>
#include <cstdint>

// ---- the shared block ------------------------------------------------------

// Allocates a zeroed shared block of `size` bytes that only this user can
// attach, mapped read-write at *address. *name is what another process
// passes to attach it. The block disappears when the last process that
// holds it lets go, even if this one is killed.
uint32_t fb_plat_shared_alloc(uint32_t size, void **address, uint32_t *name);

// The size of the block named `name` and the process that allocated it.
uint32_t fb_plat_shared_info(uint32_t name, size_t *size, uint32_t *creator);

// Maps the block named `name` read-write at *address.
uint32_t fb_plat_shared_attach(uint32_t name, void **address);

// Lets go of this process's hold on a block it allocated or attached.
void fb_plat_shared_free(void *address);

// ---- this process ------------------------------------------------------------

// This process's ID, and the name it was started by (the first word of its
// command line), cut to fit `program_size` bytes with the terminating NUL.
uint32_t fb_plat_process_info(uint32_t *pid, char *program, size_t program_size);

// This process's command line: its words, each ended by a NUL, cut to fit
// `size` bytes with a final NUL; *length is the bytes of words.
uint32_t fb_plat_command_line(char *words, size_t size, size_t *length);

// A routine that runs once as the process ends. `code` tells why: 0 for a
// normal exit, otherwise the number of the signal that is ending it.
typedef void (*FbPlatExitRoutine)(uint32_t code);

// Registers the one exit routine. It runs at exit() or a return from main,
// and on SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE
// and SIGILL unless the program handles or ignores that signal itself;
// after it the signal takes its default course, so the process still ends
// by it. Registering again replaces the routine. The routine belongs to
// this process alone: a child made by fork() does not inherit it, and it
// never runs in any process but this one.
uint32_t fb_plat_exit_add(FbPlatExitRoutine routine);

// Withdraws the exit routine and puts back the signal actions it took over.
// ENOENT when no routine is registered.
uint32_t fb_plat_exit_remove(void);

// Registers a routine that runs in the child of every later fork(), before
// fork() returns there; it may make only async-signal-safe calls.
// Registering again replaces it.
uint32_t fb_plat_fork_add(void (*routine)(void));

// ---- starting the viewer -----------------------------------------------------

// Looks for a file named exactly `file` in the current directory, then in
// each directory of PATH in order, and writes its full path to `found`.
// Only a file that another user cannot have planted or changed counts: a
// regular executable file owned by us or by root and not writable by
// others, reached through no symbolic link of another user's. Without a
// current directory (it was removed) only absolute PATH entries are
// searched. ENOENT when there is no such file whose path fits `found_size`.
uint32_t fb_plat_search_path(const char *file, char *found, size_t found_size);

// An environment variable to set for a program started.
struct FbPlatVariable {
    const char *name;
    const char *value; // NULL: not set, whatever we inherited
};

// Starts the program at argv[0] as an independent process in a session of
// its own, with argv (NULL-terminated, argv[0] included) as its arguments
// exactly as given, standard input and output on /dev/null, standard error
// on /dev/null too unless it is a terminal (so that a pipe reading our
// messages ends when we do), and none of our other descriptors but
// `inherit_fd` (when not -1). Its environment is ours with each of the
// var_count variables set to its value in place of any inherited one.
// Nobody needs to wait for it: it is reaped by whoever adopts orphans (init,
// or a subreaper), or by the watch below. A failure to execute it is
// returned as the call's error code.
//
// With `watch` (may be NULL), the program is watched while it starts: a
// helper process stays until fb_plat_start_release, and watch->fd becomes
// readable when the program ends before that.
struct FbPlatStart {
    int fd = -1;  // readable once the program has ended (or the watch failed)
    int pid = -1; // the helper's
};
uint32_t fb_plat_start_session(const char *const *argv, const FbPlatVariable *vars,
                               size_t var_count, int inherit_fd, FbPlatStart *watch);

// How a watched program ended.
struct FbPlatEnded {
    int signal; // the signal that ended it, or 0
    int status; // its exit status, when no signal did
};

// 1 when the watched program has ended, with how in *ended; 0 while it
// runs; -1 when the watch ended without a word (its helper was killed).
// Never blocks.
int fb_plat_start_ended(const FbPlatStart *watch, FbPlatEnded *ended);

// Ends the watch: its helper goes and the program runs on unwatched.
void fb_plat_start_release(FbPlatStart *watch);

// ---- the message socket ------------------------------------------------------

// A pair of connected message sockets (each send one message, in order),
// both ends close-on-exec and above standard input, output and error.
uint32_t fb_plat_channel_open(int *ours, int *theirs);

// Takes a descriptor handed on by the program that started us as our end
// of a channel: true when it is a message socket, which is then made
// close-on-exec.
bool fb_plat_channel_adopt(int fd);

// Sends one message without blocking and without SIGPIPE. EAGAIN when
// the other end's buffer is full, EPIPE once it has closed.
uint32_t fb_plat_channel_send(int fd, const void *data, size_t size);

// Receives one message, waiting up to timeout_ms (0: not at all). Returns
// its size (cut to `size`), 0 when the other end has closed, -1 when none
// came, kFbPlatInterrupted when a signal was handled while it waited.
inline constexpr long kFbPlatInterrupted = -2;
long fb_plat_channel_receive(int fd, void *data, size_t size, uint32_t timeout_ms);

// The next message without taking it and without waiting: its size (cut
// to `size`), 0 when the other end has closed, -1 when none waits.
long fb_plat_channel_peek(int fd, void *data, size_t size);

// Whether the other end of a channel has closed, without reading from it
// and without waiting (messages it sent before may still wait).
bool fb_plat_channel_closed(int fd);

// Closes a descriptor of ours; -1 is none.
void fb_plat_close(int fd);

// Waits until one of the `count` descriptors is readable or closed at its
// other end, a signal is handled, or timeout_ns has passed (negative: no
// limit). The count of those readable: 0 when the time ran out or a signal
// came, -1 when the wait failed. Unlike the calls above it is not retried
// on EINTR: the caller looks at what the signal's handler left.
int fb_plat_wait_readable(const int *fds, size_t count, int64_t timeout_ns);

// ---- files written whole -----------------------------------------------------

// Writing a file whole, so that no reader ever sees part of it, and only
// ever over a regular file: the file replaced is `path`'s, or the regular
// file a symbolic link there names (the link stays a link). A new file is
// made beside it (in the same folder, so that the rename is atomic) under a
// name no other file has, short enough for the folder however long the
// file's own name is, with the owner and mode of the file it replaces, or
// the permissions a new file of the user gets; its descriptor
// (close-on-exec) goes to *fd and its name to `temp`. Then
// fb_plat_file_write, and fb_plat_file_commit or fb_plat_file_discard.
// At once, with nothing made: EISDIR when `path` names a folder (itself or
// through a link), EINVAL when it names a FIFO, a socket or a device,
// ELOOP when it is a link that names no regular file (or nothing), and
// EPERM when the file's owner cannot be kept.
uint32_t fb_plat_file_begin(const char *path, int *fd, char *temp, size_t temp_size);

// The file fb_plat_file_begin would replace for `path` (`path` itself, or
// where its link leads), refused as it refuses it (EISDIR, EINVAL, ELOOP).
uint32_t fb_plat_file_target(const char *path, char *target, size_t target_size);

// Writes all `size` bytes, through interruptions and short writes.
uint32_t fb_plat_file_write(int fd, const void *data, size_t size);

// Takes `size` bytes of the disk for the file begun, so that writing that
// much into it later needs no room the disk may no longer have. ENOSPC
// when the disk has not got them.
uint32_t fb_plat_file_reserve(int fd, uint64_t size);

// Ends the file where the last write ended (room reserved beyond it goes),
// closes it and renames it to `path`'s file, found again as
// fb_plat_file_begin finds it (whose owner and mode it takes), replacing
// what was there;
// `durable` puts it on the disk first, so that a crash of the machine
// cannot leave the name on an empty file. On failure the temporary file is
// removed.
uint32_t fb_plat_file_commit(int fd, const char *temp, const char *path, bool durable);

// Closes and removes a file that fb_plat_file_begin made.
void fb_plat_file_discard(int fd, const char *temp);

// ---- the clock ---------------------------------------------------------------

// The monotonic clock, in nanoseconds from an arbitrary start.
uint64_t fb_plat_monotonic_ns(void);

// Sleeps for `ns` nanoseconds, through interruptions.
void fb_plat_sleep_ns(uint64_t ns);

// Sleeps until the monotonic clock reads `ns` (at once if it is past).
// A signal whose handler runs ends the sleep early: EINTR, else 0.
uint32_t fb_plat_sleep_until_ns(uint64_t ns);

#endif
