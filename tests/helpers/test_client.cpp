// SPDX-License-Identifier: MIT
// test_client - a client program for the process tests. Its one argument
// says how it uses the library; it prints what it saw on standard output.
//   close       open, close, exit
//   exit        open, exit without closing
//   term        open, then die by SIGTERM without closing
//   cycles N    N times open and close
//   hold        open, then wait for a line on standard input and exit
//   fork HOW    open, fork a child that draws and then ends by HOW (exit,
//               term or exec), then draw, report the flags and close
//   input HOW   open and ask for input, then: "enable" reports the answer;
//               "flood" waits until the viewer's report says it has
//               flooded us, reads every event and reports the DROPPED
//               events and the state; "steps" reads events up to
//               FB_EV_FOCUS_OUT and reports after each the keys a, b and c
//               held and the buttons, "keys=ab buttons=5"; "gone" waits for the viewer
//               to go; "hold" waits for a line on standard input;
//               "display" draws two frames, each paced by
//               fb_frame_wait(FB_FRAME_DISPLAY), then reports the events
//               that came meanwhile; "display-close" closes the picture
//               before it looks for them; "pace" draws 30 frames, each
//               paced so, and reports the shortest time between two
//               returns, "shortest_us=N"
//   background  as hold, with the viewer in the background (fb_open(0))
//   viewer      open (with the title in FB_TEST_TITLE, if set), report
//               "alive=N message=TEXT", then take commands, a line each:
//               "alive" and "message" report again, "title NAME" (or
//               "title" alone for NULL), "linger K", "draw [COLOUR]", "hand" (a
//               frame whose pixels are written into the block by hand),
//               "noise SEED", "palette SEED" (all 256 colours anew), "save PATH",
//               "close", "exit"
#include "framebuffer.h"

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// Children of this process, zombies included.
int count_children()
{
    int count = 0;
    DIR *proc = opendir("/proc");
    if (!proc)
        return -1;
    while (dirent *e = readdir(proc)) {
        char path[300];
        std::snprintf(path, sizeof path, "/proc/%s/stat", e->d_name);
        FILE *f = std::fopen(path, "r");
        if (!f)
            continue;
        int pid = 0, ppid = 0;
        char state = 0;
        // The command name may hold blanks; the fields after it follow ')'.
        char line[1024] = {};
        if (std::fgets(line, sizeof line, f)) {
            const char *close = std::strrchr(line, ')');
            if (close && std::sscanf(line, "%d", &pid) == 1 &&
                std::sscanf(close + 1, " %c %d", &state, &ppid) == 2 && ppid == getpid())
                ++count;
        }
        std::fclose(f);
    }
    closedir(proc);
    return count;
}

void open_and_report(int foreground = 1)
{
    uint32_t rc = fb_open(foreground);
    std::printf("open=%u children=%d\n", rc, count_children());
    std::fflush(stdout);
}

[[noreturn]] void child_ends(const char *how)
{
    std::printf("child block=%s events=%s\n", fb_block() ? "open" : "none",
                fb_event_fd() >= 0 ? "open" : "none");
    std::fflush(stdout);
    fb_set_color(1);
    fb_box(0, 0, 9, 9); // nothing to draw into
    if (std::strcmp(how, "term") == 0)
        raise(SIGTERM);
    if (std::strcmp(how, "exec") == 0)
        execl("/bin/true", "true", static_cast<char *>(nullptr));
    std::exit(0);
}

// The parent's block after its child has ended: the child must have left
// the flags and pixels alone.
int fork_and_draw(const char *how)
{
    pid_t child = fork();
    if (child < 0)
        return 1;
    if (child == 0)
        child_ends(how);
    int status = 0;
    waitpid(child, &status, 0);
    FrameBlock *block = fb_block();
    if (!block)
        return 1;
    std::printf("after child frame_flag=%u palette_flag=%u pixel=%u\n", block->frame_flag,
                block->palette_flag, block->pixels[5][5]);
    fb_line(0, 0, 639, 0);
    std::printf("close=%u\n", fb_close());
    return 0;
}

// Waits until the test viewer's report (FB_TEST_REPORT) says it has sent
// its flood of events; false after 30 s.
bool flooded()
{
    const char *report = std::getenv("FB_TEST_REPORT");
    for (int i = 0; report && i < 6000; ++i) {
        if (FILE *f = std::fopen(report, "r")) {
            char line[256];
            bool found = false;
            while (!found && std::fgets(line, sizeof line, f))
                found = std::strcmp(line, "input flooded=1\n") == 0;
            std::fclose(f);
            if (found)
                return true;
        }
        struct timespec pause = {0, 5000000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

uint64_t monotonic_us()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000000u + uint64_t(t.tv_nsec) / 1000u;
}

int read_input(const char *how)
{
    std::printf("enable=%u\n", fb_input_enable(0));
    std::fflush(stdout);
    FbEvent e;
    if (std::strcmp(how, "flood") == 0) {
        if (!flooded())
            return 1;
        int events = 0, dropped = 0;
        while (fb_wait_event(&e, 500)) {
            ++events;
            dropped += e.type == FB_EV_DROPPED;
        }
        int x = 0, y = 0;
        fb_mouse(&x, &y);
        std::printf("dropped_events=%d some_events=%d a=%d b=%d x=%d mouse=%d,%d\n", dropped,
                    events > 1, fb_key_down('a'), fb_key_down('b'), fb_key_down('x'), x, y);
    } else if (std::strcmp(how, "steps") == 0) {
        while (fb_wait_event(&e, 30000) && e.type != FB_EV_FOCUS_OUT) {
            std::printf("keys=");
            for (const char *key = "abc"; *key; ++key)
                if (fb_key_down(uint32_t(*key)))
                    std::putchar(*key);
            std::printf(" buttons=%u\n", fb_mouse(nullptr, nullptr));
        }
    } else if (std::strcmp(how, "gone") == 0) {
        int got, type;
        do { // what the window passed on before it went
            got = fb_wait_event(&e, 10000);
            type = e.type;
        } while (got && type != FB_EV_VIEWER_GONE);
        int then = fb_poll_event(&e);
        std::printf("got=%d type=%d then=%d fd=%d\n", got, type, then, fb_event_fd());
        std::fflush(stdout);
    } else if (std::strcmp(how, "hold") == 0) {
        std::fflush(stdout);
        std::getchar();
    } else if (std::strcmp(how, "pace") == 0) {
        uint64_t shortest = UINT64_MAX, last = 0;
        for (int i = 0; i < 30; ++i) {
            fb_frame_begin();
            fb_line(0, 0, 639, uint32_t(i));
            fb_frame_end();
            fb_frame_wait(FB_FRAME_DISPLAY);
            uint64_t now = monotonic_us();
            if (last && now - last < shortest)
                shortest = now - last;
            last = now;
        }
        std::printf("shortest_us=%llu\n", static_cast<unsigned long long>(shortest));
    } else if (std::strncmp(how, "display", 7) == 0) {
        for (int i = 0; i < 2; ++i) {
            fb_frame_begin();
            fb_line(0, 0, 639, 0);
            fb_frame_end();
            fb_frame_wait(FB_FRAME_DISPLAY);
        }
        if (std::strcmp(how, "display-close") == 0)
            std::printf("close=%u\n", fb_close());
        std::printf("events=");
        while (fb_poll_event(&e))
            std::printf("%d:%u ", e.type, e.key);
        std::printf("held=%d\n", fb_key_down('p'));
    }
    std::printf("close=%u\n", fb_close());
    return 0;
}

void report_viewer()
{
    std::printf("alive=%d message=%s\n", fb_viewer_alive(), fb_viewer_message());
    std::fflush(stdout);
}

int follow_commands()
{
    report_viewer();
    char line[512];
    while (std::fgets(line, sizeof line, stdin)) {
        line[std::strcspn(line, "\n")] = '\0';
        if (std::strcmp(line, "alive") == 0 || std::strcmp(line, "message") == 0) {
            report_viewer();
        } else if (std::strncmp(line, "title", 5) == 0) {
            fb_set_title(line[5] ? line + 6 : nullptr);
        } else if (std::strncmp(line, "linger ", 7) == 0) {
            fb_set_linger(std::atoi(line + 7));
        } else if (std::strncmp(line, "draw", 4) == 0) {
            fb_set_color(line[4] ? std::atoi(line + 5) : 1);
            fb_box(10, 10, 100, 100);
        } else if (std::strcmp(line, "hand") == 0 && fb_block()) {
            fb_frame_begin();
            for (int y = 20; y < 40; ++y)
                std::memset(fb_block()->pixels[y] + 20, 200, 30);
            fb_frame_end();
        } else if (std::strncmp(line, "noise ", 6) == 0) {
            // A picture deflate can do nothing with: the largest file.
            static uint8_t noise[FB_HEIGHT][FB_WIDTH];
            uint32_t seed = static_cast<uint32_t>(std::atoi(line + 6));
            for (auto &row : noise)
                for (uint8_t &p : row)
                    p = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
            fb_put_pixels(0, 0, FB_WIDTH, FB_HEIGHT, &noise[0][0], FB_WIDTH);
        } else if (std::strncmp(line, "palette ", 8) == 0) {
            uint32_t seed = static_cast<uint32_t>(std::atoi(line + 8));
            for (uint32_t i = 0; i < FB_PALETTE_SIZE; ++i) {
                seed = seed * 1103515245u + 12345u;
                fb_set_palette(i, uint8_t(seed >> 24), uint8_t(seed >> 16), uint8_t(seed >> 8));
            }
        } else if (std::strncmp(line, "save ", 5) == 0) {
            std::printf("save=%u\n", fb_save_png(line + 5));
        } else if (std::strcmp(line, "close") == 0) {
            std::printf("close=%u\n", fb_close());
        } else if (std::strcmp(line, "exit") == 0) {
            std::fflush(stdout);
            std::exit(0);
        }
        std::printf("done %s\n", line);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 2)
        return 2;
    const char *how = argv[1];
    if (const char *title = std::getenv("FB_TEST_TITLE"))
        fb_set_title(title);
    if (std::strcmp(how, "cycles") == 0) {
        int n = argc > 2 ? std::atoi(argv[2]) : 1;
        for (int i = 0; i < n; ++i) {
            open_and_report();
            std::printf("close=%u\n", fb_close());
        }
        return 0;
    }
    open_and_report(std::strcmp(how, "background") == 0 ? 0 : 1);
    if (std::strcmp(how, "close") == 0) {
        std::printf("close=%u\n", fb_close());
    } else if (std::strcmp(how, "exit") == 0) {
        std::exit(0);
    } else if (std::strcmp(how, "term") == 0) {
        raise(SIGTERM);
    } else if (std::strcmp(how, "hold") == 0 || std::strcmp(how, "background") == 0) {
        std::getchar();
    } else if (std::strcmp(how, "fork") == 0 && argc > 2) {
        return fork_and_draw(argv[2]);
    } else if (std::strcmp(how, "input") == 0 && argc > 2) {
        return read_input(argv[2]);
    } else if (std::strcmp(how, "viewer") == 0) {
        return follow_commands();
    }
    return 0;
}
