// SPDX-License-Identifier: MIT
// The POSIX platform layer on its own: the path search over real folders,
// a failed start, and the shared segment's properties.
#include "platform.h"
#include "process_util.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/shm.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

using namespace testutil;
namespace fs = std::filesystem;

namespace
{

// Makes the parent folders as needed. The mode is set by chmod after the file is written, so the
// umask of whoever runs the tests cannot change it.
void make_file(const fs::path &path, bool executable)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "#!/bin/sh\n";
    chmod(path.c_str(), executable ? 0755 : 0644);
}

// Runs the search with the given current folder and PATH; restores both.
uint32_t search_in(const fs::path &cwd, const std::string &path_var, std::string *found)
{
    fs::path saved_cwd = fs::current_path();
    const char *saved = std::getenv("PATH");
    // Copied into a string because the setenv below may invalidate the pointer that getenv
    // returned.
    std::string saved_path = saved ? saved : "";
    fs::current_path(cwd);
    setenv("PATH", path_var.c_str(), 1);
    // Filled beforehand so that a failed search has to clear it: the cases without a match expect
    // an empty string, not this word.
    char buffer[260] = "untouched";
    uint32_t rc = fb_plat_search_path("Tevlar.Exe", buffer, sizeof buffer);
    // Folder and PATH belong to the whole process, so both are put back before the caller checks
    // anything.
    fs::current_path(saved_cwd);
    setenv("PATH", saved_path.c_str(), 1);
    *found = buffer;
    return rc;
}

// The current folder comes before PATH, and the entries of PATH are then tried in order. A file
// that is not executable, a folder of the right name and a name in the wrong case are passed over
// without ending the search.
TEST(PathSearch, CurrentFolderFirstThenPathInOrder)
{
    TempDir t;
    // Resolved first, since the temporary folder may be reached through a link and the found paths
    // are compared as text.
    const fs::path root = fs::canonical(t.path());
    make_file(root / "here/Tevlar.Exe", true);
    make_file(root / "plain/Tevlar.Exe", false);        // not executable
    fs::create_directories(root / "folder/Tevlar.Exe"); // not a file
    make_file(root / "first/Tevlar.Exe", true);
    make_file(root / "second/Tevlar.Exe", true);
    make_file(root / "wrongcase/tevlar.exe", true);
    fs::create_directories(root / "empty");

    const std::string skipped = (root / "plain").string() + ":" + (root / "folder").string() + ":" +
                                (root / "wrongcase").string();
    // A relative entry yields an absolute path: with root as the current folder, the entry second
    // gives root/second/Tevlar.Exe.
    struct Case {
        const char *name;
        fs::path cwd;
        std::string path;
        uint32_t rc;
        fs::path found;
    } cases[] = {
        {"current folder wins", root / "here", (root / "first").string(), 0,
         root / "here/Tevlar.Exe"},
        {"first match on PATH", root / "empty",
         skipped + ":" + (root / "first").string() + ":" + (root / "second").string(), 0,
         root / "first/Tevlar.Exe"},
        {"relative entry", root, "empty:second", 0, root / "second/Tevlar.Exe"},
        {"empty entry is the current folder", root / "here", "::", 0, root / "here/Tevlar.Exe"},
        {"none", root / "empty", skipped, ENOENT, ""},
        {"no PATH entries", root / "empty", "", ENOENT, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string found;
        EXPECT_EQ(search_in(c.cwd, c.path, &found), c.rc);
        EXPECT_EQ(found, c.found.string());
    }
}

// A candidate is refused if others can write to it, or if it or the link leading to it belongs to
// another user. The search then goes on to the good folder instead of failing.
TEST(PathSearch, CandidatesAnotherUserCouldHavePlantedArePassedOver)
{
    TempDir t;
    const fs::path root = fs::canonical(t.path());
    make_file(root / "good/Tevlar.Exe", true);
    make_file(root / "target/Tevlar.Exe", true);
    // Giving a file to another user needs root, so those cases are skipped for an ordinary user.
    const bool can_chown = geteuid() == 0;
    struct Case {
        const char *name;
        bool needs_chown;
        // Puts one unacceptable candidate into dir. The lambdas capture nothing, which lets them
        // convert to this plain function pointer.
        void (*plant)(const fs::path &dir, const fs::path &root);
    } cases[] = {
        {"writable by others", false,
         [](const fs::path &d, const fs::path &) {
             make_file(d / "Tevlar.Exe", true);
             chmod((d / "Tevlar.Exe").c_str(), 0777);
         }},
        {"another user's file", true,
         [](const fs::path &d, const fs::path &) {
             make_file(d / "Tevlar.Exe", true);
             EXPECT_EQ(chown((d / "Tevlar.Exe").c_str(), 65534, 65534), 0);
         }},
        {"another user's link to a good file", true,
         [](const fs::path &d, const fs::path &r) {
             fs::create_directories(d);
             // The link's target is a good file, so only the owner of the link can rule it out.
             // lchown changes the link itself, where chown would follow it.
             fs::create_symlink(r / "target/Tevlar.Exe", d / "Tevlar.Exe");
             EXPECT_EQ(lchown((d / "Tevlar.Exe").c_str(), 65534, 65534), 0);
         }},
        {"our link to a file writable by others", false,
         [](const fs::path &d, const fs::path &) {
             make_file(d / "open/Tevlar.Exe", true);
             // 0757 lets others write but not the group, and the link is our own, so the refusal
             // must come from the mode of the file behind it.
             chmod((d / "open/Tevlar.Exe").c_str(), 0757);
             fs::create_symlink(d / "open/Tevlar.Exe", d / "Tevlar.Exe");
         }},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needs_chown && !can_chown) {
            std::printf("skipped \"%s\": only root can give files to uid 65534\n", c.name);
            continue;
        }
        // A new folder for each case keeps an earlier candidate from affecting a later one.
        fs::path planted = root / ("planted" + std::to_string(++n));
        c.plant(planted, root);
        std::string found;
        // Each candidate is tried twice, as the current folder and as the first PATH entry, since
        // both ways must apply the same checks.
        EXPECT_EQ(search_in(planted, (root / "good").string(), &found), 0u)
            << "in the current folder";
        EXPECT_EQ(found, (root / "good/Tevlar.Exe").string());
        EXPECT_EQ(search_in(root, planted.string() + ":" + (root / "good").string(), &found), 0u)
            << "on PATH";
        EXPECT_EQ(found, (root / "good/Tevlar.Exe").string());
    }
    std::string found;
    // The control: reached directly, the target is accepted, so the refusal above was due to the
    // link.
    EXPECT_EQ(search_in(root, (root / "target").string(), &found), 0u)
        << "the link's target is good";
}

// Without a current folder, the relative entry bin and the empty entry cannot be resolved. They
// must be skipped and not end the search before the absolute entry is reached.
TEST(PathSearch, RemovedCurrentFolderStillSearchesAbsolutePathEntries)
{
    TempDir t;
    const fs::path root = fs::canonical(t.path());
    make_file(root / "bin/Tevlar.Exe", true);
    fs::create_directories(root / "gone");
    fs::path saved_cwd = fs::current_path();
    const char *saved = std::getenv("PATH");
    std::string saved_path = saved ? saved : "";
    // The process steps into the folder and then removes it, which leaves it with a current folder
    // that no longer has a path.
    ASSERT_EQ(chdir((root / "gone").c_str()), 0);
    ASSERT_EQ(rmdir((root / "gone").c_str()), 0);
    setenv("PATH", ("bin::" + (root / "bin").string()).c_str(), 1);
    char buffer[260] = "";
    uint32_t rc = fb_plat_search_path("Tevlar.Exe", buffer, sizeof buffer);
    // Restored before the expectations, so a failed check does not leave later tests in a removed
    // folder.
    fs::current_path(saved_cwd);
    setenv("PATH", saved_path.c_str(), 1);
    EXPECT_EQ(rc, 0u);
    EXPECT_EQ(std::string(buffer), (root / "bin/Tevlar.Exe").string());
}

// A path that does not fit is passed over, not cut short, since a cut path would name some other
// file.
TEST(PathSearch, PathTooLongForTheBufferIsSkipped)
{
    TempDir t;
    const fs::path root = fs::canonical(t.path());
    // Each part is short enough for a file name, but 200 + 60 characters and the file's own name
    // already exceed the 260 bytes of the buffer.
    fs::path deep = root / std::string(200, 'd') / std::string(60, 'e');
    make_file(deep / "Tevlar.Exe", true);
    make_file(root / "short/Tevlar.Exe", true);
    std::string found;
    EXPECT_EQ(search_in(root, deep.string() + ":" + (root / "short").string(), &found), 0u);
    EXPECT_EQ(found, (root / "short/Tevlar.Exe").string());
}

// Builds the argument array from the strings in args, which own the text and outlive the call.
uint32_t start(const std::vector<std::string> &args, const std::vector<FbPlatVariable> &vars)
{
    std::vector<const char *> argv;
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    // The call receives no count for the arguments, so the null pointer marks their end.
    argv.push_back(nullptr);
    return fb_plat_start_session(argv.data(), vars.data(), vars.size(), -1, nullptr);
}

// The program is executed in a new process, yet the reason it could not run must come back as the
// result of the call: ENOENT for a missing file, EACCES for one without execute permission.
TEST(SessionStart, FailureToExecuteIsTheCallsResult)
{
    TempDir t;
    make_file(t.path() / "plain", false);
    EXPECT_EQ(start({(t.path() / "missing").string(), "a"}, {}), uint32_t{ENOENT});
    EXPECT_EQ(start({(t.path() / "plain").string(), "a"}, {}), uint32_t{EACCES});
}

// Arguments keep their blanks, and an empty one still counts. A variable with a value replaces the
// inherited one, a null value removes it, and those not listed pass through.
TEST(SessionStart, ArgumentsArriveAsGivenAndTheVariablesReplaceInheritedOnes)
{
    TempDir t;
    fs::path out = t.path() / "out.txt";
    fs::path script = t.path() / "viewer.sh";
    // The script writes to a second name and then renames it, so once out.txt exists it is
    // complete. Streaming a path puts it in double quotes, which the shell then takes as its own.
    // The form with -unset prints that word only if the variable is absent, not if it is merely
    // empty.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" \"$FB_VIEWER_START\" "
                             "\"${FB_VIEWER_INPUT_FD-unset}\" \"$FB_KEPT\" > "
                          << out << ".tmp\nmv " << out << ".tmp " << out << "\n";
    chmod(script.c_str(), 0755);
    // The inherited values differ from the ones passed, so the output shows which of them reached
    // the script.
    setenv("FB_VIEWER_START", "inherited", 1);
    setenv("FB_VIEWER_INPUT_FD", "9", 1);
    setenv("FB_KEPT", "kept", 1);
    ASSERT_EQ(start({script.string(), "one  two", "", " three "},
                    {{"FB_VIEWER_START", "background"}, {"FB_VIEWER_INPUT_FD", nullptr}}),
              0u);
    unsetenv("FB_VIEWER_START");
    unsetenv("FB_VIEWER_INPUT_FD");
    unsetenv("FB_KEPT");
    // The start does not wait for the script to finish, so the output is polled for.
    ASSERT_TRUE(eventually([&] { return fs::exists(out); }));
    EXPECT_EQ(read_file(out), "3|one  two|| three |background|unset|kept|");
}

// The segment is marked for removal while in use, so the system deletes it when the last holder
// detaches, even if a process dies without cleaning up. Linux still lets others attach by its id
// until then.
TEST(SharedBlock, PrivateToTheUserAndGoneWhenTheLastHolderLetsGo)
{
    void *address = nullptr;
    uint32_t name = 0;
    ASSERT_EQ(fb_plat_shared_alloc(308252, &address, &name), 0u);
    // Writes the last byte, to show that the whole size is usable and, further down, that both
    // views share the same memory.
    static_cast<unsigned char *>(address)[308251] = 7;
    int id = static_cast<int>(name);
    struct shmid_ds ds;
    ASSERT_EQ(shmctl(id, IPC_STAT, &ds), 0);
    EXPECT_EQ(ds.shm_segsz, 308252u);
    EXPECT_EQ(ds.shm_perm.mode & 0777, 0600u);
    EXPECT_TRUE(ds.shm_perm.mode & SHM_DEST) << "marked for removal at once";
    EXPECT_EQ(ds.shm_cpid, getpid());

    size_t size = 0;
    uint32_t creator = 0;
    ASSERT_EQ(fb_plat_shared_info(name, &size, &creator), 0u); // as the viewer does
    EXPECT_EQ(size, 308252u);
    EXPECT_EQ(creator, static_cast<uint32_t>(getpid()));
    // A second attachment in this process stands in for the viewer and gets an address of its own.
    void *second = nullptr;
    ASSERT_EQ(fb_plat_shared_attach(name, &second), 0u);
    EXPECT_EQ(static_cast<unsigned char *>(second)[308251], 7);
    fb_plat_shared_free(address);
    // shmctl still succeeds, so freeing the first view only detached it.
    EXPECT_EQ(shmctl(id, IPC_STAT, &ds), 0) << "still held by the second view";
    fb_plat_shared_free(second);
    EXPECT_NE(shmctl(id, IPC_STAT, &ds), 0);
    EXPECT_EQ(fb_plat_shared_info(name, &size, &creator), uint32_t{EINVAL}) << "gone";
}

// Writes text to path by the whole-file rule.
uint32_t write_whole(const fs::path &path, const std::string &text)
{
    // Receives the path of the temporary file, which discard and commit need later along with the
    // descriptor.
    char temp[PATH_MAX];
    int fd = -1;
    if (uint32_t err = fb_plat_file_begin(path.c_str(), &fd, temp, sizeof temp))
        return err;
    // A failed write discards the temporary file, so the target is left as it was.
    if (uint32_t err = fb_plat_file_write(fd, text.data(), text.size())) {
        fb_plat_file_discard(fd, temp);
        return err;
    }
    return fb_plat_file_commit(fd, temp, path.c_str(), true);
}

// Writing through a link replaces the file it names and keeps the link. Names that cannot be
// written give an error and leave no temporary file behind.
TEST(WholeFile, ReplacesARegularFileAndALinksOneButNotTheLink)
{
    TempDir t;
    const fs::path dir = t.path();
    std::ofstream(dir / "theirs") << "keep";
    std::ofstream(dir / "old") << "old";
    fs::create_symlink(dir / "theirs", dir / "link");
    // A name as long as the file system takes still has room for the
    // temporary one.
    const std::string longest(static_cast<size_t>(pathconf(dir.c_str(), _PC_NAME_MAX)), 'n');
    for (const std::string &name :
         {std::string("link"), std::string("old"), std::string("new"), longest}) {
        // Shortened because the longest name would fill the trace.
        SCOPED_TRACE(name.substr(0, 8));
        ASSERT_EQ(write_whole(dir / name, "ours"), 0u);
        EXPECT_EQ(fs::is_symlink(dir / name), name == "link");
        EXPECT_EQ(read_file(dir / name), "ours");
    }
    EXPECT_EQ(read_file(dir / "theirs"), "ours") << "the file the link names is replaced";
    // One character over the limit must fail, which shows that the longest name above really was
    // at the edge.
    EXPECT_EQ(write_whole(dir / (longest + "x"), "ours"), uint32_t{ENAMETOOLONG});
    EXPECT_EQ(write_whole(dir, "ours"), uint32_t{EISDIR});
    // The trailing slash asks for a folder, so this is refused although nothing of that name
    // exists.
    EXPECT_EQ(write_whole(dir / "folder/", "ours"), uint32_t{EISDIR});
    size_t files = 0;
    for (const auto &e : fs::directory_iterator(dir)) {
        EXPECT_NE(e.path().filename().string()[0], '.') << "no temporary file left";
        ++files;
    }
    // The five are theirs, old, link, new and the longest name; the refused writes added none.
    EXPECT_EQ(files, 5u);
}

// Does nothing on purpose. A handler must be installed for the signal to interrupt a wait, as the
// default action of SIGUSR1 would end the process.
void on_signal(int)
{
}

// The result is 1 when a descriptor can be read, and 0 when the time runs out or a signal arrives.
// A limit of -1 waits without end.
TEST(Wait, EndsWhenADescriptorIsReadableTheTimeRunsOutOrASignalComes)
{
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    EXPECT_EQ(fb_plat_wait_readable(fds, 1, 1'000'000), 0) << "nothing to read: the time runs out";
    ASSERT_EQ(write(fds[1], "x", 1), 1);
    EXPECT_EQ(fb_plat_wait_readable(fds, 1, -1), 1);
    char c;
    // Empties the pipe, so that only a signal can end the next wait.
    ASSERT_EQ(read(fds[0], &c, 1), 1);
    // A handled signal ends a wait without a time limit: the caller then
    // looks at what the handler did.
    struct sigaction act = {}, saved;
    act.sa_handler = on_signal;
    sigaction(SIGUSR1, &act, &saved);
    // A signal that lands before the wait starts is taken by the handler and
    // lost to the wait, so the sender repeats it until the wait has ended.
    int ended[2];
    ASSERT_EQ(pipe(ended), 0);
    pthread_t waiter = pthread_self();
    // Signals the waiting thread about once a millisecond, until a byte in the ended pipe says
    // that the wait is over.
    std::thread sender([waiter, &ended] {
        pollfd done = {ended[0], POLLIN, 0};
        do
            pthread_kill(waiter, SIGUSR1);
        while (poll(&done, 1, 1) == 0);
    });
    EXPECT_EQ(fb_plat_wait_readable(fds, 1, -1), 0);
    ASSERT_EQ(write(ended[1], "x", 1), 1);
    // The sender must be finished before its pipe is closed and the old handler returns; a late
    // SIGUSR1 would otherwise meet the default action and end the process.
    sender.join();
    close(ended[0]);
    close(ended[1]);
    sigaction(SIGUSR1, &saved, nullptr);
    close(fds[0]);
    close(fds[1]);
}

// A name longer than the buffer is cut, not refused: eight bytes hold seven characters and the
// terminator.
TEST(ProcessInfo, NameAndId)
{
    uint32_t pid = 0;
    char name[8];
    ASSERT_EQ(fb_plat_process_info(&pid, name, sizeof name), 0u);
    EXPECT_EQ(pid, static_cast<uint32_t>(getpid()));
    EXPECT_EQ(std::string(name), std::string(program_invocation_name).substr(0, 7));
}

} // namespace
