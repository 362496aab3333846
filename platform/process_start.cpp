// SPDX-License-Identifier: MIT
// process_start.cpp - starting a program in a session of its own, detached
// from ours, with one descriptor of ours handed on.
#include "descriptors.h"
#include "platform.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <initializer_list>

extern char **environ;

namespace
{

[[noreturn]] void report_and_exit(int pipe_fd, int err)
{
    ssize_t ignored = write(pipe_fd, &err, sizeof err);
    (void)ignored;
    _exit(127);
}

// Runs in the child after fork: only async-signal-safe calls from here on.
// Closes every descriptor from `from` on but the two given (which may be
// the same).
void close_all_but(int from, int a, int b)
{
    int lo = a < b ? a : b, hi = a < b ? b : a;
    int ranges[3][2] = {{from, lo - 1}, {lo + 1, hi - 1}, {hi + 1, INT_MAX}};
    for (auto &r : ranges) {
        if (r[0] > r[1])
            continue;
        if (close_range(static_cast<unsigned>(r[0]), static_cast<unsigned>(r[1]), 0) == 0)
            continue;
        long max = sysconf(_SC_OPEN_MAX);
        for (long fd = r[0]; fd <= r[1] && fd < max; ++fd)
            close(static_cast<int>(fd));
    }
}

// How often the watch looks at the program between the caller's words.
constexpr int kWatchGapMs = 5;

// The helper of a watched start: reaps the program if it ends and says how
// on watch_fd, or goes as soon as the caller closes its end.
[[noreturn]] void watch_program(pid_t program, int watch_fd)
{
    // Only the watch stays open here: the program's end of the input
    // socket, above all, must close when the program does.
    close_all_but(3, watch_fd, watch_fd);
    struct pollfd caller = {watch_fd, POLLIN, 0};
    for (;;) {
        int status = 0;
        pid_t r = waitpid(program, &status, WNOHANG);
        if (r == program) {
            int report[2] = {WIFSIGNALED(status) ? WTERMSIG(status) : 0,
                             WIFEXITED(status) ? WEXITSTATUS(status) : 0};
            ssize_t ignored = write(watch_fd, report, sizeof report);
            (void)ignored;
            _exit(0);
        }
        if (r < 0 && errno != EINTR)
            _exit(0);
        if (poll(&caller, 1, kWatchGapMs) > 0)
            _exit(0); // the caller let go
    }
}

[[noreturn]] void exec_detached(char *const argv[], char *const envp[], int devnull,
                                bool keep_stderr, int inherit_fd, int pipe_fd, int watch_fd)
{
    if (setsid() < 0)
        report_and_exit(pipe_fd, errno);
    pid_t grandchild = fork();
    if (grandchild < 0)
        report_and_exit(pipe_fd, errno);
    if (grandchild > 0) {
        if (watch_fd >= 0)
            watch_program(grandchild, watch_fd);
        _exit(0); // the parent reaps us; init adopts the program
    }
    // A caller that waits for our output to end, as $(program) or
    // `program 2>&1 | tee log` do, must not wait for the program's window
    // to close: standard error stays only when it is a terminal.
    if (dup2(devnull, STDIN_FILENO) < 0 || dup2(devnull, STDOUT_FILENO) < 0 ||
        (!keep_stderr && dup2(devnull, STDERR_FILENO) < 0))
        report_and_exit(pipe_fd, errno);
    // Everything but standard input, output, error, the descriptor handed
    // on (no longer closed on exec) and the report pipe (which is).
    close_all_but(3, pipe_fd, inherit_fd >= 0 ? inherit_fd : pipe_fd);
    if (inherit_fd >= 0 && fcntl(inherit_fd, F_SETFD, 0) < 0)
        report_and_exit(pipe_fd, errno);
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        sigaction(sig, &dfl, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(argv[0], argv, envp);
    report_and_exit(pipe_fd, errno);
}

// Whether entry, "NAME=VALUE", sets one of vars.
bool is_replaced(const char *entry, const FbPlatVariable *vars, size_t var_count)
{
    for (size_t i = 0; i < var_count; ++i) {
        size_t len = strlen(vars[i].name);
        if (strncmp(entry, vars[i].name, len) == 0 && entry[len] == '=')
            return true;
    }
    return false;
}

// The inherited environment with vars in place of any earlier values of
// theirs (those with a null value left out), in one allocation: the
// pointers, then the new entries' text. nullptr when out of memory.
char **start_environment(const FbPlatVariable *vars, size_t var_count)
{
    size_t count = 0;
    while (environ && environ[count])
        ++count;
    size_t text = 0;
    for (size_t i = 0; i < var_count; ++i)
        if (vars[i].value)
            text += strlen(vars[i].name) + 1 + strlen(vars[i].value) + 1;
    size_t pointers = (count + var_count + 1) * sizeof(char *);
    char **envp = static_cast<char **>(malloc(pointers + text));
    if (!envp)
        return nullptr;
    size_t n = 0;
    for (size_t i = 0; i < count; ++i)
        if (!is_replaced(environ[i], vars, var_count))
            envp[n++] = environ[i];
    char *next = reinterpret_cast<char *>(envp) + pointers;
    for (size_t i = 0; i < var_count; ++i) {
        if (!vars[i].value)
            continue;
        envp[n++] = next;
        size_t name = strlen(vars[i].name), value = strlen(vars[i].value);
        memcpy(next, vars[i].name, name);
        next[name] = '=';
        memcpy(next + name + 1, vars[i].value, value + 1);
        next += name + 1 + value + 1;
    }
    envp[n] = nullptr;
    return envp;
}

void reap(pid_t child)
{
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// The pipe reaches end of file when the program's exec succeeds; before
// that, any failure on the way is written into it.
uint32_t exec_result(int pipe_fd)
{
    int err = 0;
    ssize_t n;
    do
        n = read(pipe_fd, &err, sizeof err);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof err) ? static_cast<uint32_t>(err) : 0;
}

} // namespace

uint32_t fb_plat_start_session(const char *const *argv, const FbPlatVariable *vars,
                               size_t var_count, int inherit_fd, FbPlatStart *watch)
{
    char **envp = start_environment(vars, var_count);
    if (!envp)
        return ENOMEM;
    uint32_t err = 0;
    int pipe_fds[2] = {-1, -1};
    int watch_fds[2] = {-1, -1};
    int devnull = -1;
    if (pipe2(pipe_fds, O_CLOEXEC) < 0 || (pipe_fds[0] = fb::fd_above_standard(pipe_fds[0])) < 0 ||
        (pipe_fds[1] = fb::fd_above_standard(pipe_fds[1])) < 0 ||
        (devnull = fb::fd_above_standard(open("/dev/null", O_RDWR | O_CLOEXEC))) < 0 ||
        (watch && (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, watch_fds) < 0 ||
                   (watch_fds[0] = fb::fd_above_standard(watch_fds[0])) < 0 ||
                   (watch_fds[1] = fb::fd_above_standard(watch_fds[1])) < 0))) {
        err = static_cast<uint32_t>(errno);
    } else {
        bool keep_stderr = isatty(STDERR_FILENO);
        pid_t child = fork();
        if (child < 0) {
            err = static_cast<uint32_t>(errno);
        } else if (child == 0) {
            close(pipe_fds[0]);
            if (watch_fds[0] >= 0)
                close(watch_fds[0]);
            // execve takes no const: it changes neither the vector nor the text.
            exec_detached(const_cast<char *const *>(argv), envp, devnull, keep_stderr, inherit_fd,
                          pipe_fds[1], watch_fds[1]);
        } else {
            close(pipe_fds[1]);
            pipe_fds[1] = -1;
            if (watch) {
                close(watch_fds[1]);
                watch_fds[1] = -1;
                err = exec_result(pipe_fds[0]);
                *watch = FbPlatStart{watch_fds[0], child};
                watch_fds[0] = -1;
                if (err)
                    fb_plat_start_release(watch);
            } else {
                reap(child);
                err = exec_result(pipe_fds[0]);
            }
        }
    }
    for (int fd : {pipe_fds[0], pipe_fds[1], watch_fds[0], watch_fds[1], devnull})
        if (fd >= 0)
            close(fd);
    free(envp);
    return err;
}

int fb_plat_start_ended(const FbPlatStart *watch, FbPlatEnded *ended)
{
    if (watch->fd < 0)
        return -1;
    int report[2];
    ssize_t n;
    do
        n = recv(watch->fd, report, sizeof report, MSG_DONTWAIT | MSG_PEEK);
    while (n < 0 && errno == EINTR);
    if (n < 0)
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    if (n != static_cast<ssize_t>(sizeof report))
        return n == 0 ? -1 : 0; // the rest of the report is on its way
    *ended = FbPlatEnded{report[0], report[1]};
    return 1;
}

void fb_plat_start_release(FbPlatStart *watch)
{
    if (watch->fd >= 0)
        close(watch->fd); // the helper sees it and goes
    if (watch->pid > 0)
        reap(watch->pid);
    *watch = FbPlatStart{};
}
