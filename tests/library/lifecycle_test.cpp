// SPDX-License-Identifier: MIT
// Surface lifecycle against the scripted platform: opening contents, the
// viewer's command line, the bounded wait, each failure path and the state
// transitions.
#include "fake_platform.h"
#include "framebuffer.h"
#include "surface.h"
#include "wire.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Every fixture test starts from a reset fake and library, so the title counter, the recorded
// viewer starts and the fake clock begin afresh. The tests drive the public calls, then read both
// the shared block and what the fake recorded.
class Lifecycle : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        reset_fake_and_library();
    }
    // The title travels as argv[1], right after the program path in argv[0]. at() throws if the
    // viewer was started without one, so a short argument list fails the test instead of reading
    // past the end.
    static std::string title_of(const FakeStart &start)
    {
        return start.argv.at(1);
    }
};

// Gives the distance in bytes from the start of the block, so a test can pin the memory layout
// another process depends on. The field must lie inside the same block.
size_t offset_of(const FrameBlock *block, const void *field)
{
    return static_cast<size_t>(static_cast<const unsigned char *>(field) -
                               reinterpret_cast<const unsigned char *>(block));
}

// Pins the block a viewer finds at start, in both contents and layout, because the two processes
// share it as raw memory.
TEST_F(Lifecycle, OpeningContents)
{
    ASSERT_EQ(fb_open(1), 0u);
    const FrameBlock *b = fb_block();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->block_size, 308252u);
    EXPECT_EQ(b->draw_mode, 0);
    EXPECT_EQ(b->current_color, 255);
    const uint8_t *bytes = reinterpret_cast<const uint8_t *>(b);
    // Bytes 0 to 5 hold the size, the draw mode and the color checked above; the rest of the first
    // sixteen must be zero.
    for (int i = 6; i < 16; ++i)
        EXPECT_EQ(bytes[i], 0) << "byte " << i;
    EXPECT_EQ(b->palette_count, 256u);
    for (int i = 0; i < FB_PALETTE_SIZE; ++i) {
        const PaletteEntry &e = b->palette[i];
        // The opening palette runs backwards: index 0 is white (255) and index 255 is black (0). A
        // cleared picture is therefore white and the opening color 255 draws in black.
        uint8_t grey = static_cast<uint8_t>(255 - i);
        ASSERT_TRUE(e.blue == grey && e.green == grey && e.red == grey && e.reserved == 0)
            << "palette entry " << i;
    }
    for (int y = 0; y < FB_HEIGHT; ++y)
        for (int x = 0; x < FB_WIDTH; ++x)
            ASSERT_EQ(b->pixels[y][x], 0) << "pixel (" << x << ", " << y << ")";
    EXPECT_EQ(b->frame_flag, 0u) << "the fake viewer acknowledged";
    // The fake answers only the frame flag, so the palette flag keeps the value that opening gave
    // it.
    EXPECT_EQ(b->palette_flag, 1u);
    // Row 1 starts one row of 640 bytes after row 0, which puts pixels[0][0] at 1684 - 640 = 1044.
    EXPECT_EQ(offset_of(b, &b->pixels[1][0]), 1684u);
    // No padding may sit between the last pixel and the frame flag: 1044 + 640 * 480 = 308244,
    // which leaves eight bytes of the 308252 for what follows the picture.
    EXPECT_EQ(offset_of(b, &b->pixels[479][639]) + 1, offset_of(b, &b->frame_flag));
}

// With ack_on_sleep at 0 the fake never answers, so the flag still holds what the library wrote
// when the open gives up.
TEST_F(Lifecycle, FrameFlagIsOneUntilTheViewerAnswers)
{
    fake().ack_on_sleep = 0;
    ASSERT_EQ(fb_open(1), uint32_t{ETIMEDOUT});
    EXPECT_EQ(fb_block()->frame_flag, 1u);
}

// Checks the three arguments after the program: title, block name and process id. Both numbers are
// written as 0x and eight upper-case hex digits, so 42 becomes 0x0000002A.
TEST_F(Lifecycle, ViewerCommandLine)
{
    fake().pid = 42;
    fake().block_name = 0xB0;
    ASSERT_EQ(fb_open(1), 0u);
    EXPECT_EQ(fake().searched_file, "Tevlar.Exe");
    ASSERT_EQ(fake().starts.size(), 1u);
    EXPECT_EQ(fake().starts[0].program, "/opt/viewer/Tevlar.Exe");
    EXPECT_EQ(fake().starts[0].arguments, "DEMO:0 0x000000B0 0x0000002A");
    EXPECT_EQ(fake().starts[0].foreground, 1);
    fb_close();

    // A process id with its top bit set must come out as an unsigned number, without a sign or
    // extra digits.
    fake().pid = 0xFEDCBA98;
    fake().block_name = 0x7FFFFFFF;
    ASSERT_EQ(fb_open(0), 0u);
    // The first open used title number 0, and closing does not give it back, so this one is
    // DEMO:1.
    EXPECT_EQ(fake().starts[1].arguments, "DEMO:1 0x7FFFFFFF 0xFEDCBA98");
    EXPECT_EQ(fake().starts[1].vars["FB_VIEWER_START"], "background");
    // No socket here: an inherited number must not reach the viewer.
    EXPECT_EQ(fake().starts[1].unset, std::vector<std::string>{"FB_VIEWER_INPUT_FD"});
}

// The program name goes into the title unaltered, and the title must stay a single argv entry. If
// blanks split or trimmed it, the block name and process id would move to other positions.
TEST_F(Lifecycle, TheTitleIsOneArgumentWhateverItsBlanks)
{
    for (const char *program : {"/opt/my  game", " lead", "trail ", "tab\there", "a b c"}) {
        SCOPED_TRACE(program);
        // The reset puts the counter back to 0, which is why each round expects the suffix :0.
        reset_fake_and_library();
        fake().program = program;
        ASSERT_EQ(fb_open(1), 0u);
        ASSERT_EQ(fake().starts.size(), 1u);
        EXPECT_EQ(fake().starts[0].argv,
                  (std::vector<std::string>{"/opt/viewer/Tevlar.Exe", std::string(program) + ":0",
                                            "0x00001234", "0x0000002A"}));
        fb_close();
    }
}

// The third sleep brings the answer and the wait must stop there, without a fourth.
TEST_F(Lifecycle, WaitEndsAtTheFirstPollThatSeesTheAnswer)
{
    fake().ack_on_sleep = 3;
    ASSERT_EQ(fb_open(1), 0u);
    EXPECT_EQ(fake().sleeps, 3);
}

// A timeout is reported but does not undo the open: the block stays available for drawing.
TEST_F(Lifecycle, AViewerThatNeverAnswersTimesOutWithThePictureOpen)
{
    fake().ack_on_sleep = 0;
    EXPECT_EQ(fb_open(1), uint32_t{ETIMEDOUT});
    // 200 sleeps over 6000 ms make 30 ms a poll; a change to either the interval or the limit
    // shows up here.
    EXPECT_EQ(fake().sleeps, 200);
    EXPECT_EQ(fake().now_ns, 6000 * kFakeMs);
    EXPECT_STREQ(fb_viewer_message(),
                 "Tevlar.Exe did not acknowledge the picture within 6 s (stopped, or too slow to "
                 "start)");
    EXPECT_NE(fb_block(), nullptr);
}

// One service made to fail, and how far the open had come by then. The error is a pointer to the
// fake's field, so a single loop can set and clear a different one for each row.
struct FailureCase {
    const char *service;
    uint32_t FakePlatform::*error;
    bool block_kept;
    bool registered;
    uint32_t titles_used;
};

// The rows follow the order of the steps in an open. Once allocation succeeds the block is kept,
// once exit_add succeeds the handler is registered, and a title number is spent before the search,
// so a failed search or start has used one.
const FailureCase kFailures[] = {
    {"alloc", &FakePlatform::alloc_error, false, false, 0},
    {"info", &FakePlatform::info_error, true, false, 0},
    {"exit_add", &FakePlatform::exit_add_error, true, false, 0},
    {"fork_add", &FakePlatform::fork_add_error, true, true, 0},
    {"search", &FakePlatform::search_error, true, true, 1},
    {"start", &FakePlatform::start_error, true, true, 1},
};

// A failure after allocation leaves a picture that can be drawn on without a viewer, and fb_close
// must still release it exactly once.
TEST_F(Lifecycle, EachFailingServiceIsReportedWithItsCode)
{
    for (const FailureCase &c : kFailures) {
        SCOPED_TRACE(c.service);
        reset_fake_and_library();
        // ENOSPC serves for every service, so the result shows that the code is passed on
        // unchanged and not replaced by one of the library's own.
        fake().*c.error = ENOSPC;
        EXPECT_EQ(fb_open(1), uint32_t{ENOSPC});
        EXPECT_EQ(fake().starts.size(), 0u);
        EXPECT_EQ(fake().sleeps, 0);
        EXPECT_EQ(fb_state.open_count, c.titles_used);
        EXPECT_EQ(fake().registered, c.registered);
        EXPECT_EQ(fb_block() != nullptr, c.block_kept);
        if (c.block_kept) {
            fb_line(0, 0, 9, 0); // drawing works without a viewer
            EXPECT_EQ(fb_block()->pixels[0][9], 255);
            // The failed open still took the surface, so a second call gets 1 and does not try for
            // a viewer again. Only a close makes a new attempt possible.
            EXPECT_EQ(fb_open(1), 1u) << "the surface counts as open";
        }
        // The fault is cleared before the close so that the open at the end of the round can
        // succeed.
        fake().*c.error = 0;
        fb_close();
        EXPECT_EQ(fake().frees, c.block_kept ? 1 : 0);
        EXPECT_EQ(fb_block(), nullptr);
        EXPECT_EQ(fb_open(1), 0u) << "a later open starts afresh";
    }
}

// After a fork both processes would hold the same shared block. The fork routine makes the child
// drop it without touching either flag, since the parent and its viewer still use them.
TEST_F(Lifecycle, ForkedChildInheritsNoSurface)
{
    ASSERT_EQ(fb_open(1), 0u);
    FrameBlock *b = fb_block();
    // Set to the acknowledged state, so that a stray write by the child's release or drawing would
    // show in the checks below.
    b->frame_flag = FB_FLAG_SEEN;
    ASSERT_NE(fake().fork_routine, nullptr);
    fake().fork_routine(); // as in the child, just after fork()
    EXPECT_EQ(fake().frees, 1) << "the child lets go of its copy";
    EXPECT_EQ(fb_block(), nullptr);
    fb_box(0, 0, 9, 9); // drawing in the child does nothing
    EXPECT_EQ(b->pixels[0][0], 0);
    EXPECT_EQ(b->frame_flag, uint32_t{FB_FLAG_SEEN}) << "no word to the parent's viewer";
    EXPECT_EQ(b->palette_flag, uint32_t{FB_FLAG_CHANGED});
    EXPECT_EQ(fb_open(1), 0u) << "the child may open a picture of its own";
    EXPECT_EQ(fake().starts.size(), 2u);
}

// Closing must finish an open frame before it marks the picture as gone. Otherwise the sequence
// would stay odd, and the open frame could carry over into the next picture.
TEST_F(Lifecycle, CloseInsideAFrameEndsItSoTheLastDrawingIsShown)
{
    ASSERT_EQ(fb_open(1), 0u);
    FrameBlock *b = fb_block();
    fb_frame_begin();
    fb_box(0, 0, 9, 9);
    EXPECT_EQ(fb_close(), 0u);
    // The begin makes the sequence 1 and the end that the close supplies makes it 2.
    EXPECT_EQ(b->frame_sequence, 2u) << "even: the frame is whole";
    EXPECT_EQ(b->frame_flag, uint32_t{FB_FLAG_GONE});
    ASSERT_EQ(fb_open(1), 0u);
    fb_box(0, 0, 9, 9);
    // If the frame were still counted as open, this box would not be announced to the new viewer
    // at once.
    EXPECT_EQ(fb_block()->frame_flag, uint32_t{FB_FLAG_CHANGED}) << "no frame left open";
}

// Fixes the event record byte by byte, with the numbers stored low byte first: 10 02 is 0x0210,
// which is 528, and FF FF read as a signed 16-bit number is -1.
TEST(EventRecord, LayoutAndByteOrder)
{
    const uint8_t bytes[16] = {FB_EV_KEY_DOWN,
                               FB_MOD_SHIFT | FB_MOD_GUI,
                               3,
                               FB_EVF_REPEAT,
                               0x3A,
                               0x00,
                               0x00,
                               0x40, // FB_KEY_F1
                               0xFF,
                               0xFF,
                               0x10,
                               0x02, // x -1, y 528
                               0x78,
                               0x56,
                               0x34,
                               0x12};
    FbEvent e;
    // Padding or a wider field would shift what follows it, so the size is checked at compile time
    // before the copy.
    static_assert(sizeof e == sizeof bytes);
    std::memcpy(&e, bytes, sizeof e);
    EXPECT_EQ(e.type, FB_EV_KEY_DOWN);
    EXPECT_EQ(e.mods, FB_MOD_SHIFT | FB_MOD_GUI);
    EXPECT_EQ(e.button, 3);
    EXPECT_EQ(e.flags, FB_EVF_REPEAT);
    EXPECT_EQ(e.key, FB_KEY_F1);
    EXPECT_EQ(e.x, -1);
    EXPECT_EQ(e.y, 528);
    EXPECT_EQ(e.time_ms, 0x12345678u);
}

// Without a channel to the viewer the input calls must still return, with results that mean
// nothing has happened. Enabling has two distinct errors: EBADF before an open, and the socket's
// own error after it.
TEST_F(Lifecycle, InputCallsWithoutAChannel)
{
    FbEvent e;
    EXPECT_EQ(fb_input_enable(0), uint32_t{EBADF}) << "no picture";
    ASSERT_EQ(fb_open(1), 0u);
    EXPECT_EQ(fb_input_enable(0), uint32_t{ENOSYS}) << "the socket's own failure";
    EXPECT_EQ(fb_poll_event(&e), 0);
    EXPECT_EQ(fb_wait_event(&e, 10), 0);
    EXPECT_EQ(fb_event_fd(), -1);
    EXPECT_EQ(fb_key_down('a'), 0);
    // Starting at 0 shows that fb_mouse really writes -1 to both, a position outside the picture.
    int x = 0, y = 0;
    EXPECT_EQ(fb_mouse(&x, &y), 0u);
    EXPECT_EQ(x, -1);
    EXPECT_EQ(y, -1);
}

// The result 1 means already open. The changed color must survive, because setting up the block
// again would put back 255.
TEST_F(Lifecycle, SecondOpenChangesNothing)
{
    ASSERT_EQ(fb_open(1), 0u);
    fb_set_color(7);
    EXPECT_EQ(fb_open(1), 1u);
    EXPECT_EQ(fake().allocs, 1);
    EXPECT_EQ(fake().starts.size(), 1u);
    EXPECT_EQ(fb_state.open_count, 1u);
    EXPECT_EQ(fb_block()->current_color, 7);
}

// An ordinary close sets the frame flag to 2 but leaves the palette flag at 1, unlike the exit
// handler, which sets both to 2.
TEST_F(Lifecycle, CloseTellsTheViewerAndReleasesOnce)
{
    ASSERT_EQ(fb_open(1), 0u);
    FrameBlock *b = fb_block();
    EXPECT_EQ(fb_close(), 0u);
    EXPECT_EQ(b->frame_flag, 2u);
    EXPECT_EQ(b->palette_flag, 1u);
    EXPECT_EQ(fb_block(), nullptr);
    EXPECT_EQ(fake().frees, 1);
    EXPECT_FALSE(fake().registered);

    // The second close returns before the release and the handler removal, so both counts stay at
    // 1.
    EXPECT_EQ(fb_close(), 0u) << "a second close does nothing";
    EXPECT_EQ(fake().frees, 1);
    EXPECT_EQ(fake().exit_removes, 1);
}

// With nothing registered, removing the exit handler fails, and that error becomes the result of
// the close. The surface is still marked closed, and no block is freed.
TEST_F(Lifecycle, CloseWhenNeverOpenedReportsTheRemoval)
{
    EXPECT_EQ(fb_close(), uint32_t{ENOENT});
    EXPECT_EQ(fb_state.closed, 1u);
    EXPECT_EQ(fake().frees, 0);
}

// Each open after a close takes the next title number, written in hex without leading zeros: the
// 17th title ends in 10 and the 27th in 1A.
TEST_F(Lifecycle, ReopenAfterCloseStartsANewViewerWithTheNextTitle)
{
    for (int i = 0; i < 27; ++i) {
        ASSERT_EQ(fb_open(1), 0u);
        ASSERT_EQ(fb_close(), 0u);
    }
    ASSERT_EQ(fake().starts.size(), 27u);
    EXPECT_EQ(title_of(fake().starts[0]), "DEMO:0");
    EXPECT_EQ(title_of(fake().starts[2]), "DEMO:2");
    EXPECT_EQ(title_of(fake().starts[16]), "DEMO:10");
    EXPECT_EQ(title_of(fake().starts[26]), "DEMO:1A");
    // Each close removes the exit handler, so each open has to register it again.
    EXPECT_EQ(fake().exit_adds, 27);
}

// The name gives way, never the counter, since the counter is what tells the titles apart. Here
// 256 characters of the name and the three of :1A make 259.
TEST_F(Lifecycle, LongProgramNameIsCutSoTheCounterFits)
{
    fake().program = std::string(300, 'p');
    // Presetting the counter gives a suffix of two digits, so the cut has to follow the real
    // length of the suffix.
    fb_state.open_count = 0x1A;
    ASSERT_EQ(fb_open(1), 0u);
    std::string title = title_of(fake().starts[0]);
    EXPECT_EQ(title.size(), 259u);
    EXPECT_EQ(title.substr(256), ":1A");
}

// The exit handler releases the block but does not mark the surface closed. Later drawing finds no
// block and does nothing, and a later open is turned away with 1.
TEST_F(Lifecycle, ExitHandlerReleasesAnOpenSurface)
{
    ASSERT_EQ(fb_open(1), 0u);
    FrameBlock *b = fb_block();
    fb_exit_handler(0);
    EXPECT_EQ(b->frame_flag, 2u);
    EXPECT_EQ(b->palette_flag, 2u);
    EXPECT_EQ(fake().frees, 1);
    EXPECT_EQ(fb_block(), nullptr);
    // b is still read after the release, so this relies on the fake leaving the freed bytes
    // readable.
    fb_line(0, 0, 5, 5); // must not touch the freed block
    EXPECT_EQ(b->frame_flag, 2u);
    EXPECT_EQ(fb_open(1), 1u) << "the released block still counts as taken";
    fb_exit_handler(0);
    EXPECT_EQ(fake().frees, 1);
}

// After a close the handler must not release or mark the block again. The palette flag still at 1
// proves it, as a working handler would have made it 2.
TEST_F(Lifecycle, ExitHandlerAfterCloseDoesNothing)
{
    ASSERT_EQ(fb_open(1), 0u);
    FrameBlock *b = fb_block();
    fb_close();
    fb_exit_handler(0);
    EXPECT_EQ(b->palette_flag, 1u);
    EXPECT_EQ(fake().frees, 1);
}

// ---- a viewer on the socket, on the fake clock ---------------------------------

constexpr char kDir[] = "/tmp/shots";
constexpr char kGif[] = "/tmp/run.gif";

// The scripted viewer: it says at 10 ms whether it writes files (STATUS),
// and acknowledges at ack_ms unless that is never.
class ScriptedViewer : public Lifecycle
{
  protected:
    // The base reset comes first because it would also undo the channel setting. The two variables
    // live in the real environment, which the reset does not cover.
    void SetUp() override
    {
        Lifecycle::SetUp();
        fake().channel = true;
        forget_files();
    }
    // Cleared again here so that tests that run later in the same process do not ask for files.
    void TearDown() override
    {
        forget_files();
    }
    static void forget_files()
    {
        unsetenv("FB_VIEWER_SNAPSHOTS");
        unsetenv("FB_VIEWER_RECORD");
    }
    // The files the viewer is asked for, as its environment names them.
    static void ask_files(bool snapshots, bool recording)
    {
        if (snapshots)
            setenv("FB_VIEWER_SNAPSHOTS", kDir, 1);
        if (recording)
            setenv("FB_VIEWER_RECORD", kGif, 1);
    }
    // Scripts the viewer's status and acknowledgement in fake time. Call it after a reset and
    // before fb_open. kFakeNever is a marker and not a number of milliseconds, so it must not be
    // multiplied.
    static void says_status(bool files, uint64_t ack_ms = 20)
    {
        FbEvent status = fb::wire_message(fb::kWireStatus);
        status.x = files ? fb::kWireStatusFiles : 0;
        fake_send(10 * kFakeMs, status);
        fake().ack_ns = ack_ms == kFakeNever ? kFakeNever : ack_ms * kFakeMs;
    }
};

// Only the acknowledgement ends the wait with success; a status message alone does not. The
// picture must stay drawable and closable whichever way the wait ends.
TEST_F(ScriptedViewer, OpenGivesUpOnAnAcknowledgementAfterSixSecondsAndSaysSo)
{
    const std::string timed_out =
        "Tevlar.Exe did not acknowledge the picture within 6 s (stopped, or too slow to start)";
    // The returned times are rounded up to the next 30 ms poll: an answer at 40 ms is seen at 60,
    // and one at 5990 is still seen by the last look at 6000.
    struct Case {
        const char *name;
        bool says_status;
        uint64_t ack_ms;
        uint32_t err;
        uint64_t returned_ms;
        std::string message;
    } cases[] = {
        {"acknowledges at the last moment", true, 5990, 0, 6000, ""},
        {"says it shows the picture, never acknowledges", true, kFakeNever, ETIMEDOUT, 6000,
         timed_out},
        {"says nothing, acknowledges", false, 40, 0, 60, ""},
        {"says nothing, never acknowledges", false, kFakeNever, ETIMEDOUT, 6000, timed_out},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The reset winds the fake clock back to 0, so the times in each case count from the start
        // of its own open.
        reset_fake_and_library();
        fake().channel = true;
        if (c.says_status)
            says_status(false, c.ack_ms);
        else
            fake().ack_ns = c.ack_ms == kFakeNever ? kFakeNever : c.ack_ms * kFakeMs;
        EXPECT_EQ(fb_open(1), c.err);
        EXPECT_EQ(fake().now_ns, c.returned_ms * kFakeMs);
        EXPECT_EQ(fb_viewer_message(), c.message);
        fb_box(0, 0, 9, 9); // the picture is drawable either way
        ASSERT_NE(fb_block(), nullptr);
        EXPECT_EQ(fb_block()->pixels[9][9], 255);
        EXPECT_EQ(fb_close(), 0u) << "and closable";
        EXPECT_EQ(fb_block(), nullptr);
    }
}

// An open socket is no proof of life, because a child of the viewer can hold it. The end of the
// process itself decides, and the open reports it with ESRCH instead of waiting out the six
// seconds.
TEST_F(ScriptedViewer, AViewerThatEndedWhileStartingIsNotAliveThoughItsSocketStaysOpen)
{
    // Its own child still holds its end of the socket.
    fake().ends_ns = 100 * kFakeMs;
    EXPECT_EQ(fb_open(1), uint32_t{ESRCH});
    EXPECT_EQ(fb_viewer_alive(), 0);
    EXPECT_STREQ(fb_viewer_message(),
                 "Tevlar.Exe ended while starting (killed by signal 9, Killed)");
    EXPECT_EQ(fb_close(), 0u);
}

// A close waits only for a viewer that said it writes files, until DONE arrives, its end closes or
// five seconds pass. A missing DONE after five seconds is ETIMEDOUT. A viewer that ends early is
// ESRCH only if a recording was asked for; for snapshots alone it counts as success.
TEST_F(ScriptedViewer, CloseWaitsFiveSecondsForTheFilesAndSaysWhichAreNotConfirmed)
{
    const std::string late = "Tevlar.Exe did not say within 5 s that its files were whole; not "
                             "confirmed: ";
    const std::string gone = "Tevlar.Exe ended before it said that its files were whole; not "
                             "confirmed: ";
    const std::string both =
        std::string("the final picture in ") + kDir + ", the recording " + kGif;
    struct Case {
        const char *name;
        bool snapshots, recording;
        bool files;         // what the viewer said
        uint64_t done_ms;   // after the close began; kFakeNever: no DONE
        uint64_t closes_ms; // the viewer's end closes, likewise
        uint32_t err;
        uint64_t waited_ms;
        std::string message;
    } cases[] = {
        {"DONE just in time", true, true, true, 4990, kFakeNever, 0, 4990, ""},
        {"DONE before the close", true, false, true, 0, kFakeNever, 0, 0, ""},
        {"no DONE from a viewer that stays", true, true, true, kFakeNever, kFakeNever, ETIMEDOUT,
         5000, late + both},
        {"no DONE, the pictures alone", true, false, true, kFakeNever, kFakeNever, ETIMEDOUT, 5000,
         late + "the final picture in " + kDir},
        {"no DONE, the recording alone", false, true, true, kFakeNever, kFakeNever, ETIMEDOUT, 5000,
         late + "the recording " + kGif},
        {"it ends without DONE while recording", true, true, true, kFakeNever, 1000, ESRCH, 1000,
         gone + both},
        {"it ends without DONE, no recording", true, false, true, kFakeNever, 1000, 0, 1000, ""},
        {"it ended before the close", false, true, true, kFakeNever, 0, ESRCH, 0,
         gone + "the recording " + kGif},
        {"a viewer that writes no files", false, false, false, kFakeNever, kFakeNever, 0, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset_fake_and_library();
        fake().channel = true;
        forget_files();
        // The files are named in the environment before the open, since that is when the viewer is
        // started.
        ask_files(c.snapshots, c.recording);
        says_status(c.files);
        ASSERT_EQ(fb_open(1), 0u);
        // Taken after the open, so the waits below measure the close alone.
        const uint64_t start = fake().now_ns;
        if (c.done_ms != kFakeNever)
            fake_send(start + c.done_ms * kFakeMs, fb::wire_message(fb::kWireDone));
        if (c.closes_ms != kFakeNever)
            fake().closes_ns = start + c.closes_ms * kFakeMs;
        EXPECT_EQ(fb_close(), c.err);
        const uint64_t waited = fake().now_ns - start;
        EXPECT_GE(waited, c.waited_ms * kFakeMs);
        // Up to 2 ms over is accepted, so the test does not depend on how finely the close polls.
        EXPECT_LE(waited, c.waited_ms * kFakeMs + 2 * kFakeMs);
        EXPECT_EQ(fb_viewer_message(), c.message);
        EXPECT_EQ(fb_block(), nullptr) << "closed all the same";
        EXPECT_EQ(fb_open(1), 0u) << "and it may be opened again";
        fb_close();
    }
}

// The event loop takes the viewer's end as an event before the close. The close must remember that
// loss and still report the unconfirmed recording, though there is nothing left to read.
TEST_F(ScriptedViewer, ARecordingLostWhileTheProgramTookEventsIsToldAtTheClose)
{
    ask_files(false, true);
    // Input can be enabled only after the viewer has announced it, so the hello carries the
    // version and the input feature and arrives before the open returns.
    FbEvent hello = fb::wire_message(fb::kWireHello);
    hello.key = fb::kWireVersion;
    hello.x = fb::kWireFeatureInput;
    fake_send(5 * kFakeMs, hello);
    says_status(true);
    ASSERT_EQ(fb_open(1), 0u);
    ASSERT_EQ(fb_input_enable(0), 0u);
    // The end comes 100 ms from now, well within the 1000 ms the wait below allows.
    fake().closes_ns = fake().now_ns + 100 * kFakeMs;
    FbEvent e;
    ASSERT_EQ(fb_wait_event(&e, 1000), 1);
    ASSERT_EQ(e.type, FB_EV_VIEWER_GONE);
    EXPECT_EQ(fb_close(), uint32_t{ESRCH});
    EXPECT_EQ(fb_viewer_message(), std::string("Tevlar.Exe ended before it said that its files "
                                               "were whole; not confirmed: the recording ") +
                                       kGif);
}

// The release at exit keeps the same limits as fb_close. It also writes the message to standard
// error, with a prefix and a newline, because the program may no longer be able to ask for it.
TEST_F(ScriptedViewer, TheExitTimeReleaseWaitsAlikeAndSaysItOnStandardError)
{
    struct Case {
        const char *name;
        uint64_t closes_ms;
        uint64_t waited_ms;
        std::string message;
    } cases[] = {
        {"no DONE", kFakeNever, 5000,
         std::string("Tevlar.Exe did not say within 5 s that its files were whole; not confirmed: "
                     "the recording ") +
             kGif},
        {"it ends without DONE", 300, 300,
         std::string("Tevlar.Exe ended before it said that its files were whole; not confirmed: "
                     "the recording ") +
             kGif},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        reset_fake_and_library();
        fake().channel = true;
        forget_files();
        ask_files(false, true);
        says_status(true);
        ASSERT_EQ(fb_open(1), 0u);
        const uint64_t start = fake().now_ns;
        // Set relative to the end of the open, so the viewer is still there when the exit handler
        // begins to wait.
        if (c.closes_ms != kFakeNever)
            fake().closes_ns = start + c.closes_ms * kFakeMs;
        fb_exit_handler(0);
        const uint64_t waited = fake().now_ns - start;
        EXPECT_GE(waited, c.waited_ms * kFakeMs);
        EXPECT_LE(waited, c.waited_ms * kFakeMs + 2 * kFakeMs);
        EXPECT_EQ(fake().standard_error, "framebuffer: " + c.message + "\n");
        EXPECT_EQ(fb_viewer_message(), c.message);
    }
}

// A DONE that arrives during the wait, here after 50 ms, ends it quietly: nothing is printed and
// no message is left behind.
TEST_F(ScriptedViewer, AFinishedViewerLeavesStandardErrorAlone)
{
    ask_files(true, true);
    says_status(true);
    ASSERT_EQ(fb_open(1), 0u);
    fake_send(fake().now_ns + 50 * kFakeMs, fb::wire_message(fb::kWireDone));
    fb_exit_handler(0);
    EXPECT_EQ(fake().standard_error, "");
    EXPECT_STREQ(fb_viewer_message(), "");
}

} // namespace
