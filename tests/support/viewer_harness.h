// SPDX-License-Identifier: MIT
// viewer_harness.h - what the tests of the real viewer share: a block made
// by the test, the viewer's processes, an X server with or without a window
// manager, and pictures of its windows.
#ifndef TESTS_VIEWER_HARNESS_H
#define TESTS_VIEWER_HARNESS_H

#include "png_reader.h"
#include "process_util.h"

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace testutil
{

// What the viewer says after "no display" and what it could not open.
inline const std::string kGoHeadless =
    ": set DISPLAY, or go without a window: FB_VIEWER_SNAPSHOTS=DIR saves the pictures as PNG "
    "files; with no display set, FB_VIEWER_RECORD=FILE.gif records them and "
    "FB_VIEWER_REMOTE=PORT serves them to VNC viewers";

// As the client writes numbers on the viewer's command line.
std::string hex(unsigned v);

// A frame-block-sized segment made by this process (so the test is the
// viewer's client), removed once the last holder lets go.
struct Segment {
    int id;
    unsigned char *bytes;
    size_t size;
    explicit Segment(size_t n = 308252);
    ~Segment();
    Segment(const Segment &) = delete;
    Segment &operator=(const Segment &) = delete;
    // block_size set and both flags raised, as fb_open leaves it.
    void make_frame_block();
    uint32_t frame_flag() const;
    void set_frame_flag(uint32_t v);
    void set_palette_flag(uint32_t v);
    std::string hex_id() const;
    // The picture as the viewer should show it, in RGB.
    Rgb colour_at(int x, int y) const;
};

// Process ids of the viewers running for the client `pid`.
std::vector<pid_t> viewers_of(pid_t pid);

// "" when the image is the segment's picture pixel for pixel, shown
// `scale` times as large; else the first pixel that differs.
std::string differs_from_block(const RgbImage &img, const Segment &block, int scale = 1);

// The names in folder ("." and ".." left out); none when it is not there.
std::set<std::string> names_in(const std::filesystem::path &folder);

// Files in folder still under a temporary name (hidden names, written
// whole and then renamed), a viewer's lock aside: none once all is done.
std::vector<std::string> temporary_files_in(const std::string &folder);

// Xvfb on a display of its own, optionally with openbox managing it.
class XServer
{
  public:
    // Skips the calling test (returns false) when a tool is missing.
    static bool available(bool with_window_manager, std::string *missing);
    // screen: Xvfb's WIDTHxHEIGHTxDEPTH.
    explicit XServer(bool with_window_manager, const char *screen = "2048x1536x24");
    const std::string &display() const
    {
        return display_;
    }
    bool ok() const
    {
        return !display_.empty();
    }
    // The output of a program run against this display; "" when it fails.
    std::string run(std::vector<std::string> argv) const;
    // The id of the window of viewer process `viewer`, "" while it has none.
    // Ask again for each use: the window may be made anew just after start.
    std::string window_of(pid_t viewer) const;
    // Whether the window is on screen (mapped, not minimised).
    bool viewable(const std::string &window) const;
    // A picture of the window's inside.
    RgbImage screenshot(const std::string &window, const std::filesystem::path &scratch) const;
    // Sends a key to the window, given the focus first.
    void press(const std::string &window, const char *key) const;
    // A property of the window (xprop's line), or of the root for "".
    std::string property(const std::string &window, const char *name) const;

  private:
    std::unique_ptr<Child> xvfb_;
    std::unique_ptr<Child> wm_;
    std::string display_;
};

// Another program's window on x's display (xmessage), such as the
// terminal a user types in; it goes with the object.
class OtherWindow
{
  public:
    OtherWindow(const XServer &x, const std::string &title);
    // The window's id once it is there; "" while it is not.
    std::string id() const;

  private:
    const XServer &x_;
    std::string title_;
    Child child_;
};

// A window id as xdotool prints it (decimal) or xprop (after '#', in hex).
unsigned long window_number(const std::string &text);

// A client of ours run with argv in cwd, its viewer (found in viewer_dir
// first) on x's display, in the environment a user's desktop gives.
Launch window_client(const XServer &x, const std::string &viewer_dir, std::vector<std::string> argv,
                     const std::filesystem::path &cwd);

// The viewer of client c once it has a window; 0 if none comes.
pid_t wait_for_window(const XServer &x, const Child &c);

} // namespace testutil

// In a test: an XServer `x`; the test is skipped when a tool is missing and
// fails when the server does not start.
#define X_SERVER_OR_SKIP(x, with_window_manager)                                                   \
    std::string x##_missing;                                                                       \
    if (!testutil::XServer::available(with_window_manager, &x##_missing))                          \
        GTEST_SKIP() << x##_missing;                                                               \
    testutil::XServer x(with_window_manager);                                                      \
    ASSERT_TRUE(x.ok()) << "the X server did not start"

#endif
