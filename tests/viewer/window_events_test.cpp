// SPDX-License-Identifier: MIT
// The window's events as the client receives them, and the window's own
// keys, from SDL events made by hand.
#include "key_list.h"
#include "remote_input.h"
#include "window_input.h"
#include "window_keys.h"

#include <gtest/gtest.h>
#include <rfb/keysym.h>

#include <set>
#include <string>
#include <vector>

namespace
{

SDL_Event key(Uint32 type, SDL_Keycode sym, Uint16 mod, Uint8 repeat = 0)
{
    SDL_Event ev = {};
    ev.type = type;
    ev.key.timestamp = 1234;
    ev.key.keysym.sym = sym;
    ev.key.keysym.mod = mod;
    ev.key.repeat = repeat;
    return ev;
}

SDL_Event text(const char *utf8)
{
    SDL_Event ev = {};
    ev.type = SDL_TEXTINPUT;
    std::snprintf(ev.text.text, sizeof ev.text.text, "%s", utf8);
    return ev;
}

SDL_Event button(Uint32 type, Uint8 b)
{
    SDL_Event ev = {};
    ev.type = type;
    ev.button.button = b;
    return ev;
}

SDL_Event wheel(Sint32 x, Sint32 y, Uint32 direction)
{
    SDL_Event ev = {};
    ev.type = SDL_MOUSEWHEEL;
    ev.wheel.x = x;
    ev.wheel.y = y;
    ev.wheel.direction = direction;
    return ev;
}

SDL_Event window(Uint8 what)
{
    SDL_Event ev = {};
    ev.type = SDL_WINDOWEVENT;
    ev.window.event = what;
    return ev;
}

SDL_Event motion()
{
    SDL_Event ev = {};
    ev.type = SDL_MOUSEMOTION;
    return ev;
}

// An event as one line: type key mods button flags x y.
std::string line(const FbEvent &e)
{
    return std::to_string(e.type) + " " + std::to_string(e.key) + " " + std::to_string(e.mods) +
           " " + std::to_string(e.button) + " " + std::to_string(e.flags) + " " +
           std::to_string(e.x) + " " + std::to_string(e.y);
}

TEST(WindowEvents, EachSdlEventAsTheClientsEventsAndTheStateKept)
{
    // One run through a session: each step's events, and the state after it.
    struct Step {
        const char *what;
        SDL_Event ev;
        PicturePoint at;
        std::vector<std::string> events;
        std::vector<uint32_t> keys;
        uint8_t buttons;
    } steps[] = {
        {"pointer onto the picture", motion(), {10, 20}, {"4 0 0 0 0 10 20"}, {}, 0},
        {"the same picture pixel again", motion(), {10, 20}, {}, {}, 0},
        {"shift",
         key(SDL_KEYDOWN, SDLK_LSHIFT, KMOD_LSHIFT),
         {},
         {"1 1073742049 1 0 0 10 20"},
         {SDLK_LSHIFT},
         0},
        {"a with shift",
         key(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT),
         {},
         {"1 97 1 0 0 10 20"},
         {SDLK_LSHIFT, 'a'},
         0},
        {"its text, with the key's modifiers",
         text("A"),
         {},
         {"3 65 1 0 0 10 20"},
         {SDLK_LSHIFT, 'a'},
         0},
        {"a held: repeats, still held once",
         key(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT, 1),
         {},
         {"1 97 1 0 1 10 20"},
         {SDLK_LSHIFT, 'a'},
         0},
        {"shift up", key(SDL_KEYUP, SDLK_LSHIFT, 0), {}, {"2 1073742049 0 0 0 10 20"}, {'a'}, 0},
        {"a up", key(SDL_KEYUP, SDLK_a, 0), {}, {"2 97 0 0 0 10 20"}, {}, 0},
        {"ctrl and alt and gui",
         key(SDL_KEYDOWN, SDLK_F1, KMOD_RCTRL | KMOD_LALT | KMOD_RGUI),
         {},
         {"1 1073741882 14 0 0 10 20"},
         {SDLK_F1},
         0},
        {"F1 up", key(SDL_KEYUP, SDLK_F1, 0), {}, {"2 1073741882 0 0 0 10 20"}, {}, 0},
        {"text of several code points, one event each",
         text("e\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"),
         {},
         {"3 101 0 0 0 10 20", "3 233 0 0 0 10 20", "3 8364 0 0 0 10 20", "3 128512 0 0 0 10 20"},
         {},
         0},
        {"a malformed sequence is passed over",
         text("\xFF"
              "b\xC3"),
         {},
         {"3 98 0 0 0 10 20"},
         {},
         0},
        {"left down where it was pressed",
         button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT),
         {5, 6},
         {"5 0 0 1 0 5 6"},
         {},
         1},
        {"right down too",
         button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT),
         {5, 6},
         {"5 0 0 3 0 5 6"},
         {},
         5},
        {"a side button is none of ours",
         button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1),
         {5, 6},
         {},
         {},
         5},
        {"left up", button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), {5, 6}, {"6 0 0 1 0 5 6"}, {}, 4},
        {"wheel away and right", wheel(2, 1, SDL_MOUSEWHEEL_NORMAL), {}, {"7 0 0 0 0 2 1"}, {}, 4},
        {"a flipped wheel as the user turned it",
         wheel(0, 3, SDL_MOUSEWHEEL_FLIPPED),
         {},
         {"7 0 0 0 0 0 -3"},
         {},
         4},
        {"a huge wheel step is held to 16 bits",
         wheel(0, 100000, SDL_MOUSEWHEEL_NORMAL),
         {},
         {"7 0 0 0 0 0 32767"},
         {},
         4},
        {"focus out", window(SDL_WINDOWEVENT_FOCUS_LOST), {}, {"9 0 0 0 0 5 6"}, {}, 4},
        {"focus in", window(SDL_WINDOWEVENT_FOCUS_GAINED), {}, {"8 0 0 0 0 5 6"}, {}, 4},
        {"the pointer leaves the window",
         window(SDL_WINDOWEVENT_LEAVE),
         {},
         {"4 0 0 0 0 -1 -1"},
         {},
         4},
        {"exposed: nothing for the client", window(SDL_WINDOWEVENT_EXPOSED), {}, {}, {}, 4},
    };
    HeldInput held;
    for (const Step &s : steps) {
        FbEvent out[kMostEventsPerSdlEvent];
        size_t n = client_events(s.ev, s.at, &held, out);
        std::vector<std::string> got;
        for (size_t i = 0; i < n; ++i)
            got.push_back(line(out[i]));
        EXPECT_EQ(got, s.events) << s.what;
        EXPECT_EQ(held.keys, s.keys) << s.what;
        EXPECT_EQ(held.buttons, s.buttons) << s.what;
    }
}

TEST(WindowEvents, EveryNamedKeyIsSdlsCodeForIt)
{
    struct Named {
        const char *name;
        uint32_t code;
        SDL_Keycode sdl;
        uint32_t keysym;
    } named[] = {
#define KEY(name, code, sdl, xk) {#name, code, sdl, xk},
        FB_NAMED_KEYS(KEY)
#undef KEY
    };
    std::set<uint32_t> codes;
    for (const Named &k : named) {
        EXPECT_EQ(key_code_from_sdl(k.sdl), k.code) << k.name;
        EXPECT_EQ(static_cast<uint32_t>(k.sdl), k.code) << k.name << ": SDL's own code";
        EXPECT_EQ(sdl_key_from_keysym(k.keysym), k.sdl) << k.name << ": from a remote viewer";
        EXPECT_TRUE(codes.insert(k.code).second) << k.name << " has another key's code";
    }
    // Keys without a name: their character, or 0x40000000 plus the scan code.
    struct Unnamed {
        SDL_Keycode sdl;
        uint32_t code;
    } unnamed[] = {{SDLK_a, 'a'},
                   {SDLK_1, '1'},
                   {SDLK_SLASH, '/'},
                   {SDLK_KP_ENTER, 0x40000058u},
                   {SDLK_CAPSLOCK, 0x40000039u},
                   {SDLK_AUDIOMUTE, 0x40000106u}};
    for (const Unnamed &k : unnamed)
        EXPECT_EQ(key_code_from_sdl(k.sdl), k.code) << SDL_GetKeyName(k.sdl);
}

TEST(WindowKeys, TheWindowsKeysAndCtrlWhenTheClientTakesAllKeys)
{
    struct Case {
        SDL_Keycode key;
        Uint16 mods;
        bool all_keys;
        bool window_s;
        WindowAction action;
        int scale;
    } cases[] = {
        {SDLK_q, 0, false, true, WindowAction::quit, 0},
        {SDLK_ESCAPE, KMOD_LSHIFT, false, true, WindowAction::quit, 0},
        {SDLK_s, 0, false, true, WindowAction::save, 0},
        {SDLK_3, 0, false, true, WindowAction::scale, 3},
        {SDLK_f, 0, false, true, WindowAction::full_screen, 0},
        {SDLK_a, 0, false, false, WindowAction::quit, 0},
        {SDLK_5, 0, false, false, WindowAction::quit, 0},
        {SDLK_q, 0, true, false, WindowAction::quit, 0},
        {SDLK_ESCAPE, KMOD_LSHIFT, true, false, WindowAction::quit, 0},
        {SDLK_q, KMOD_RCTRL, true, true, WindowAction::quit, 0},
        {SDLK_2, KMOD_LCTRL, true, true, WindowAction::scale, 2},
        {SDLK_a, KMOD_LCTRL, true, false, WindowAction::quit, 0},
    };
    for (const Case &c : cases) {
        const WindowKey *k = window_key(c.key, c.mods, c.all_keys);
        SCOPED_TRACE(testing::Message() << c.key << " mods " << c.mods << " all " << c.all_keys);
        ASSERT_EQ(k != nullptr, c.window_s);
        if (k) {
            EXPECT_EQ(k->action, c.action);
            EXPECT_EQ(k->scale, c.scale);
        }
    }
}

TEST(WindowKeys, RepeatsAndReleasesGoWhereTheirPressWent)
{
    // Steps of one run: (event, client takes all keys) and where it goes.
    const char *kClient = "client", *kKept = "kept", *kAct = "act";
    struct Step {
        const char *what;
        SDL_Event ev;
        bool all_keys;
        const char *route;
    } steps[] = {
        {"S: the window saves", key(SDL_KEYDOWN, SDLK_s, 0), false, kAct},
        {"its text", text("s"), false, kKept},
        {"Ctrl meanwhile is the client's", key(SDL_KEYDOWN, SDLK_LCTRL, KMOD_LCTRL), false,
         kClient},
        {"S repeats: still the window's, no second save", key(SDL_KEYDOWN, SDLK_s, KMOD_LCTRL, 1),
         false, kKept},
        {"S released", key(SDL_KEYUP, SDLK_s, KMOD_LCTRL), false, kKept},
        {"a: the client's", key(SDL_KEYDOWN, SDLK_a, 0), false, kClient},
        {"its text too", text("a"), false, kClient},
        {"all keys: S is the client's", key(SDL_KEYDOWN, SDLK_s, 0), true, kClient},
        {"Ctrl comes while S is held", key(SDL_KEYDOWN, SDLK_RCTRL, KMOD_RCTRL), true, kClient},
        {"S repeats with Ctrl: still the client's", key(SDL_KEYDOWN, SDLK_s, KMOD_RCTRL, 1), true,
         kClient},
        {"its text", text("s"), true, kClient},
        {"S released to the client", key(SDL_KEYUP, SDLK_s, KMOD_RCTRL), true, kClient},
        {"Ctrl+Q: the window's", key(SDL_KEYDOWN, SDLK_q, KMOD_RCTRL), true, kAct},
        {"Ctrl let go: the client's", key(SDL_KEYUP, SDLK_RCTRL, 0), true, kClient},
        {"Q repeats without Ctrl: still the window's", key(SDL_KEYDOWN, SDLK_q, 0, 1), true, kKept},
        {"its text", text("q"), true, kKept},
        {"Q released", key(SDL_KEYUP, SDLK_q, 0), true, kKept},
        {"Q again without Ctrl: the client's", key(SDL_KEYDOWN, SDLK_q, 0), true, kClient},
        {"a repeat whose press was never seen", key(SDL_KEYDOWN, SDLK_f, 0, 1), false, kClient},
        {"a release whose press was never seen", key(SDL_KEYUP, SDLK_f, 0), false, kClient},
        {"the pointer is no key", motion(), false, kClient},
    };
    WindowKeyRouting r;
    for (const Step &s : steps) {
        const WindowKey *k = nullptr;
        KeyRoute route = route_key(&r, s.ev, s.all_keys, &k);
        const char *got = route == KeyRoute::act ? kAct : route == KeyRoute::kept ? kKept : kClient;
        EXPECT_STREQ(got, s.route) << s.what;
        EXPECT_EQ(k != nullptr, route == KeyRoute::act) << s.what;
    }
    EXPECT_TRUE(r.kept.empty()) << "every key the window kept was released";
}

} // namespace
