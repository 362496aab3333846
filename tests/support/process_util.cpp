// SPDX-License-Identifier: MIT
// process_util.cpp - helpers for tests that run real programs.
#include "process_util.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

// Runs real programs and collects what they print. A Child starts a Launch with pipes on its
// standard input and output; reading moves bytes from the pipe into output_, and read_line alone
// takes them out again. status_ stays negative until the child has been reaped, then keeps the raw
// wait status, so later calls need not wait again. in_poll and segments_created_by look at a
// process through /proc instead.
extern char **environ;

namespace testutil
{

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "fbtest-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

namespace
{

// Removal comes before setting, so a name in both unset and env ends up with the value from env.
std::vector<std::string> child_environment(const Launch &launch)
{
    std::map<std::string, std::string> vars;
    for (char **e = environ; *e; ++e) {
        std::string entry = *e;
        size_t eq = entry.find('=');
        if (eq != std::string::npos)
            vars[entry.substr(0, eq)] = entry.substr(eq + 1);
    }
    for (const auto &name : launch.unset)
        vars.erase(name);
    for (const auto &[name, value] : launch.env)
        vars[name] = value;
    std::vector<std::string> out;
    for (const auto &[name, value] : vars)
        out.push_back(name + "=" + value);
    return out;
}

// The pointers lead into the strings themselves, so these must outlive the result and stay
// unchanged. The closing null is how execve finds the end.
std::vector<char *> pointers(std::vector<std::string> &strings)
{
    std::vector<char *> out;
    for (auto &s : strings)
        out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

} // namespace

Child::Child(const Launch &launch)
{
    int in[2], out[2];
    // Close-on-exec keeps the pipe ends out of the new program. If it inherited in[1], its own
    // input would never end; the copies dup2 makes on 0 and 1 do not carry the flag.
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        throw std::runtime_error("pipe failed");
    // Built before the fork, so that the child need not allocate memory between fork and execve.
    std::vector<std::string> args = launch.argv;
    std::vector<std::string> env = child_environment(launch);
    std::vector<char *> argv = pointers(args);
    std::vector<char *> envp = pointers(env);
    std::string cwd = launch.cwd.string();
    bool merge = launch.merge_stderr;
    int err_fd = launch.stderr_fd;
    pid_ = fork();
    if (pid_ < 0)
        throw std::runtime_error("fork failed");
    if (pid_ == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        if (merge)
            dup2(out[1], 2);
        else if (err_fd >= 0)
            dup2(err_fd, 2);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0)
            _exit(126);
        execve(argv[0], argv.data(), envp.data());
        // _exit skips the exit handlers and buffered output copied from the parent. A failed
        // execve shows as exit code 127, a failed chdir as 126.
        _exit(127);
    }
    close(in[0]);
    // While the parent held this write end, reading the output could never reach its end.
    close(out[1]);
    in_ = in[1];
    out_ = out[0];
}

Child::~Child()
{
    // The kill must come first, since wait() reads until the output ends and could block on a
    // child still running.
    if (status_ < 0 && pid_ > 0) {
        kill(pid_, SIGKILL);
        wait();
    }
    if (in_ >= 0)
        close(in_);
    if (out_ >= 0)
        close(out_);
}

void Child::write_input(const std::string &text)
{
    if (in_ >= 0 && ::write(in_, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("write to child failed");
}

void Child::close_input()
{
    if (in_ >= 0)
        close(in_);
    in_ = -1;
}

std::string Child::read_line(std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Buffered text is searched before the pipe is read: "a\nb" gives "a" now and leaves "b"
        // for later calls.
        size_t nl = output_.find('\n');
        if (nl != std::string::npos) {
            std::string line = output_.substr(0, nl);
            output_.erase(0, nl + 1);
            return line;
        }
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        struct pollfd p = {out_, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return "";
        char buf[256];
        ssize_t n = read(out_, buf, sizeof buf);
        if (n <= 0)
            return "";
        output_.append(buf, static_cast<size_t>(n));
    }
}

bool Child::output_ends(std::chrono::milliseconds limit)
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        struct pollfd p = {out_, POLLIN, 0};
        if (left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return false;
        char buf[256];
        ssize_t n = read(out_, buf, sizeof buf);
        // A read of 0 bytes means that no process holds the write end any more.
        if (n == 0)
            return true;
        if (n > 0)
            output_.append(buf, static_cast<size_t>(n));
    }
}

void Child::drain()
{
    char buf[4096];
    ssize_t n;
    while ((n = read(out_, buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0)
            output_.append(buf, static_cast<size_t>(n));
}

int Child::wait()
{
    if (status_ >= 0)
        return status_;
    // Closing the input lets a child that reads to its end finish, and draining before waitpid
    // keeps it from blocking on a full pipe.
    close_input();
    drain();
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    status_ = status;
    return status_;
}

bool Child::ended()
{
    if (status_ >= 0)
        return true;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs, which differs from pid_.
    if (waitpid(pid_, &status, WNOHANG) != pid_)
        return false;
    status_ = status;
    drain();
    return true;
}

std::string Child::output()
{
    wait();
    return output_;
}

int run(const Launch &launch, std::string *output)
{
    Child child(launch);
    int status = child.wait();
    // output() calls wait() again, which returns at once because the status is already kept.
    if (output)
        *output = child.output();
    return status;
}

std::string read_file(const std::filesystem::path &path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool in_poll(pid_t pid)
{
    // wchan holds the name of the kernel function the process sleeps in, so part of the name is
    // enough.
    return read_file("/proc/" + std::to_string(pid) + "/wchan").find("poll") != std::string::npos;
}

int segments_created_by(pid_t pid)
{
    std::ifstream in("/proc/sysvipc/shm");
    std::string line;
    std::getline(in, line); // the heading
    int count = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        long key, shmid, perms, size, cpid;
        // Only the first five columns are parsed, the fifth being the creator's pid; a line that
        // does not parse is not counted.
        if (fields >> key >> shmid >> perms >> size >> cpid && cpid == pid)
            ++count;
    }
    return count;
}

} // namespace testutil
