// SPDX-License-Identifier: MIT
// process_util.h - running real programs from tests: temporary folders,
// child processes with their own environment, and waiting on files.
#ifndef TESTS_PROCESS_UTIL_H
#define TESTS_PROCESS_UTIL_H

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testutil
{

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir
{
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::filesystem::path &path() const
    {
        return path_;
    }

  private:
    std::filesystem::path path_;
};

struct Launch {
    std::vector<std::string> argv;
    std::filesystem::path cwd;              // empty: ours
    std::map<std::string, std::string> env; // set on top of ours
    std::vector<std::string> unset;         // removed from ours
    bool merge_stderr = false;              // standard error into the output too
    int stderr_fd = -1;                     // else standard error onto this one of ours
};

// A running child whose standard input and output are pipes of ours.
class Child
{
  public:
    explicit Child(const Launch &launch);
    ~Child();
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    pid_t pid() const
    {
        return pid_;
    }
    void write_input(const std::string &text);
    void close_input();
    // The next line of output, without its newline; "" at end of output or
    // when none comes within the limit.
    std::string read_line(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Whether the output reaches its end (every writer has closed it)
    // within the limit; what comes before is kept for output().
    bool output_ends(std::chrono::milliseconds limit = std::chrono::seconds(10));
    // Waits for the child to end; the raw wait status.
    int wait();
    // Whether the child has ended, without waiting; wait() then returns at
    // once.
    bool ended();
    // Everything the child wrote to standard output (after wait()).
    std::string output();

  private:
    void drain(); // reads the output to its end
    pid_t pid_ = -1;
    int in_ = -1;
    int out_ = -1;
    int status_ = -1;
    std::string output_;
};

// Runs to the end with no input; returns the wait status and the output.
int run(const Launch &launch, std::string *output = nullptr);

std::string read_file(const std::filesystem::path &path);

// Polls until pred() holds or the time runs out; returns pred()'s last value.
template <typename Pred>
bool eventually(Pred pred, std::chrono::milliseconds limit = std::chrono::seconds(15))
{
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return pred();
        struct timespec ts = {0, 5000000};
        nanosleep(&ts, nullptr);
    }
    return true;
}

// Whether the process `pid` is blocked in poll or ppoll now, by its
// /proc/PID/wchan: for a signal sent once the other side is in its wait.
bool in_poll(pid_t pid);

// Shared-memory segments created by the process `pid`, from /proc/sysvipc.
int segments_created_by(pid_t pid);

} // namespace testutil

#endif
