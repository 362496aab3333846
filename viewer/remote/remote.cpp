// SPDX-License-Identifier: MIT
// remote.cpp - the remote view: an RFB (VNC) server, through libvncserver,
// showing the pictures to viewers elsewhere. View-only unless
// FB_VIEWER_REMOTE_INPUT=1: then their keys and pointer reach the client
// as the window's do, flagged FB_EVF_REMOTE. It listens on loopback alone
// unless an address is given, and any other address needs a password file.
//
// libvncserver serves every remote viewer from threads of its own, so one
// that stops reading holds up its own thread and nothing else; updates go
// out only as each asks for them, so a slow one gets fewer, never a queue.
// The server's frame buffer is the picture's own pixels, through a colour
// map of its palette: the viewer's own thread takes each picture and marks
// what changed; a rectangle written while a thread sends it is marked again,
// and goes out once more. What remote viewers send, their
// threads put in a queue and wake our thread with a message; ours makes
// the client's events of it.
#include "launch.h"
#include "messages.h"
#include "output.h"
#include "platform.h"
#include "remote_input.h"
#include "remote_listen.h"
#include "remote_web.h"
#include "window_input.h"
#include "window_keys.h"
#include "wire.h"

#include <SDL_timer.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <rfb/rfb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <vector>

namespace
{

constexpr int kMostViewers = 8;
// Messages from remote viewers not yet taken: more are dropped, as a window
// drops what its client does not read.
constexpr size_t kMostQueued = 4096;

// What a remote viewer sent, as its thread queues it.
struct RemoteMessage {
    enum Kind : uint8_t { key, pointer, gone } kind;
    bool down;    // key
    uint8_t mask; // pointer
    int viewer;   // which remote viewer, numbered as they come
    uint32_t keysym;
    int x, y;
};

// What the server's threads share with ours.
struct RemoteState {
    std::atomic<int> viewers{0};
    std::atomic<int> numbered{0};
    bool input = false; // set before the server starts
    int wake = -1;      // the threads' end of the wake channel; the loop reads the other
    std::mutex lock;    // guards queue
    std::vector<RemoteMessage> queue;
    rfbScreenInfoPtr screen = nullptr; // for the connections the browser page's door hands over
};

RemoteState g_remote;

void quiet(const char *, ...)
{
}

// Never blocks a server thread: the queue's lock is held only to append,
// and the wake message is dropped when the channel is full (the loop is
// woken already then).
void queue_message(const RemoteMessage &m)
{
    {
        std::lock_guard<std::mutex> hold(g_remote.lock);
        if (g_remote.queue.size() >= kMostQueued)
            return;
        g_remote.queue.push_back(m);
    }
    const char wake = 1;
    fb_plat_channel_send(g_remote.wake, &wake, 1);
}

int viewer_number(rfbClientPtr cl)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(cl->clientData));
}

void viewer_gone(rfbClientPtr cl)
{
    --g_remote.viewers;
    if (g_remote.input)
        queue_message({RemoteMessage::gone, false, 0, viewer_number(cl), 0, 0, 0});
}

// A palette picture is shown exactly: never JPEG, which a viewer such as
// noVNC asks for with a quality level. Said again before every update, as
// a viewer may set its encodings again at any time.
void lossless(rfbClientPtr cl, rfbFramebufferUpdateRequestMsg *)
{
    cl->tightQualityLevel = -1;
#ifdef LIBVNCSERVER_HAVE_LIBJPEG
    cl->turboQualityLevel = -1;
#endif
}

rfbNewClientAction viewer_came(rfbClientPtr cl)
{
    if (++g_remote.viewers > kMostViewers) {
        --g_remote.viewers;
        return RFB_CLIENT_REFUSE;
    }
    cl->clientData = reinterpret_cast<void *>(static_cast<intptr_t>(++g_remote.numbered));
    cl->clientGoneHook = viewer_gone;
    cl->clientFramebufferUpdateRequestHook = lossless;
    return RFB_CLIENT_ACCEPT;
}

// An update leaves in as few segments as its size needs, not one for each
// of the encoder's writes (its header, then its rectangles): each segment
// sent costs the viewer a trip through the network stack.
void hold_segments(rfbClientPtr cl, int hold)
{
    if (cl->sock >= 0)
        setsockopt(cl->sock, IPPROTO_TCP, TCP_CORK, &hold, sizeof hold);
}

void update_begins(rfbClientPtr cl)
{
    hold_segments(cl, 1);
}

void update_written(rfbClientPtr cl, int)
{
    hold_segments(cl, 0); // sends what is held at once
}

void pointer_ignored(int, int, int, rfbClientPtr)
{
}

void key_came(rfbBool down, rfbKeySym keysym, rfbClientPtr cl)
{
    queue_message({RemoteMessage::key, down != 0, 0, viewer_number(cl), keysym, 0, 0});
}

void pointer_came(int mask, int x, int y, rfbClientPtr cl)
{
    queue_message(
        {RemoteMessage::pointer, false, static_cast<uint8_t>(mask), viewer_number(cl), 0, x, y});
}

// A connection the browser page's door found to be libvncserver's: as its
// own listener takes one.
void hand_to_server(int fd)
{
    rfbClientPtr cl = rfbNewClient(g_remote.screen, fd);
    if (cl && !cl->onHold)
        rfbStartOnHoldClient(cl);
}

// What one remote viewer holds, and which of its keys are the viewer's own.
struct RemoteViewer {
    RemoteHeld held;
    WindowKeyRouting keys;
};

class RemoteOutput final : public Output
{
  public:
    RemoteOutput(ViewerSession *s, InputLink *input, RemoteListen listen, std::string password)
        : s_(s), input_(input), listen_(std::move(listen)), password_(std::move(password))
    {
    }

    ~RemoteOutput() override
    {
        door_.reset(); // hands over no more connections
        if (screen_) {
            send_viewers_away();
            rfbShutdownServer(screen_, TRUE); // closes the listening sockets too
            // The colour map is ours, not the heap's: cleanup would free it.
            screen_->colourMap.data.bytes = nullptr;
            rfbScreenCleanup(screen_);
        } else {
            remote_close(&listen_);
        }
        if (woken_ >= 0) {
            fb_plat_close(woken_);
            fb_plat_close(g_remote.wake);
        }
    }

    // rfbShutdownServer's own round of the viewers lets go of each before it
    // is done with it, and can read one its thread has just freed; so they
    // are sent away first, each held by the round while its socket is shut,
    // and gone (their threads end them) before it is called.
    void send_viewers_away()
    {
        rfbClientIteratorPtr round = rfbGetClientIterator(screen_);
        if (!round)
            return;
        for (rfbClientPtr cl = rfbClientIteratorNext(round); cl; cl = rfbClientIteratorNext(round))
            if (cl->sock >= 0)
                shutdown(cl->sock, SHUT_RDWR);
        rfbReleaseClientIterator(round);
        for (int i = 0; i < 2000 && g_remote.viewers > 0; ++i)
            fb_plat_sleep_ns(1000000);
    }

    // Remote viewers' keys and pointer go to the client from now on.
    bool take_input()
    {
        if (fb_plat_channel_open(&woken_, &g_remote.wake) != 0)
            return false;
        // Room for a full queue on both sides of the swap: a server thread's
        // append never allocates, so it cannot throw on a thread of C code.
        try {
            g_remote.queue.reserve(kMostQueued);
            taken_.reserve(kMostQueued);
        } catch (const std::bad_alloc &) {
            return false;
        }
        g_remote.input = true;
        return true;
    }

    // Starts serving on the sockets made, through the browser page's door
    // with web; false when it cannot.
    bool start(bool web)
    {
        rfbLog = quiet; // its lines are for its own programs; ours say what matters
        rfbErr = quiet;
        char name[] = FB_VIEWER_NAME;
        char *argv[] = {name, nullptr};
        int argc = 1;
        // The picture as it is: a byte a pixel through a colour map, a quarter
        // of the bytes for the encoders to go over; each viewer's own format
        // is made through the map.
        screen_ = rfbGetScreen(&argc, argv, FB_WIDTH, FB_HEIGHT, 8, 1, 1);
        if (!screen_)
            return false;
        screen_->serverFormat.trueColour = FALSE;
        screen_->colourMap.count = FB_PALETTE_SIZE;
        screen_->colourMap.is16 = FALSE;
        screen_->colourMap.data.bytes = colours_;
        take_palette(*s_->picture);
        // The session's pixels themselves, which outlive the server.
        screen_->frameBuffer = reinterpret_cast<char *>(&s_->picture->pixels[0][0]);
        desktop_ = s_->title;
        screen_->desktopName = desktop_.c_str();
        screen_->alwaysShared = TRUE; // a second viewer joins the first, never ends it
        screen_->cursor = nullptr;    // the picture alone, no cursor drawn into it
        // Each picture is marked once, whole: there are no more marks to
        // wait for before sending, as a desktop's many small ones are.
        screen_->deferUpdateTime = 0;
        screen_->displayHook = update_begins;
        screen_->displayFinishedHook = update_written;
        screen_->ptrAddEvent = g_remote.input ? pointer_came : pointer_ignored;
        if (g_remote.input)
            screen_->kbdAddEvent = key_came;
        screen_->newClientHook = viewer_came;
        screen_->port = 0; // no sockets of its own: ours are handed over below
        screen_->ipv6port = 0;
        if (!password_.empty()) {
            passwords_[0] = password_.data();
            screen_->authPasswdData = passwords_;
            screen_->passwordCheck = rfbCheckPasswordByList;
        }
        rfbInitServer(screen_);
        g_remote.screen = screen_;
        if (!web) {
            for (size_t i = 0; i < listen_.fds.size(); ++i) {
                (listen_.ipv6[i] ? screen_->listen6Sock : screen_->listenSock) = listen_.fds[i];
                FD_SET(listen_.fds[i], &screen_->allFds);
                screen_->maxFd = std::max(screen_->maxFd, listen_.fds[i]);
            }
        }
        rfbRunEventLoop(screen_, -1, TRUE);
        if (web)
            door_ = std::make_unique<WebDoor>(listen_.fds, kNoVncFolder, hand_to_server);
        listen_.fds.clear(); // the server's or the door's to close now
        return !door_ || door_->start();
    }

    void show(const Picture &, const Rect &damage, uint64_t) override
    {
        if (damage.w == 0)
            return;
        // A new palette is every viewer's to take, and the whole picture's.
        if (take_palette(*s_->picture))
            rfbSetClientColourMaps(screen_, 0, FB_PALETTE_SIZE);
        rfbMarkRectAsModified(screen_, damage.x, damage.y, damage.x + damage.w,
                              damage.y + damage.h);
    }

    int finish(const Picture &picture, const Rect &damage, uint64_t now_ns) override
    {
        show(picture, damage, now_ns);
        finished_ = true;
        return 0;
    }

    bool open() const override
    {
        return alone_ && !finished_;
    }

    void run_alone() override
    {
        alone_ = true;
    }

    void wait_fds(std::vector<int> *fds) const override
    {
        if (woken_ >= 0)
            fds->push_back(woken_);
    }

    void pump(uint64_t) override
    {
        if (woken_ < 0)
            return;
        char wake[64];
        while (fb_plat_channel_receive(woken_, wake, sizeof wake, 0) > 0) {
        }
        taken_.clear();
        {
            std::lock_guard<std::mutex> hold(g_remote.lock);
            taken_.swap(g_remote.queue);
        }
        for (const RemoteMessage &m : taken_)
            take(m);
    }

  private:
    // The picture's palette into the colour map; whether it changed.
    bool take_palette(const Picture &p)
    {
        uint8_t colours[FB_PALETTE_SIZE * 3];
        for (int i = 0; i < FB_PALETTE_SIZE; ++i) {
            colours[3 * i] = p.palette[i].red;
            colours[3 * i + 1] = p.palette[i].green;
            colours[3 * i + 2] = p.palette[i].blue;
        }
        if (std::memcmp(colours, colours_, sizeof colours) == 0)
            return false;
        std::memcpy(colours_, colours, sizeof colours);
        return true;
    }

    void take(const RemoteMessage &m)
    {
        RemoteViewer &v = viewers_[m.viewer];
        uint32_t now_ms = SDL_GetTicks();
        SDL_Event evs[kMostRemoteSdlEvents];
        size_t n = 0;
        if (m.kind == RemoteMessage::key) {
            n = remote_key_events(m.keysym, m.down, &v.held, now_ms, evs);
        } else if (m.kind == RemoteMessage::pointer) {
            n = remote_pointer_events(m.x, m.y, m.mask, &v.held, now_ms, evs);
        } else {
            for (const SDL_Event &ev : remote_release_events(&v.held, now_ms))
                deliver(&v, ev);
            viewers_.erase(m.viewer);
        }
        for (size_t i = 0; i < n; ++i)
            deliver(&v, evs[i]);
    }

    // As the window hands its events on, with the viewer's own keys left
    // out: from afar they do nothing, since a remote viewer must not close
    // the viewer or write its files.
    void deliver(RemoteViewer *v, const SDL_Event &ev)
    {
        const WindowKey *own = nullptr;
        bool all_keys = input_->enabled && (input_->flags & FB_INPUT_ALL_KEYS);
        if (route_key(&v->keys, ev, all_keys, &own) != KeyRoute::client)
            return;
        HeldInput *held = &input_->held;
        PicturePoint at = {held->x, held->y};
        if (ev.type == SDL_MOUSEMOTION)
            at = {ev.motion.x, ev.motion.y};
        else if (ev.type == SDL_MOUSEBUTTONDOWN || ev.type == SDL_MOUSEBUTTONUP)
            at = {ev.button.x, ev.button.y};
        FbEvent out[kMostEventsPerSdlEvent];
        size_t n = client_events(ev, at, held, out);
        for (size_t i = 0; i < n; ++i) {
            out[i].flags |= FB_EVF_REMOTE;
            input_send(input_, out[i]);
        }
    }

    ViewerSession *s_;
    InputLink *input_;
    RemoteListen listen_;
    std::string password_;
    char *passwords_[2] = {nullptr, nullptr}; // libvncserver's list: the one, then the end
    std::string desktop_;
    uint8_t colours_[FB_PALETTE_SIZE * 3] = {}; // the server's colour map: red, green, blue
    rfbScreenInfoPtr screen_ = nullptr;
    bool alone_ = false; // no window, no snapshots: the viewer runs for the remote view
    bool finished_ = false;
    std::unique_ptr<WebDoor> door_;       // the browser page's, in front of the server
    int woken_ = -1;                      // readable when remote viewers sent something
    std::vector<RemoteMessage> taken_;    // what pump took from the queue, swapped with it
    std::map<int, RemoteViewer> viewers_; // by number
};

// A setting that is unset, "0" or "1", in *on; false (said, with EINVAL
// for the client) for any other value.
bool on_or_off(OutputSetup *setup, const char *name, bool *on)
{
    const char *value = setting(name);
    *on = value && std::strcmp(value, "1") == 0;
    if (!value || *on || std::strcmp(value, "0") == 0)
        return true;
    output_failed(setup, EINVAL, std::string(name) + "=" + value + ": say 0 or 1");
    return false;
}

// The page's address: the first place listened on ("127.0.0.1:5900 and
// [::1]:5900" gives http://127.0.0.1:5900/).
std::string page_address(const std::string &where)
{
    std::string first = where.substr(0, where.find(' '));
    // An address of every interface is none to type: the machine's name.
    for (const char *any : {"0.0.0.0:", "[::]:"}) {
        char host[256] = "";
        if (first.rfind(any, 0) == 0 && gethostname(host, sizeof host - 1) == 0 && host[0])
            first = host + first.substr(std::strlen(any) - 1);
    }
    return "http://" + first + "/";
}

} // namespace

std::unique_ptr<Output> make_remote_output(OutputSetup *setup)
{
    const char *asked = setting(fb::kEnvRemote);
    if (!asked)
        return nullptr;
    const std::string named = std::string(fb::kEnvRemote) + "=" + asked;
    std::string address, error;
    int port = 0;
    if (uint32_t err = remote_address(asked, &address, &port, &error))
        return output_failed(setup, err, named + ": " + error);
    std::string password;
    if (const char *file = setting(fb::kEnvRemotePasswordFile)) {
        if (uint32_t err = remote_password(file, &password, &error))
            return output_failed(setup, err, named + ": " + error);
    } else if (!address.empty() && !remote_address_is_loopback(address)) {
        return output_failed(setup, EACCES,
                             named + ": refused, as " + address +
                                 " is not loopback: a remote view beyond this machine needs "
                                 "a password, in a file of mode 0600 named by " +
                                 fb::kEnvRemotePasswordFile);
    }
    bool input = false, web = false;
    if (!on_or_off(setup, fb::kEnvRemoteInput, &input) ||
        !on_or_off(setup, fb::kEnvRemoteWeb, &web))
        return nullptr;
    const std::string novnc = std::string(kNoVncFolder) + "/core/rfb.js";
    if (web && access(novnc.c_str(), R_OK) != 0)
        return output_failed(setup, ENOENT,
                             std::string(fb::kEnvRemoteWeb) + "=1: no noVNC in " + kNoVncFolder +
                                 " (" + novnc + "): install Debian's novnc package");
    RemoteListen listen;
    if (uint32_t err = remote_listen(address, port, &listen, &error))
        return output_failed(setup, err, named + ": " + error);
    auto remote = std::make_unique<RemoteOutput>(setup->session, setup->input, listen, password);
    if (input && !remote->take_input())
        return output_failed(setup, EIO, named + ": no channel for the remote input");
    if (!remote->start(web))
        return output_failed(setup, EIO, named + ": the VNC server cannot start");
    say("remote view (VNC, " +
        std::string(input ? "keys and pointer to the program" : "view only") +
        std::string(password.empty() ? "" : ", with a password") + ") on " + listen.where +
        (web ? "; in a browser: " + page_address(listen.where) : ""));
    if (input)
        say_features(setup, fb::kWireFeatureInput);
    setup->headless_output = true;
    return remote;
}
