// SPDX-License-Identifier: MIT
// The real viewer's window frame by frame, as the X server sees it: every
// frame of a client at the viewer's pace shown once, only whole and newest
// frames from a faster one, nothing painted out of sight, and the same
// pixels from both ways of painting.
#include "viewer_harness.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstdio>

using namespace testutil;
namespace fs = std::filesystem;

namespace
{

struct Tally {
    long events = -1, seen = -1, repeated = -1, skipped = -1, torn = -1, backwards = -1, last = -1;
};

Tally parse(const std::string &line)
{
    Tally t;
    std::sscanf(line.c_str(),
                "events=%ld seen=%ld repeated=%ld skipped=%ld torn=%ld backwards=%ld last=%ld",
                &t.events, &t.seen, &t.repeated, &t.skipped, &t.torn, &t.backwards, &t.last);
    return t;
}

// The screen reader on x's display, watching `window` until it reads `last`.
Launch reader(const XServer &x, const std::string &window, long last, int seconds)
{
    Launch l;
    l.argv = {SCREEN_FRAMES_PATH, window, std::to_string(last), std::to_string(seconds)};
    l.env = {{"DISPLAY", x.display()}};
    return l;
}

// frame_counter with its window up and shown, waiting for the word to go.
struct Counter {
    Counter(const XServer &x, const fs::path &cwd, const std::string &rate, long count,
            const char *render)
        : child(launch(x, cwd, rate, count, render))
    {
        open = child.read_line();
        viewer = wait_for_window(x, child);
        if (viewer)
            eventually([&] { return x.viewable(window = x.window_of(viewer)); });
    }
    ~Counter()
    {
        if (viewer > 0)
            kill(viewer, SIGKILL);
    }
    static Launch launch(const XServer &x, const fs::path &cwd, const std::string &rate, long count,
                         const char *render)
    {
        Launch l =
            window_client(x, VIEWER_DIR, {FRAME_COUNTER_PATH, rate, std::to_string(count)}, cwd);
        if (render)
            l.env["FB_VIEWER_RENDER"] = render;
        return l;
    }
    Child child;
    std::string open, window;
    pid_t viewer = 0;
};

TEST(WindowFrames, EachFrameShownOnceAtTheViewersPaceOnlyWholeNewestOnesFaster)
{
    X_SERVER_OR_SKIP(x, false);
    TempDir work;
    struct Case {
        const char *what;
        const char *rate;
        long count;
        const char *render; // nullptr: the viewer's own choice
        bool all;           // every frame shown (faster: those it drops are never late)
    } cases[] = {
        {"60 a second for 20 s", "60", 1200, nullptr, true},
        {"paced to the viewer", "display", 300, nullptr, true},
        {"60 a second, accelerated", "60", 300, "gpu", true},
        {"200 a second", "200", 600, nullptr, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Counter cl(x, work.path(), c.rate, c.count, c.render);
        ASSERT_EQ(cl.open, "open=0");
        ASSERT_FALSE(cl.window.empty()) << "no viewer window";
        Child watch(reader(x, cl.window, c.count, int(c.count / 20) + 20));
        ASSERT_EQ(watch.read_line(), "watching");
        cl.child.write_input("go\n");
        Tally t = parse(watch.read_line(std::chrono::seconds(c.count / 20 + 30)));
        EXPECT_EQ(t.last, c.count) << "the last frame is shown";
        EXPECT_EQ(t.torn, 0) << "only whole frames";
        EXPECT_EQ(t.backwards, 0) << "never an older frame";
        EXPECT_EQ(t.repeated, 0) << "no frame shown twice";
        if (c.all) {
            EXPECT_EQ(t.skipped, 0) << "no frame left out";
            EXPECT_EQ(t.seen, c.count);
        }
        std::string missed = cl.child.read_line(std::chrono::seconds(10));
        EXPECT_EQ(missed.rfind("missed=", 0), 0u) << missed;
        cl.child.write_input("\n");
        EXPECT_EQ(cl.child.wait(), 0);
    }
}

TEST(WindowFrames, AMinimisedWindowTakesFramesAndPaintsNothing)
{
    X_SERVER_OR_SKIP(x, true); // the window manager minimises it
    TempDir work;
    constexpr long kCount = 120;
    Counter cl(x, work.path(), "60", kCount, nullptr);
    ASSERT_EQ(cl.open, "open=0");
    ASSERT_FALSE(cl.window.empty()) << "no viewer window";
    // A window manager still taking the window on (a loaded machine) may
    // pass the request over: asked again until the window is out of sight.
    bool minimised = false;
    for (int i = 0; i < 10 && !minimised; ++i) {
        x.run({"/usr/bin/xdotool", "windowminimize", cl.window});
        minimised = eventually([&] { return !x.viewable(cl.window); }, std::chrono::seconds(2));
    }
    ASSERT_TRUE(minimised) << "minimised";
    {
        Child watch(reader(x, cl.window, kCount, 4));
        ASSERT_EQ(watch.read_line(), "watching");
        cl.child.write_input("go\n");
        EXPECT_EQ(cl.child.read_line(std::chrono::seconds(20)).rfind("missed=", 0), 0u);
        Tally t = parse(watch.read_line(std::chrono::seconds(20)));
        EXPECT_EQ(t.events, 0) << "nothing painted while minimised";
    }
    // Seen again, it shows the last frame taken while out of sight.
    Child watch(reader(x, cl.window, kCount, 10));
    ASSERT_EQ(watch.read_line(), "watching");
    x.run({"/usr/bin/xdotool", "windowactivate", "--sync", cl.window});
    Tally t = parse(watch.read_line(std::chrono::seconds(20)));
    EXPECT_EQ(t.last, kCount);
    cl.child.write_input("\n");
    EXPECT_EQ(cl.child.wait(), 0);
}

// The window's inside against the client's picture at a whole scale: index
// (x + 3y) mod 256 in the opening palette, grey 255 - index, black around.
std::string differs_from_pattern(const RgbImage &shot, int scale, int left, int top)
{
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            int px = (x - left) / scale, py = (y - top) / scale;
            bool inside = x >= left && y >= top && px < 640 && py < 480;
            uint8_t grey = inside ? uint8_t(255 - (px + 3 * py) % 256) : 0;
            if (!(shot.at(x, y) == Rgb{grey, grey, grey}))
                return "at " + std::to_string(x) + "," + std::to_string(y);
        }
    return "";
}

TEST(WindowFrames, BothWaysOfPaintingGiveTheSamePixelsAtEachScaleAndFullScreen)
{
    std::string missing;
    if (!XServer::available(true, &missing))
        GTEST_SKIP() << missing;
    XServer x(true, "2560x1920x24"); // room for four times the picture
    ASSERT_TRUE(x.ok());
    TempDir work;
    for (const char *render : {"surface", "gpu"}) {
        SCOPED_TRACE(render);
        Launch l = window_client(x, VIEWER_DIR, {EVENT_CLIENT_PATH}, work.path());
        l.env["FB_VIEWER_RENDER"] = render;
        Child cl(l);
        ASSERT_EQ(cl.read_line(), "enable=0");
        pid_t viewer = wait_for_window(x, cl);
        ASSERT_NE(viewer, 0);
        std::string window = x.window_of(viewer);
        auto size_of = [&] {
            std::string g = x.run({"/usr/bin/xdotool", "getwindowgeometry", window});
            size_t at = g.find("Geometry: ");
            return at == std::string::npos ? g : g.substr(at + 10, g.find('\n', at) - at - 10);
        };
        // A key that went astray (the window manager had not given the
        // window the keys yet) is pressed again.
        auto press_until = [&](const char *key, const std::string &size) {
            for (int i = 0; i < 3 && size_of() != size; ++i) {
                x.run({"/usr/bin/xdotool", "windowactivate", "--sync", window});
                x.run({"/usr/bin/xdotool", "key", key});
                eventually([&] { return size_of() == size; }, std::chrono::seconds(5));
            }
            return size_of() == size;
        };
        for (int scale : {1, 2, 3, 4}) {
            std::string size = std::to_string(640 * scale) + "x" + std::to_string(480 * scale);
            ASSERT_TRUE(press_until(std::to_string(scale).c_str(), size)) << size_of();
            std::string diff;
            EXPECT_TRUE(eventually([&] {
                diff = differs_from_pattern(x.screenshot(window, work.path()), scale, 0, 0);
                return diff.empty();
            })) << "scale "
                << scale << ": " << diff;
        }
        ASSERT_TRUE(press_until("2", "1280x960")) << size_of();
        ASSERT_TRUE(press_until("f", "2560x1920")) << size_of();
        std::string diff;
        EXPECT_TRUE(eventually([&] {
            RgbImage shot = x.screenshot(window, work.path());
            diff = shot.width == 2560 ? differs_from_pattern(shot, 4, 0, 0) : "not yet";
            return diff.empty();
        })) << "full screen: "
            << diff;
        kill(viewer, SIGTERM);
        cl.close_input();
        cl.wait();
    }
}

} // namespace
