// SPDX-License-Identifier: MIT
// test_viewer - built as "Tevlar.Exe" for the process tests. It checks what
// the client hands it, acknowledges, waits for the client to go and appends
// what it found to the file named by FB_TEST_REPORT:
//   start title=T problems=P start=S
//   viewer pid=N stderr=null|tty|other
//   end frame_flag=F palette_flag=G
//   input client_gone=1        (with FB_TEST_INPUT)
// P lists every check that failed, or "none". With FB_TEST_LINGER set it
// stays on for 20 s after the client has gone, as a window would.
// FB_TEST_INPUT scripts the input socket, through the real viewer's end of
// it: "flood" says hello, waits to be asked for events, sends 10,000 of
// them at once (ending with 'a' and 'b' held, the pointer at (5, 6)) and
// then answers requests for the state; "gone" says hello, waits to be asked
// and ends; "every" says hello, waits to be asked, sends one event of each
// type (see send_every_type) and ends; "newer" says hello in a later
// protocol version, offering input, and waits for the client to go;
// "shown" says hello, reports each frame the client says is ready ("frame
// number=N asks=A") and answers one that asks to be told it is shown with
// a key 'p' pressed and released first; "refresh" answers every frame
// that asks at once, saying it was shown at the display's refresh, as a
// driver that does not wait for one; "steps:S" says hello, waits to be
// asked and sends the steps S, separated by spaces ("+a" key 'a' down, "*a"
// down again as a repeat, "-a" up; "+1" button 1 down at (1, 2), "-1" up),
// then FB_EV_FOCUS_OUT to mark the end; "unacknowledged" says hello but
// never acknowledges, as a viewer stopped while it starts, and waits for
// the client to go. A flood is followed by the line "input flooded=1".
// Without it the socket is left alone, as an older viewer does.
#include "framebuffer.h"
#include "input_link.h"
#include "wire.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/shm.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace
{

std::string g_problems;

void problem(const char *what)
{
    g_problems += g_problems.empty() ? "" : ",";
    g_problems += what;
}

bool parse_hex8(const char *text, uint32_t *value)
{
    if (std::strlen(text) != 10 || text[0] != '0' || text[1] != 'x')
        return false;
    for (const char *p = text + 2; *p; ++p)
        if (!std::strchr("0123456789ABCDEF", *p))
            return false;
    *value = static_cast<uint32_t>(std::strtoul(text + 2, nullptr, 16));
    return true;
}

bool opening_contents_ok(const FrameBlock *b)
{
    if (b->block_size != FB_BLOCK_SIZE || b->draw_mode != 0 || b->current_color != 255 ||
        b->palette_count != 256 || b->frame_flag != 1 || b->palette_flag != 1)
        return false;
    for (int i = 0; i < FB_PALETTE_SIZE; ++i)
        if (b->palette[i].blue != 255 - i || b->palette[i].red != 255 - i)
            return false;
    for (int y = 0; y < FB_HEIGHT; ++y)
        for (int x = 0; x < FB_WIDTH; ++x)
            if (b->pixels[y][x] != 0)
                return false;
    return true;
}

bool is_devnull(int fd)
{
    struct stat in, null;
    return fstat(fd, &in) == 0 && stat("/dev/null", &null) == 0 && in.st_rdev == null.st_rdev &&
           S_ISCHR(in.st_mode);
}

// Descriptors other than 0, 1, 2, `own` and `input` (the directory
// stream's excluded).
int stray_descriptors(int own, int input)
{
    int count = 0;
    DIR *d = opendir("/proc/self/fd");
    if (!d)
        return -1;
    while (dirent *e = readdir(d)) {
        int fd = std::atoi(e->d_name);
        if (e->d_name[0] != '.' && fd > 2 && fd != own && fd != input && fd != dirfd(d))
            ++count;
    }
    closedir(d);
    return count;
}

// The input socket, named by FB_VIEWER_INPUT_FD: the one descriptor of the
// client's that the viewer is to hold.
int input_descriptor()
{
    const char *text = std::getenv("FB_VIEWER_INPUT_FD");
    if (!text)
        return -1;
    int fd = std::atoi(text);
    int type = 0;
    socklen_t len = sizeof type;
    return getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &len) == 0 && type == SOCK_SEQPACKET ? fd
                                                                                           : -1;
}

FbEvent event(uint8_t type, uint32_t key, int16_t x = -1, int16_t y = -1)
{
    FbEvent e = {};
    e.type = type;
    e.key = key;
    e.x = x;
    e.y = y;
    return e;
}

// One event of each type the viewer sends, with every field set, as
// test_module.py expects them.
void send_every_type(InputLink *link)
{
    FbEvent key = event(FB_EV_KEY_DOWN, FB_KEY_LEFT);
    key.mods = FB_MOD_SHIFT | FB_MOD_CTRL;
    key.flags = FB_EVF_REPEAT;
    key.time_ms = 1234;
    FbEvent button = event(FB_EV_BUTTON_DOWN, 0, 10, 20);
    button.button = 3;
    FbEvent release = button;
    release.type = FB_EV_BUTTON_UP;
    release.flags = FB_EVF_REMOTE;
    const FbEvent events[] = {key,
                              event(FB_EV_KEY_UP, 'a'),
                              event(FB_EV_TEXT, 0x00E9),
                              event(FB_EV_MOUSE_MOVE, 0, 630, 470),
                              button,
                              release,
                              event(FB_EV_WHEEL, 0, 0, -2),
                              event(FB_EV_FOCUS_IN, 0),
                              event(FB_EV_FOCUS_OUT, 0),
                              event(FB_EV_DROPPED, 7)};
    for (const FbEvent &e : events)
        input_send(link, e);
    input_flush(link);
}

// Until the client has written to the socket (or closed its end), or
// 100 ms have passed.
void wait_readable(int fd)
{
    pollfd p = {fd, POLLIN, 0};
    poll(&p, 1, 100);
}

// The events of a "steps:" script: false for a step it cannot read.
bool send_steps(InputLink *link, const char *steps)
{
    for (const char *p = steps; *p;) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        if (!std::strchr("+*-", p[0]) || !p[1] || (p[2] && p[2] != ' '))
            return false;
        bool down = p[0] != '-';
        FbEvent e;
        if (p[1] >= '1' && p[1] <= '3') {
            e = event(down ? FB_EV_BUTTON_DOWN : FB_EV_BUTTON_UP, 0, 1, 2);
            e.button = uint8_t(p[1] - '0');
        } else {
            e = event(down ? FB_EV_KEY_DOWN : FB_EV_KEY_UP, uint8_t(p[1]));
            e.flags = p[0] == '*' ? FB_EVF_REPEAT : 0;
        }
        input_send(link, e);
        p += 2;
    }
    input_send(link, event(FB_EV_FOCUS_OUT, 0));
    input_flush(link);
    return true;
}

// The scripted input: see the top of the file. Returns when the client's
// end closes (the client is gone) or the script ends.
void run_input_script(const char *script, int fd, FILE *report)
{
    InputLink link;
    char fd_text[16];
    std::snprintf(fd_text, sizeof fd_text, "%d", fd);
    if (!input_open(&link, fd_text))
        return;
    if (std::strcmp(script, "newer") == 0) { // a later protocol, with input
        FbEvent hello = event(fb::kWireHello, fb::kWireVersion + 1, fb::kWireFeatureInput);
        send(fd, &hello, sizeof hello, MSG_NOSIGNAL);
        while (input_take_requests(&link))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    input_hello(&link, fb::kWireFeatureInput);
    if (std::strcmp(script, "unacknowledged") == 0) {
        while (input_take_requests(&link))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return;
    }
    if (std::strcmp(script, "shown") == 0) {
        while (input_take_requests(&link)) {
            if (link.frame_ready) {
                link.frame_ready = false;
                std::fprintf(report, "frame number=%u asks=%d\n", link.frame_number,
                             link.frame_asks_shown);
            }
            if (link.frame_asks_shown) {
                link.frame_asks_shown = false;
                input_send(&link, event(FB_EV_KEY_DOWN, 'p'));
                input_send(&link, event(FB_EV_KEY_UP, 'p'));
                input_shown(&link, link.frame_number, false);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return;
    }
    if (std::strcmp(script, "refresh") == 0) {
        while (input_take_requests(&link)) {
            if (link.frame_asks_shown) {
                link.frame_asks_shown = false;
                input_shown(&link, link.frame_number, true);
            }
            input_flush(&link);
            wait_readable(fd);
        }
        return;
    }
    link.held.keys = {'a', 'b'};
    link.held.x = 5;
    link.held.y = 6;
    bool flooded = false, stepped = false;
    while (input_take_requests(&link)) {
        if (link.enabled && std::strcmp(script, "gone") == 0) {
            input_close(&link);
            return;
        }
        if (link.enabled && std::strcmp(script, "every") == 0) {
            send_every_type(&link);
            input_close(&link);
            return;
        }
        if (link.enabled && !stepped && std::strncmp(script, "steps:", 6) == 0) {
            if (!send_steps(&link, script + 6))
                std::fprintf(report, "input bad_steps=1\n");
            stepped = true;
        }
        if (link.enabled && !flooded && std::strcmp(script, "flood") == 0) {
            for (int i = 0; i < 10000; ++i)
                input_send(&link, event(i % 2 ? FB_EV_KEY_UP : FB_EV_KEY_DOWN, 'x'));
            input_send(&link, event(FB_EV_KEY_DOWN, 'a'));
            input_send(&link, event(FB_EV_KEY_DOWN, 'b'));
            input_send(&link, event(FB_EV_MOUSE_MOVE, 0, 5, 6));
            input_flush(&link);
            flooded = true;
            std::fprintf(report, "input flooded=1\n");
            std::fflush(report);
        }
        if (link.state_asked)
            input_send_state(&link);
        input_flush(&link);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::fprintf(report, "input client_gone=1\n");
}

bool client_alive(pid_t pid)
{
    return kill(pid, 0) == 0 || errno == EPERM;
}

int attach_count(int id)
{
    struct shmid_ds ds;
    return shmctl(id, IPC_STAT, &ds) == 0 ? static_cast<int>(ds.shm_nattch) : -1;
}

} // namespace

int main(int argc, char **argv)
{
    const char *report_path = std::getenv("FB_TEST_REPORT");
    if (!report_path)
        return 3;
    FILE *report = std::fopen(report_path, "a");
    if (!report)
        return 3;
    setvbuf(report, nullptr, _IOLBF, 0);

    uint32_t id = 0, pid = 0;
    if (argc != 4 || !parse_hex8(argv[2], &id) || !parse_hex8(argv[3], &pid)) {
        std::fprintf(report, "start title=? problems=arguments start=?\n");
        return 2;
    }
    if (!is_devnull(0))
        problem("stdin");
    if (!is_devnull(1))
        problem("stdout");
    int input_fd = input_descriptor();
    if (input_fd < 0)
        problem("input");
    if (stray_descriptors(fileno(report), input_fd) != 0)
        problem("descriptors");
    pid_t client_session = getsid(static_cast<pid_t>(pid));
    if (client_session < 0 || getsid(0) == client_session)
        problem("session");
    struct shmid_ds ds;
    if (shmctl(static_cast<int>(id), IPC_STAT, &ds) != 0 || ds.shm_segsz != FB_BLOCK_SIZE ||
        ds.shm_cpid != static_cast<pid_t>(pid) || (ds.shm_perm.mode & 0777) != 0600)
        problem("segment");
    void *address = shmat(static_cast<int>(id), nullptr, 0);
    if (address == reinterpret_cast<void *>(-1)) {
        problem("attach");
        std::fprintf(report, "start title=%s problems=%s start=?\n", argv[1], g_problems.c_str());
        return 1;
    }
    auto *block = static_cast<FrameBlock *>(address);
    if (!opening_contents_ok(block))
        problem("contents");
    const char *start = std::getenv("FB_VIEWER_START");
    std::fprintf(report, "start title=%s problems=%s start=%s\n", argv[1],
                 g_problems.empty() ? "none" : g_problems.c_str(), start ? start : "?");

    std::fprintf(report, "viewer pid=%d stderr=%s\n", static_cast<int>(getpid()),
                 is_devnull(2) ? "null"
                 : isatty(2)   ? "tty"
                               : "other");

    const char *script = std::getenv("FB_TEST_INPUT");
    std::atomic_ref<uint32_t> frame_flag(block->frame_flag);
    uint32_t expected = FB_FLAG_CHANGED;
    if (!script || std::strcmp(script, "unacknowledged") != 0)
        frame_flag.compare_exchange_strong(expected, FB_FLAG_SEEN);

    if (script)
        run_input_script(script, input_fd, report);

    // The client is gone once it has detached (it writes the flags just
    // before) or has died.
    using namespace std::chrono;
    auto deadline = steady_clock::now() + seconds(20);
    while (attach_count(static_cast<int>(id)) > 1 && client_alive(static_cast<pid_t>(pid)) &&
           steady_clock::now() < deadline)
        std::this_thread::sleep_for(milliseconds(2));
    uint32_t final_frame = frame_flag.load();
    uint32_t final_palette = std::atomic_ref<uint32_t>(block->palette_flag).load();
    shmdt(address); // before the report, which tells the test that we are done with it
    std::fprintf(report, "end frame_flag=%u palette_flag=%u\n", final_frame, final_palette);
    if (std::getenv("FB_TEST_LINGER"))
        std::this_thread::sleep_for(seconds(20));
    return 0;
}
