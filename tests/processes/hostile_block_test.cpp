// SPDX-License-Identifier: MIT
// Another process of the user writes whatever it likes into the block while
// the real viewer shows it: hostile values, then random header bytes. The
// viewer never dies by a signal, and its final picture is the block's.
#include "viewer_harness.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>

using namespace testutil;
namespace fs = std::filesystem;

namespace
{

constexpr size_t kSequenceAt = 8;  // frame_sequence
constexpr size_t kHeaderSize = 20; // size, mode, colour, reserved, palette_count
constexpr size_t kFrameFlagAt = 308244, kPaletteFlagAt = 308248;

void store(Segment &b, size_t at, const std::vector<uint8_t> &bytes)
{
    std::memcpy(b.bytes + at, bytes.data(), bytes.size());
}

std::vector<uint8_t> le32(uint32_t v)
{
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

// Raises a flag and waits until the viewer turns it back to 0: in that tick
// it read both flags, and the block held every value written before.
bool viewer_took(Segment &b, size_t flag_at)
{
    __atomic_store_n(reinterpret_cast<uint32_t *>(b.bytes + flag_at), 1u, __ATOMIC_RELEASE);
    return eventually([&] {
        return __atomic_load_n(reinterpret_cast<uint32_t *>(b.bytes + flag_at), __ATOMIC_ACQUIRE) ==
               0;
    });
}

// Hostile values one by one, then a burst of random headers and flags
// (never "gone"), with the picture and palette changing under them.
void attack(Segment &b)
{
    struct Hostile {
        const char *what;
        size_t at;
        std::vector<uint8_t> bytes;
        size_t sync_flag; // the flag raised to see the viewer read it
    } table[] = {
        {"block_size 0", 0, le32(0), kFrameFlagAt},
        {"block_size all ones", 0, le32(0xFFFFFFFF), kFrameFlagAt},
        {"block_size one byte", 0, le32(1), kFrameFlagAt},
        {"draw_mode unknown", 4, {0xFF}, kFrameFlagAt},
        {"current_color", 5, {0x80}, kFrameFlagAt},
        {"reserved bytes", 6, std::vector<uint8_t>(10, 0xFF), kFrameFlagAt},
        {"palette_count 0", 16, le32(0), kPaletteFlagAt},
        {"palette_count 257", 16, le32(257), kPaletteFlagAt},
        {"palette_count all ones", 16, le32(0xFFFFFFFF), kPaletteFlagAt},
        {"frame_flag 3", kFrameFlagAt, le32(3), kPaletteFlagAt},
        {"frame_flag top bit", kFrameFlagAt, le32(0x80000000), kPaletteFlagAt},
        {"frame_flag all ones", kFrameFlagAt, le32(0xFFFFFFFF), kPaletteFlagAt},
        {"palette_flag 2", kPaletteFlagAt, le32(2), kFrameFlagAt},
        {"palette_flag 3", kPaletteFlagAt, le32(3), kFrameFlagAt},
        {"palette_flag all ones", kPaletteFlagAt, le32(0xFFFFFFFF), kFrameFlagAt},
    };
    for (const Hostile &h : table) {
        SCOPED_TRACE(h.what);
        store(b, h.at, h.bytes);
        ASSERT_TRUE(viewer_took(b, h.sync_flag)) << "the viewer stopped taking changes";
    }

    std::mt19937 random(20240611);
    for (int round = 0; round < 300; ++round) {
        for (int burst = 0; burst < 10000; ++burst) {
            for (size_t i = 0; i < kHeaderSize; ++i)
                b.bytes[i] = uint8_t(random());
            uint32_t frame = random();
            store(b, kFrameFlagAt, le32(frame == 2 ? 3 : frame));
            store(b, kPaletteFlagAt, le32(random()));
        }
        b.bytes[20 + random() % 1024] = uint8_t(random());          // a palette byte
        b.bytes[1044 + random() % (640 * 480)] = uint8_t(random()); // a pixel
        ASSERT_TRUE(viewer_took(b, round % 2 ? kFrameFlagAt : kPaletteFlagAt)) << round;
    }
}

Launch viewer_of_block(const Segment &b, const fs::path &cwd)
{
    Launch l;
    l.argv = {std::string(VIEWER_DIR) + "/Tevlar.Exe", "hostile:0", b.hex_id(),
              hex(static_cast<unsigned>(getpid()))};
    l.cwd = cwd;
    l.unset = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER", "FB_VIEWER_SNAPSHOTS"};
    l.merge_stderr = true;
    return l;
}

void start_block(Segment &b)
{
    b.make_frame_block();
    for (size_t i = 20; i < 1044; ++i)
        b.bytes[i] = uint8_t(i * 37);
    for (size_t i = 0; i < 640 * 480; ++i)
        b.bytes[1044 + i] = uint8_t(i / 640 + i % 640 / 3);
}

TEST(HostileBlock, HeadlessViewerSurvivesAndWritesTheBlocksPicture)
{
    TempDir work;
    Segment b;
    start_block(b);
    Launch l = viewer_of_block(b, work.path());
    l.env["FB_VIEWER_SNAPSHOTS"] = (work.path() / "snaps").string();
    Child v(l);
    ASSERT_TRUE(eventually([&] { return b.frame_flag() == 0; })) << "acknowledged";
    attack(b);
    store(b, kSequenceAt, le32(0)); // no frame left half drawn: the block is the last picture
    b.set_frame_flag(2);
    int status = v.wait();
    EXPECT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << v.output();
    EXPECT_EQ(v.output(), "");
    EXPECT_EQ(differs_from_block(read_png(work.path() / "snaps" / "final.png"), b), "");
}

TEST(HostileBlock, ViewerInAWindowSurvivesAndShowsTheBlocksPicture)
{
    X_SERVER_OR_SKIP(x, false);
    TempDir work;
    Segment b;
    start_block(b);
    Launch l = viewer_of_block(b, work.path());
    l.env["DISPLAY"] = x.display();
    Child v(l);
    ASSERT_TRUE(eventually([&] { return b.frame_flag() == 0; })) << "acknowledged";
    ASSERT_TRUE(eventually([&] { return !x.window_of(v.pid()).empty(); }));
    attack(b);
    store(b, kSequenceAt, le32(0)); // no frame left half drawn: the block is the last picture
    b.set_frame_flag(2);
    // On this screen the window starts at twice the picture's size.
    std::string last;
    EXPECT_TRUE(eventually([&] {
        return (last = differs_from_block(x.screenshot(x.window_of(v.pid()), work.path()), b, 2))
            .empty();
    })) << last;
    x.press(x.window_of(v.pid()), "q");
    int status = v.wait();
    EXPECT_FALSE(WIFSIGNALED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << v.output();
}

} // namespace
