// SPDX-License-Identifier: MIT
// Keys and the mouse from the real viewer's window to a real client, under
// Xvfb, driven with xdotool as a user would drive them.
#include "framebuffer.h"
#include "viewer_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <sstream>

using namespace testutil;
namespace fs = std::filesystem;

namespace
{

constexpr unsigned kLeftShift = 0x400000E1;
constexpr unsigned kF1 = 0x4000003A;
constexpr unsigned kLeft = 0x40000050;

struct Event {
    int type = 0;
    unsigned key = 0, mods = 0, button = 0, flags = 0;
    int x = 0, y = 0;
};

// The event client (tests/helpers/event_client.c) with its window.
class EventClient
{
  public:
    EventClient(const XServer &x, const fs::path &cwd, bool all_keys)
        : x_(x), child_(window_client(x, VIEWER_DIR,
                                      all_keys ? std::vector<std::string>{EVENT_CLIENT_PATH, "all"}
                                               : std::vector<std::string>{EVENT_CLIENT_PATH},
                                      cwd))
    {
        enable_ = child_.read_line();
        viewer_ = wait_for_window(x, child_);
    }
    ~EventClient()
    {
        if (viewer_ > 0)
            kill(viewer_, SIGKILL);
    }
    const std::string &enable() const
    {
        return enable_;
    }
    pid_t viewer() const
    {
        return viewer_;
    }
    std::string window() const
    {
        return x_.window_of(viewer_);
    }
    Child &child()
    {
        return child_;
    }
    // xdotool's arguments after the window's focus is given. SDL drops a
    // click within 10 ms of the window taking the focus (the click that
    // gave it), so the arguments wait a little longer.
    void xdotool(std::vector<std::string> args) const
    {
        std::vector<std::string> argv = {"/usr/bin/xdotool", "windowfocus", "--sync",
                                         window(),           "sleep",       "0.05"};
        argv.insert(argv.end(), args.begin(), args.end());
        x_.run(argv);
    }
    // The next event of one of these types; type 0 when none comes.
    Event next(std::initializer_list<int> types)
    {
        for (;;) {
            std::string line = child_.read_line(std::chrono::seconds(5));
            Event e;
            if (std::sscanf(line.c_str(), "ev %d key=%u mods=%u button=%u flags=%u x=%d y=%d",
                            &e.type, &e.key, &e.mods, &e.button, &e.flags, &e.x, &e.y) != 7)
                return Event{};
            if (std::find(types.begin(), types.end(), e.type) != types.end())
                return e;
        }
    }
    // fb_key_down(key) and fb_mouse as the client sees them now.
    std::string state(unsigned key)
    {
        child_.write_input("state " + std::to_string(key) + "\n");
        for (;;) {
            std::string line = child_.read_line(std::chrono::seconds(5));
            if (line.empty() || line.rfind("state ", 0) == 0)
                return line;
        }
    }

  private:
    const XServer &x_;
    Child child_;
    std::string enable_;
    pid_t viewer_ = 0;
};

// Key events and text as short words: "down 97 m1", "text 65 m1", "up 97".
std::string word(const Event &e)
{
    const char *names[] = {"", "down", "up", "text"};
    std::string w = std::string(names[e.type]) + " " + std::to_string(e.key);
    if (e.type != FB_EV_KEY_UP)
        w += " m" + std::to_string(e.mods);
    return w;
}

std::string window_name(const XServer &x, const std::string &window)
{
    return x.run({"/usr/bin/xdotool", "getwindowname", window});
}

std::string window_size(const XServer &x, const std::string &window)
{
    std::string g = x.run({"/usr/bin/xdotool", "getwindowgeometry", window});
    size_t at = g.find("Geometry: ");
    return at == std::string::npos ? g : g.substr(at + 10, g.find('\n', at) - at - 10);
}

TEST(WindowInput, KeysArriveAsTheirCodesWithTheTextTheyType)
{
    X_SERVER_OR_SKIP(x, false);
    TempDir work;
    EventClient c(x, work.path(), false);
    ASSERT_EQ(c.enable(), "enable=0");
    ASSERT_NE(c.viewer(), 0);
    struct Case {
        const char *keys; // as xdotool names them
        std::vector<std::string> words;
    } cases[] = {
        {"a", {"down 97 m0", "text 97 m0", "up 97"}},
        {"shift+a",
         {"down " + std::to_string(kLeftShift) + " m1", "down 97 m1", "text 65 m1",
          "up " + std::to_string(kLeftShift), "up 97"}},
        {"F1", {"down " + std::to_string(kF1) + " m0", "up " + std::to_string(kF1)}},
        {"Left", {"down " + std::to_string(kLeft) + " m0", "up " + std::to_string(kLeft)}},
    };
    for (const Case &k : cases) {
        c.xdotool({"key", k.keys});
        std::vector<std::string> got;
        while (got.size() < k.words.size()) {
            Event e = c.next({FB_EV_KEY_DOWN, FB_EV_KEY_UP, FB_EV_TEXT});
            if (!e.type)
                break;
            got.push_back(word(e));
        }
        // The order of the releases is xdotool's; each press comes before its text.
        std::vector<std::string> want = k.words;
        ASSERT_GE(got.size(), 2u) << k.keys;
        EXPECT_EQ(got[0], want[0]) << k.keys;
        std::sort(got.begin(), got.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(got, want) << k.keys;
    }
}

TEST(WindowInput, AHeldKeyRepeatsAndIsHeldUntilItIsReleased)
{
    X_SERVER_OR_SKIP(x, false);
    TempDir work;
    EventClient c(x, work.path(), false);
    ASSERT_EQ(c.enable(), "enable=0");
    c.xdotool({"keydown", "b"});
    Event first = c.next({FB_EV_KEY_DOWN});
    EXPECT_EQ(first.key, 98u);
    EXPECT_EQ(first.flags, 0u);
    Event again = c.next({FB_EV_KEY_DOWN}); // the X server's own repeat, after its delay
    EXPECT_EQ(again.key, 98u);
    EXPECT_EQ(again.flags, unsigned{FB_EVF_REPEAT});
    EXPECT_EQ(c.state(98).substr(0, 12), "state down=1");
    c.xdotool({"keyup", "b"});
    EXPECT_EQ(c.next({FB_EV_KEY_UP}).key, 98u);
    EXPECT_EQ(c.state(98).substr(0, 12), "state down=0");
}

TEST(WindowInput, ButtonsWheelAndInspectorAtPicturePixelsInEachScale)
{
    X_SERVER_OR_SKIP(x, false);
    TempDir work;
    EventClient c(x, work.path(), false);
    ASSERT_EQ(c.enable(), "enable=0");
    struct Pixel {
        int x, y;
    } pixels[] = {{0, 0}, {639, 479}, {320, 240}, {17, 401}};
    for (int scale : {2, 1}) {
        c.xdotool({"key", std::to_string(scale)}); // the window's key: the client sees nothing
        std::string size = std::to_string(640 * scale) + "x" + std::to_string(480 * scale);
        ASSERT_TRUE(eventually([&] { return window_size(x, c.window()) == size; }))
            << "key " << scale << ": " << window_size(x, c.window());
        for (const Pixel &p : pixels) {
            int button = 1 + (p.x + p.y) % 3;
            // The middle of the picture pixel in the window.
            c.xdotool({"mousemove", "--window", c.window(), std::to_string(p.x * scale + scale / 2),
                       std::to_string(p.y * scale + scale / 2), "mousedown",
                       std::to_string(button)});
            Event down = c.next({FB_EV_BUTTON_DOWN});
            EXPECT_EQ(down.button, unsigned(button));
            EXPECT_EQ(down.x, p.x) << "scale " << scale;
            EXPECT_EQ(down.y, p.y) << "scale " << scale;
            char want_state[64];
            std::snprintf(want_state, sizeof want_state, "state down=0 buttons=%d x=%d y=%d",
                          1 << (button - 1), p.x, p.y);
            EXPECT_EQ(c.state('a'), want_state);
            c.xdotool({"mouseup", std::to_string(button)});
            EXPECT_EQ(c.next({FB_EV_BUTTON_UP}).button, unsigned(button));

            // The title names the pixel: the client drew index (x + 3y) mod 256,
            // and the opening palette gives index i the grey 255 - i.
            int index = (p.x + 3 * p.y) % 256;
            char want_title[64];
            std::snprintf(want_title, sizeof want_title, "x=%d y=%d index=%d #%02X%02X%02X", p.x,
                          p.y, index, 255 - index, 255 - index, 255 - index);
            EXPECT_TRUE(eventually([&] {
                return window_name(x, c.window()).find(want_title) != std::string::npos;
            })) << window_name(x, c.window());
        }
    }
    struct Wheel {
        const char *button; // X's wheel buttons
        int dx, dy;
    } wheels[] = {{"4", 0, 1}, {"5", 0, -1}, {"6", -1, 0}, {"7", 1, 0}};
    for (const Wheel &w : wheels) {
        c.xdotool({"click", w.button});
        Event e = c.next({FB_EV_WHEEL});
        EXPECT_EQ(e.x, w.dx) << "button " << w.button;
        EXPECT_EQ(e.y, w.dy) << "button " << w.button;
    }
}

TEST(WindowInput, ThePixelUnderAStillPointerFollowsANewScale)
{
    X_SERVER_OR_SKIP(x, false);
    TempDir work;
    EventClient c(x, work.path(), false);
    ASSERT_EQ(c.enable(), "enable=0");
    c.xdotool({"mousemove", "--window", c.window(), "201", "101"});
    Event before;
    do // after any move from where the pointer was at the start
        before = c.next({FB_EV_MOUSE_MOVE});
    while (before.type && !(before.x == 100 && before.y == 50));
    ASSERT_EQ(before.type, FB_EV_MOUSE_MOVE) << "the pointer at 100, 50";
    c.xdotool({"key", "1"}); // the window shrinks from its top left corner
    Event after = c.next({FB_EV_MOUSE_MOVE});
    EXPECT_EQ(after.x, 201);
    EXPECT_EQ(after.y, 101);
    EXPECT_EQ(c.state('a'), "state down=0 buttons=0 x=201 y=101");
}

TEST(WindowInput, TheWindowsKeysStayItsOwnUnlessTheClientTakesAllKeys)
{
    X_SERVER_OR_SKIP(x, false);
    for (bool all_keys : {false, true}) {
        TempDir work;
        EventClient c(x, work.path(), all_keys);
        ASSERT_EQ(c.enable(), "enable=0");
        // S, then a key of the client's own: the first key the client sees
        // tells whether S was passed on.
        c.xdotool({"key", "s", "key", "z"});
        Event e = c.next({FB_EV_KEY_DOWN, FB_EV_TEXT});
        EXPECT_EQ(e.key, all_keys ? unsigned{'s'} : unsigned{'z'}) << "all keys " << all_keys;
        bool saved = !fs::is_empty(work.path());
        EXPECT_EQ(saved, !all_keys) << "all keys " << all_keys;
        if (all_keys) {
            EXPECT_EQ(c.next({FB_EV_KEY_DOWN}).key, unsigned{'z'});
            c.xdotool({"key", "q"}); // the client's now
            EXPECT_EQ(c.next({FB_EV_KEY_DOWN}).key, unsigned{'q'});
            c.xdotool({"key", "ctrl+q"});
        } else {
            c.xdotool({"key", "q"});
        }
        EXPECT_EQ(c.next({FB_EV_VIEWER_GONE}).type, FB_EV_VIEWER_GONE) << "all keys " << all_keys;
        EXPECT_EQ(c.child().wait(), 0);
    }
}

TEST(WindowInput, FocusGoesAndComesBack)
{
    X_SERVER_OR_SKIP(x, false);
    TempDir work;
    EventClient c(x, work.path(), false);
    ASSERT_EQ(c.enable(), "enable=0");
    OtherWindow other(x, "fbtest-other");
    std::string other_window;
    ASSERT_TRUE(eventually([&] { return !(other_window = other.id()).empty(); }));
    c.xdotool({}); // the viewer has the focus
    x.run({"/usr/bin/xdotool", "windowfocus", "--sync", other_window});
    EXPECT_EQ(c.next({FB_EV_FOCUS_OUT}).type, FB_EV_FOCUS_OUT);
    c.xdotool({});
    EXPECT_EQ(c.next({FB_EV_FOCUS_IN}).type, FB_EV_FOCUS_IN);
}

TEST(WindowInput, FullScreenAndBackAndAScaleCappedToTheDisplay)
{
    // On X the window manager grants full screen.
    X_SERVER_OR_SKIP(x, true);
    TempDir work;
    EventClient c(x, work.path(), false);
    ASSERT_EQ(c.enable(), "enable=0");
    auto size_is = [&](const char *want) {
        return eventually([&] { return window_size(x, c.window()) == want; });
    };
    ASSERT_TRUE(size_is("1280x960")) << window_size(x, c.window());
    // The window manager gives the window the keys before F goes to it; a
    // press that still went astray (the size stays) is made again.
    auto has_the_keys = [&] {
        x.run({"/usr/bin/xdotool", "windowactivate", "--sync", c.window()});
        unsigned long ours = window_number(c.window());
        return window_number(x.run({"/usr/bin/xdotool", "getactivewindow"})) == ours &&
               window_number(x.run({"/usr/bin/xdotool", "getwindowfocus", "-f"})) == ours;
    };
    for (int i = 0; i < 3 && window_size(x, c.window()) == "1280x960"; ++i) {
        ASSERT_TRUE(eventually(has_the_keys));
        x.run({"/usr/bin/xdotool", "key", "f"});
        eventually([&] { return window_size(x, c.window()) != "1280x960"; },
                   std::chrono::seconds(5));
    }
    ASSERT_TRUE(size_is("2048x1536")) << window_size(x, c.window());
    // 2048 x 1536 holds the picture three times, at 64, 48, black around.
    const Rgb black{0, 0, 0};
    auto shows_three_times = [&] {
        RgbImage shot = x.screenshot(c.window(), work.path());
        if (shot.width != 2048 || !(shot.at(10, 10) == black) || !(shot.at(2040, 1530) == black))
            return false;
        for (int px : {0, 100, 639})
            for (int py : {0, 50, 479}) {
                uint8_t grey = uint8_t(255 - (px + 3 * py) % 256);
                Rgb want{grey, grey, grey};
                if (!(shot.at(64 + 3 * px + 1, 48 + 3 * py + 1) == want))
                    return false;
            }
        return true;
    };
    EXPECT_TRUE(eventually(shows_three_times));
    c.xdotool({"mousemove", "--window", c.window(), std::to_string(64 + 3 * 100 + 1),
               std::to_string(48 + 3 * 50 + 1), "mousedown", "1", "mouseup", "1"});
    Event down = c.next({FB_EV_BUTTON_DOWN});
    EXPECT_EQ(down.x, 100);
    EXPECT_EQ(down.y, 50);
    EXPECT_TRUE(eventually([&] {
        return window_name(x, c.window()).find("x=100 y=50 index=250 #050505") != std::string::npos;
    })) << window_name(x, c.window());
    c.xdotool({"key", "f"});
    EXPECT_TRUE(size_is("1280x960")) << window_size(x, c.window());
    c.xdotool({"key", "4"}); // 2560 x 1920 does not fit: three times
    EXPECT_TRUE(size_is("1920x1440")) << window_size(x, c.window());
}

TEST(WindowInput, TheGameMovesItsSpriteWithTheArrowsAndEndsOnEscape)
{
    X_SERVER_OR_SKIP(x, false);
    TempDir work;
    Child game(window_client(x, VIEWER_DIR, {GAME_PATH}, work.path()));
    pid_t viewer = wait_for_window(x, game);
    ASSERT_NE(viewer, 0);
    const Rgb green{0, 160, 0};
    // The sprite's middle at the start, in the window at twice the size.
    auto start_is = [&](bool sprite) {
        RgbImage shot = x.screenshot(x.window_of(viewer), work.path());
        return shot.width == 1280 && (shot.at(2 * 332, 2 * 252) == green) == sprite;
    };
    ASSERT_TRUE(eventually([&] { return start_is(true); }));
    std::string w = x.window_of(viewer);
    x.run({"/usr/bin/xdotool", "windowfocus", "--sync", w, "keydown", "Right", "sleep", "0.3",
           "keyup", "Right"});
    EXPECT_TRUE(eventually([&] { return start_is(false); })) << "the sprite moved away";
    x.press(w, "Escape"); // the game's, under FB_INPUT_ALL_KEYS
    EXPECT_EQ(game.wait(), 0);
    EXPECT_EQ(kill(viewer, 0), 0) << "the window stays: Escape was not the viewer's";
    kill(viewer, SIGKILL);
}

} // namespace
