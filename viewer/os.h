// SPDX-License-Identifier: MIT
// os.h - the viewer's only door to the operating system: the client's
// segment and process, folders and files, the clock, standard error.
// Every function retries on EINTR, sets close-on-exec on what it opens, and
// reports failure as an errno value (0 for success) unless it says otherwise.
#ifndef VIEWER_OS_H
#define VIEWER_OS_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// ---- the client ----------------------------------------------------------

// The size of segment `id` and the process that created it.
int os_segment_info(int id, size_t *size, uint32_t *creator);
// Maps the segment; nullptr (errno set) on failure.
void *os_attach_segment(int id);
void os_detach_segment(void *address);

// A handle that becomes readable when process `pid` ends; -1 when the
// system has none (os_process_ended then asks by the process id).
int os_watch_process(uint32_t pid);
bool os_process_ended(int watch, uint32_t pid);
void os_close(int fd);

// ---- the client's input socket --------------------------------------------

// Whether fd is a message socket (SOCK_SEQPACKET); it is then made
// close-on-exec.
bool os_take_message_socket(int fd);
// One message, never blocking and never raising SIGPIPE: 0, or the errno
// value (EAGAIN when the other end's buffer is full).
int os_send_message(int fd, const void *data, size_t size);
// One message if one waits, never blocking: its size, 0 once the other end
// has closed, -1 when none waits.
long os_receive_message(int fd, void *data, size_t size);

// ---- folders and files ---------------------------------------------------

// Makes the folder and any missing parents; an existing folder is fine.
int os_make_folders(const std::string &path);
// Takes an exclusive lock on a file `name` in folder, made if missing, and
// holds it until the process ends (so a viewer that dies lets go). EAGAIN
// when another process holds it.
int os_lock_in_folder(const std::string &folder, const char *name);
// The names in folder, without "." and "..".
int os_folder_names(const std::string &folder, std::vector<std::string> *names);
int os_remove_file(const std::string &path);
bool os_exists(const std::string &path);
bool os_is_folder(const std::string &path);
// Makes a new file at path for writing, replacing what is there but never
// following a symbolic link that another user may have planted there; NULL,
// with errno, when it cannot.
std::FILE *os_create_file(const std::string &path);
// The longest file name the folder's file system takes; 255 if it will not
// say.
size_t os_name_max(const std::string &folder);

// ---- the process, the clock ----------------------------------------------

uint32_t os_process_id();
// The local time of day through strftime's format.
std::string os_local_time(const char *format);
void os_sleep_ns(long ns);
// The monotonic clock, in nanoseconds.
uint64_t os_monotonic_ns();

// ---- standard error ------------------------------------------------------

// Sends standard error to /dev/null until os_unmute_stderr(the result):
// for libraries that print to it on their own. -1 when it cannot.
int os_mute_stderr();
void os_unmute_stderr(int saved);

#endif
