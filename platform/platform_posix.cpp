// SPDX-License-Identifier: MIT
// platform_posix.cpp - the platform layer on Linux and other POSIX systems.
#include "platform.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <climits>
#include <initializer_list>

extern char **environ;

// ---- shared block --------------------------------------------------------

uint32_t fb_plat_shared_alloc(uint32_t size, void **address, uint32_t *name)
{
    int id = shmget(IPC_PRIVATE, size, IPC_CREAT | IPC_EXCL | 0600);
    if (id < 0)
        return static_cast<uint32_t>(errno);
    void *p = shmat(id, nullptr, 0);
    if (p == reinterpret_cast<void *>(-1)) {
        int err = errno;
        shmctl(id, IPC_RMID, nullptr);
        return static_cast<uint32_t>(err);
    }
    // Marked for removal at once: the kernel frees the segment when the
    // last process detaches, so nothing outlives a killed client. Linux
    // still lets the viewer attach it by its id.
    if (shmctl(id, IPC_RMID, nullptr) < 0) {
        int err = errno;
        shmdt(p);
        return static_cast<uint32_t>(err);
    }
    *address = p;
    *name = static_cast<uint32_t>(id);
    return 0;
}

void fb_plat_shared_free(void *address)
{
    shmdt(address);
}

// ---- process information -------------------------------------------------

uint32_t fb_plat_process_info(uint32_t *pid, char *program, size_t program_size)
{
    int fd;
    do
        fd = open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return static_cast<uint32_t>(errno);
    // Only the first string matters, so one read of the buffer's size is
    // enough; a longer name is cut.
    ssize_t n;
    do
        n = read(fd, program, program_size - 1);
    while (n < 0 && errno == EINTR);
    int err = errno;
    close(fd);
    if (n < 0)
        return static_cast<uint32_t>(err);
    program[n] = '\0';
    *pid = static_cast<uint32_t>(getpid());
    return 0;
}

// ---- exit list -----------------------------------------------------------

namespace
{

const int kFatalSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                             SIGSEGV, SIGBUS,  SIGFPE, SIGILL};
constexpr int kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

volatile FbPlatExitRoutine g_routine;
pid_t g_routine_owner; // the process that registered g_routine
bool g_atexit_registered;
bool g_signal_taken[kSignalCount];
void (*g_fork_routine)(void);
bool g_atfork_registered;

// Clears the routine before calling it, so that it runs once even if a
// signal arrives while it runs. A process that shares our memory without
// having gone through the fork handler below (a raw clone) is no owner.
void run_exit_routine(uint32_t code)
{
    FbPlatExitRoutine routine = g_routine;
    if (!routine || getpid() != g_routine_owner)
        return;
    g_routine = nullptr;
    routine(code);
}

void on_exit_call()
{
    run_exit_routine(0);
}

void on_fatal_signal(int sig)
{
    run_exit_routine(static_cast<uint32_t>(sig));
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigaction(sig, &dfl, nullptr);
    // The signal is blocked while its handler runs; it is delivered with
    // its default action as soon as we return (a fault simply recurs).
    raise(sig);
}

// In a forked child: the exit routine stays with the parent.
void on_fork_child()
{
    g_routine = nullptr;
    if (g_fork_routine)
        g_fork_routine();
}

uint32_t watch_forks()
{
    if (g_atfork_registered)
        return 0;
    if (int err = pthread_atfork(nullptr, nullptr, on_fork_child))
        return static_cast<uint32_t>(err);
    g_atfork_registered = true;
    return 0;
}

bool is_ours(const struct sigaction &act)
{
    return !(act.sa_flags & SA_SIGINFO) && act.sa_handler == on_fatal_signal;
}

} // namespace

uint32_t fb_plat_exit_add(FbPlatExitRoutine routine)
{
    if (uint32_t err = watch_forks())
        return err;
    if (!g_atexit_registered) {
        if (atexit(on_exit_call) != 0)
            return ENOMEM;
        g_atexit_registered = true;
    }
    struct sigaction ours = {};
    ours.sa_handler = on_fatal_signal;
    sigemptyset(&ours.sa_mask);
    for (int sig : kFatalSignals)
        sigaddset(&ours.sa_mask, sig); // one routine run at a time
    for (int i = 0; i < kSignalCount; ++i) {
        if (g_signal_taken[i])
            continue;
        struct sigaction current;
        if (sigaction(kFatalSignals[i], nullptr, &current) < 0)
            return static_cast<uint32_t>(errno);
        bool is_default = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
        if (!is_default)
            continue; // the program chose its own action: leave it alone
        if (sigaction(kFatalSignals[i], &ours, nullptr) < 0)
            return static_cast<uint32_t>(errno);
        g_signal_taken[i] = true;
    }
    g_routine_owner = getpid();
    g_routine = routine;
    return 0;
}

uint32_t fb_plat_fork_add(void (*routine)(void))
{
    if (uint32_t err = watch_forks())
        return err;
    g_fork_routine = routine;
    return 0;
}

uint32_t fb_plat_exit_remove(void)
{
    if (!g_routine)
        return ENOENT;
    g_routine = nullptr;
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    for (int i = 0; i < kSignalCount; ++i) {
        if (!g_signal_taken[i])
            continue;
        struct sigaction current;
        if (sigaction(kFatalSignals[i], nullptr, &current) == 0 && is_ours(current))
            sigaction(kFatalSignals[i], &dfl, nullptr);
        g_signal_taken[i] = false;
    }
    return 0;
}

// ---- path search ---------------------------------------------------------

namespace
{

bool trusted_owner(uid_t owner)
{
    return owner == geteuid() || owner == 0;
}

// A file another user cannot have planted or changed: a regular executable
// of ours or root's that others cannot write, and, if the name is a
// symbolic link, a link of ours or root's.
bool is_trusted_executable(const char *path)
{
    struct stat link, st;
    if (lstat(path, &link) != 0 || (S_ISLNK(link.st_mode) && !trusted_owner(link.st_uid)))
        return false;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && trusted_owner(st.st_uid) &&
           !(st.st_mode & S_IWOTH) && access(path, X_OK) == 0;
}

// Joins dir[0..dir_len) and file into found; false when it does not fit, is
// relative with no current directory (cwd null), or is no trusted
// executable.
bool try_candidate(const char *cwd, const char *dir, size_t dir_len, const char *file, char *found,
                   size_t found_size)
{
    int n;
    if (dir_len > 0 && dir[0] == '/')
        n = snprintf(found, found_size, "%.*s/%s", static_cast<int>(dir_len), dir, file);
    else if (!cwd)
        return false;
    else if (dir_len == 0) // an empty PATH entry means the current directory
        n = snprintf(found, found_size, "%s/%s", cwd, file);
    else
        n = snprintf(found, found_size, "%s/%.*s/%s", cwd, static_cast<int>(dir_len), dir, file);
    return n > 0 && static_cast<size_t>(n) < found_size && is_trusted_executable(found);
}

} // namespace

uint32_t fb_plat_search_path(const char *file, char *found, size_t found_size)
{
    char cwd_buffer[PATH_MAX];
    const char *cwd = getcwd(cwd_buffer, sizeof cwd_buffer); // null once removed
    if (try_candidate(cwd, "", 0, file, found, found_size))
        return 0;
    const char *path = getenv("PATH");
    while (path && *path) {
        const char *end = strchr(path, ':');
        size_t len = end ? static_cast<size_t>(end - path) : strlen(path);
        if (try_candidate(cwd, path, len, file, found, found_size))
            return 0;
        path = end ? end + 1 : nullptr;
    }
    if (found_size > 0)
        found[0] = '\0';
    return ENOENT;
}

// ---- session start -------------------------------------------------------

namespace
{

constexpr size_t kMaxArguments = 4096;
const char kStartVariable[] = "FB_VIEWER_START=";
const char kInputVariable[] = "FB_VIEWER_INPUT_FD=";

// Moves fd above standard input, output and error, close-on-exec.
int above_standard(int fd)
{
    if (fd < 0 || fd > 2)
        return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    close(fd);
    return moved;
}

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

[[noreturn]] void exec_detached(const char *program, char *const argv[], char *const envp[],
                                int devnull, bool keep_stderr, int inherit_fd, int pipe_fd)
{
    if (setsid() < 0)
        report_and_exit(pipe_fd, errno);
    pid_t grandchild = fork();
    if (grandchild < 0)
        report_and_exit(pipe_fd, errno);
    if (grandchild > 0)
        _exit(0); // the parent reaps us; init adopts the viewer
    // A caller that waits for our output to end, as $(program) or
    // `program 2>&1 | tee log` do, must not wait for the viewer's window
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
    execve(program, argv, envp);
    report_and_exit(pipe_fd, errno);
}

bool starts_with(const char *s, const char *prefix, size_t prefix_len)
{
    return strncmp(s, prefix, prefix_len) == 0;
}

// envp: the inherited environment with our own variables in place of any
// earlier ones (an inherited descriptor number would name nothing of the
// viewer's). `input` holds the text of the input variable. Returns nullptr
// when out of memory.
char **start_environment(int foreground, int inherit_fd, char *input, size_t input_size)
{
    size_t count = 0;
    while (environ && environ[count])
        ++count;
    char **envp = static_cast<char **>(malloc((count + 3) * sizeof(char *)));
    if (!envp)
        return nullptr;
    size_t n = 0;
    for (size_t i = 0; i < count; ++i)
        if (!starts_with(environ[i], kStartVariable, sizeof kStartVariable - 1) &&
            !starts_with(environ[i], kInputVariable, sizeof kInputVariable - 1))
            envp[n++] = environ[i];
    envp[n++] = const_cast<char *>(foreground ? "FB_VIEWER_START=foreground"
                                              : "FB_VIEWER_START=background");
    if (inherit_fd >= 0) {
        snprintf(input, input_size, "%s%d", kInputVariable, inherit_fd);
        envp[n++] = input;
    }
    envp[n] = nullptr;
    return envp;
}

uint32_t wait_for_start(pid_t child, int pipe_fd)
{
    int status;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The pipe reaches end of file when the viewer's exec succeeds; before
    // that, any failure on the way is written into it.
    int err = 0;
    ssize_t n;
    do
        n = read(pipe_fd, &err, sizeof err);
    while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof err) ? static_cast<uint32_t>(err) : 0;
}

} // namespace

uint32_t fb_plat_start_session(const char *program, const char *arguments, int foreground,
                               int inherit_fd)
{
    char words[kMaxArguments];
    size_t len = strlen(arguments);
    if (len >= sizeof words)
        return E2BIG;
    memcpy(words, arguments, len + 1);
    char *argv[kMaxArguments / 2 + 2];
    size_t argc = 0;
    argv[argc++] = const_cast<char *>(program);
    for (char *save = nullptr, *w = strtok_r(words, " ", &save); w;
         w = strtok_r(nullptr, " ", &save))
        argv[argc++] = w;
    argv[argc] = nullptr;

    char input[sizeof kInputVariable + 16];
    char **envp = start_environment(foreground, inherit_fd, input, sizeof input);
    if (!envp)
        return ENOMEM;
    uint32_t err = 0;
    int pipe_fds[2] = {-1, -1};
    int devnull = -1;
    if (pipe2(pipe_fds, O_CLOEXEC) < 0 || (pipe_fds[0] = above_standard(pipe_fds[0])) < 0 ||
        (pipe_fds[1] = above_standard(pipe_fds[1])) < 0 ||
        (devnull = above_standard(open("/dev/null", O_RDWR | O_CLOEXEC))) < 0) {
        err = static_cast<uint32_t>(errno);
    } else {
        bool keep_stderr = isatty(STDERR_FILENO);
        pid_t child = fork();
        if (child < 0) {
            err = static_cast<uint32_t>(errno);
        } else if (child == 0) {
            close(pipe_fds[0]);
            exec_detached(program, argv, envp, devnull, keep_stderr, inherit_fd, pipe_fds[1]);
        } else {
            close(pipe_fds[1]);
            pipe_fds[1] = -1;
            err = wait_for_start(child, pipe_fds[0]);
        }
    }
    for (int fd : {pipe_fds[0], pipe_fds[1], devnull})
        if (fd >= 0)
            close(fd);
    free(envp);
    return err;
}

// ---- message channel -----------------------------------------------------

uint32_t fb_plat_channel_open(int *ours, int *theirs)
{
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds) < 0)
        return static_cast<uint32_t>(errno);
    // Above standard input, output and error, where the viewer's copy must
    // not land.
    if ((fds[0] = above_standard(fds[0])) < 0 || (fds[1] = above_standard(fds[1])) < 0) {
        int err = errno;
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
        return static_cast<uint32_t>(err);
    }
    *ours = fds[0];
    *theirs = fds[1];
    return 0;
}

uint32_t fb_plat_channel_send(int fd, const void *data, size_t size)
{
    ssize_t n;
    do
        n = send(fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n < 0 ? static_cast<uint32_t>(errno) : 0;
}

long fb_plat_channel_receive(int fd, void *data, size_t size, uint32_t timeout_ms)
{
    struct pollfd p = {fd, POLLIN, 0};
    uint64_t deadline = fb_plat_monotonic_ns() + uint64_t{timeout_ms} * 1000000u;
    for (;;) {
        ssize_t n = recv(fd, data, size, MSG_DONTWAIT);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno == ECONNRESET)
            return 0; // the other end is gone
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return -1;
        uint64_t now = fb_plat_monotonic_ns();
        if (now >= deadline)
            return -1;
        int left = static_cast<int>((deadline - now + 999999) / 1000000);
        if (poll(&p, 1, left) < 0 && errno != EINTR)
            return -1;
    }
}

void fb_plat_close(int fd)
{
    close(fd);
}

// ---- files written whole -------------------------------------------------

uint32_t fb_plat_file_begin(const char *path, int *fd, char *temp, size_t temp_size)
{
    const char *slash = strrchr(path, '/');
    int folder_len = slash ? static_cast<int>(slash - path + 1) : 0;
    const char *name = slash ? slash + 1 : path;
    int n = snprintf(temp, temp_size, "%.*s.%s.XXXXXX", folder_len, path, name);
    if (n < 0 || static_cast<size_t>(n) >= temp_size)
        return ENAMETOOLONG;
    int made = mkostemp(temp, O_CLOEXEC);
    if (made < 0)
        return static_cast<uint32_t>(errno);
    // mkostemp makes the file 0600; a saved file is as any other of the
    // user's.
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(made, 0666 & ~mask) < 0) {
        int err = errno;
        fb_plat_file_discard(made, temp);
        return static_cast<uint32_t>(err);
    }
    *fd = made;
    return 0;
}

uint32_t fb_plat_file_write(int fd, const void *data, size_t size)
{
    const char *p = static_cast<const char *>(data);
    while (size > 0) {
        ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return static_cast<uint32_t>(errno);
        p += n;
        size -= static_cast<size_t>(n);
    }
    return 0;
}

uint32_t fb_plat_file_commit(int fd, const char *temp, const char *path)
{
    int err = 0;
    if (fsync(fd) < 0)
        err = errno;
    if (close(fd) < 0 && err == 0 && errno != EINTR)
        err = errno;
    if (err == 0 && rename(temp, path) < 0)
        err = errno;
    if (err != 0)
        unlink(temp);
    return static_cast<uint32_t>(err);
}

void fb_plat_file_discard(int fd, const char *temp)
{
    close(fd);
    unlink(temp);
}

// ---- sleep ---------------------------------------------------------------

void fb_plat_sleep_ms(uint32_t ms)
{
    struct timespec left = {static_cast<time_t>(ms / 1000),
                            static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&left, &left) < 0 && errno == EINTR) {
    }
}

uint64_t fb_plat_monotonic_ns(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
}

void fb_plat_sleep_until_ns(uint64_t ns)
{
    struct timespec until = {static_cast<time_t>(ns / 1000000000u),
                             static_cast<long>(ns % 1000000000u)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
}
