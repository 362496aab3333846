// SPDX-License-Identifier: MIT
// The real viewer's window as a user meets it, under Xvfb: started in the
// background or in front under a window manager, and saving pictures with S
// for programs of any name.
#include "viewer_harness.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

using namespace testutil;
namespace fs = std::filesystem;

namespace
{

constexpr Rgb kWhite{255, 255, 255};

// A client of ours, its viewer on the X server's display.
Launch client(const XServer &x, const std::string &program, const std::string &how,
              const fs::path &cwd)
{
    // The harness is given the program and the one word that picks the client's behaviour; cwd
    // matters to the saving test, which looks for the picture there.
    return window_client(x, VIEWER_DIR, {program, how}, cwd);
}

TEST(WindowUse, BackgroundStartIsMinimisedAndLeavesTheFocusForegroundTakesIt)
{
    X_SERVER_OR_SKIP(x, true);
    TempDir work;

    // The terminal the user is typing in.
    OtherWindow terminal(x, "fbtest-terminal");
    // Kept outside the lambda because the background case compares the active window with it
    // again, long after this wait is over.
    std::string terminal_window;
    ASSERT_TRUE(eventually([&] {
        terminal_window = terminal.id();
        // A window manager just started may not focus it: a click would.
        if (!terminal_window.empty())
            x.run({"/usr/bin/xdotool", "windowactivate", "--sync", terminal_window});
        // Both sides go through window_number, so numbers are compared and not two programs' ways
        // of writing them. An empty id is never compared.
        return !terminal_window.empty() && window_number(x.property("", "_NET_ACTIVE_WINDOW")) ==
                                               window_number(terminal_window);
    })) << "the terminal has the focus to begin with";

    // The order matters: background runs while the terminal still has the focus it was given
    // above, and nothing hands it back once the hold case has taken it.
    struct Case {
        const char *how;
        const char *state;
        bool takes_focus;
    } cases[] = {{"background", "window state: Iconic", false},
                 {"hold", "window state: Normal", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        Child cl(client(x, TEST_CLIENT_PATH, c.how, work.path()));
        ASSERT_EQ(cl.read_line(), "open=0 children=0");
        const pid_t viewer = wait_for_window(x, cl);
        ASSERT_NE(viewer, 0) << "no viewer window";
        std::string state;
        // This waits for any state at all and leaves the last text read in state, so a wrong one
        // fails below at once with its text, not after a timeout.
        EXPECT_TRUE(eventually([&] {
            return (state = x.property(x.window_of(viewer), "WM_STATE")).find("window state:") !=
                   std::string::npos;
        })) << "the window manager took the window";
        EXPECT_NE(state.find(c.state), std::string::npos) << state;
        auto active = [&] { return window_number(x.property("", "_NET_ACTIVE_WINDOW")); };
        // Taking the focus may lag behind the window, so it is polled for; keeping it must already
        // hold, so one reading is enough.
        if (c.takes_focus) {
            EXPECT_TRUE(eventually([&] { return active() == window_number(x.window_of(viewer)); }))
                << "in front, with the focus";
        } else {
            EXPECT_EQ(active(), window_number(terminal_window)) << "the focus stays";
        }
        // The newline lets the client finish. Its viewer outlives it, so it is ended by its own
        // pid, and must be gone before the next case looks for a window.
        cl.write_input("\n");
        EXPECT_EQ(cl.wait(), 0);
        kill(viewer, SIGTERM); // as logging out does; the window goes
        EXPECT_TRUE(eventually([&] { return viewers_of(cl.pid()).empty(); }));
    }
}

TEST(WindowUse, SSavesThePictureWhateverTheProgramIsCalled)
{
    X_SERVER_OR_SKIP(x, false);
    TempDir work;
    const fs::path bin = work.path() / "bin";
    fs::create_directories(bin);

    // The first case leaves out the "-0-" that the others expect, since so long a name may be cut:
    // only its first 200 bytes must survive. The newline and the leading dash turn into
    // underscores, while blanks, quotes and UTF-8 stay as they are.
    struct Case {
        const char *what;
        std::string name;
        std::string begins; // how the saved file's name begins
    } cases[] = {
        {"234 bytes and more", std::string(240, 'n'), std::string(200, 'n')},
        {"blanks and quotes", "my \"odd\" 'demo'", "my \"odd\" 'demo'-0-"},
        {"a newline", "two\nlines", "two_lines-0-"},
        {"a leading dash", "-rf", "_rf-0-"},
        {"non-ASCII", "caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC-0-"},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path program = bin / c.name;
        // The link gives the same client another name to be started by, so each name must be valid
        // as a single path component.
        fs::create_symlink(TEST_CLIENT_PATH, program);
        // A fresh directory for each case, run1 to run5, means that a .png found there can only
        // come from this run.
        const fs::path cwd = work.path() / ("run" + std::to_string(++n));
        fs::create_directories(cwd);
        Child cl(client(x, program.string(), "hold", cwd));
        ASSERT_EQ(cl.read_line(), "open=0 children=0");
        const pid_t viewer = wait_for_window(x, cl);
        ASSERT_NE(viewer, 0) << "no viewer window";
        ASSERT_TRUE(eventually([&] { return x.viewable(x.window_of(viewer)); }))
            << "a key needs it shown";
        x.press(x.window_of(viewer), "s");
        fs::path saved;
        EXPECT_TRUE(eventually([&] {
            for (const auto &e : fs::directory_iterator(cwd))
                if (e.path().extension() == ".png") // not the file being written
                    saved = e.path();
            return !saved.empty() && !viewers_of(cl.pid()).empty();
        })) << "saved, and the viewer still there";
        const std::string name = saved.filename().string();
        // rfind with position 0 can match only at the very start, which makes it a prefix test.
        EXPECT_EQ(name.rfind(c.begins, 0), 0u) << name;
        // 255 bytes is the usual Linux limit for one file name, which the 240-byte program name
        // comes close to.
        EXPECT_LE(name.size(), 255u);
        RgbImage img = read_png(saved);
        // Opposite corners are checked along with the size, so a picture cut short or shifted at
        // either end shows up.
        EXPECT_TRUE(img.width == 640 && img.height == 480 && img.at(0, 0) == kWhite &&
                    img.at(639, 479) == kWhite)
            << "the picture on screen, in " << name;
        // The client is still waiting for its newline here, so it is the key and not the client's
        // end that closes the viewer.
        x.press(x.window_of(viewer), "q");
        EXPECT_TRUE(eventually([&] { return viewers_of(cl.pid()).empty(); })) << "Q closes it";
        cl.write_input("\n");
        EXPECT_EQ(cl.wait(), 0);
    }
}

} // namespace

namespace
{

TEST(WindowUse, AClientSeesTheWindowClosedAtOnce)
{
    // The viewer holds the input socket while it runs: its end is the
    // client's FB_EV_VIEWER_GONE, with or without input.
    X_SERVER_OR_SKIP(x, false);
    TempDir work;
    Launch l = client(x, TEST_CLIENT_PATH, "input", work.path());
    // The extra word follows "input" on the client's command line.
    l.argv.push_back("gone");
    Child c(l);
    ASSERT_EQ(c.read_line(), "open=0 children=0");
    EXPECT_EQ(c.read_line(), "enable=0") << "a window passes on input";
    pid_t viewer = wait_for_window(x, c);
    ASSERT_NE(viewer, 0);
    x.press(x.window_of(viewer), "q");
    // No newline is written in this test: the client must report the closing and exit by itself.
    EXPECT_EQ(c.read_line(), "got=1 type=11 then=0 fd=-1");
    EXPECT_EQ(c.wait(), 0);
}

} // namespace
