// SPDX-License-Identifier: MIT
// remote.cpp - the remote view: an RFB (VNC) server, through libvncserver,
// showing the pictures to viewers elsewhere. View-only: what remote
// viewers send is ignored. It listens on loopback alone unless an address
// is given, and any other address needs a password file.
//
// libvncserver serves every remote viewer from threads of its own, so one
// that stops reading holds up its own thread and nothing else; updates go
// out only as each asks for them, so a slow one gets fewer, never a queue.
// The viewer's own thread writes the pictures into the server's frame buffer
// and marks what changed; a rectangle written while a thread sends it is
// marked again, and goes out once more.
#include "launch.h"
#include "messages.h"
#include "output.h"
#include "remote_listen.h"

#include <rfb/rfb.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace
{

constexpr int kMostViewers = 8;

// What the server's threads share with ours.
struct RemoteState {
    std::atomic<int> viewers{0};
};

RemoteState g_remote;

void quiet(const char *, ...)
{
}

void viewer_gone(rfbClientPtr)
{
    --g_remote.viewers;
}

rfbNewClientAction viewer_came(rfbClientPtr cl)
{
    if (++g_remote.viewers > kMostViewers) {
        --g_remote.viewers;
        return RFB_CLIENT_REFUSE;
    }
    cl->clientGoneHook = viewer_gone;
    return RFB_CLIENT_ACCEPT;
}

void pointer_ignored(int, int, int, rfbClientPtr)
{
}

class RemoteOutput final : public Output
{
  public:
    RemoteOutput(ViewerSession *s, RemoteListen listen, std::string password)
        : s_(s), listen_(std::move(listen)), password_(std::move(password)),
          pixels_(static_cast<size_t>(FB_WIDTH) * FB_HEIGHT)
    {
    }

    ~RemoteOutput() override
    {
        if (!screen_) {
            remote_close(&listen_);
            return;
        }
        rfbShutdownServer(screen_, TRUE); // closes the listening sockets too
        rfbScreenCleanup(screen_);
    }

    // Starts serving on the sockets made; false when libvncserver cannot.
    bool start()
    {
        rfbLog = quiet; // its lines are for its own programs; ours say what matters
        rfbErr = quiet;
        char name[] = "Tevlar.Exe";
        char *argv[] = {name, nullptr};
        int argc = 1;
        screen_ = rfbGetScreen(&argc, argv, FB_WIDTH, FB_HEIGHT, 8, 3, 4);
        if (!screen_)
            return false;
        // Argb as it lies in memory: blue in the lowest byte.
        screen_->serverFormat.redShift = 16;
        screen_->serverFormat.greenShift = 8;
        screen_->serverFormat.blueShift = 0;
        screen_->frameBuffer = reinterpret_cast<char *>(pixels_.data());
        desktop_ = s_->title;
        screen_->desktopName = desktop_.c_str();
        screen_->alwaysShared = TRUE; // a second viewer joins the first, never ends it
        screen_->cursor = nullptr;    // the picture alone, no cursor drawn into it
        screen_->ptrAddEvent = pointer_ignored;
        screen_->newClientHook = viewer_came;
        screen_->port = 0; // no sockets of its own: ours are handed over below
        screen_->ipv6port = 0;
        if (!password_.empty()) {
            passwords_[0] = password_.data();
            screen_->authPasswdData = passwords_;
            screen_->passwordCheck = rfbCheckPasswordByList;
        }
        rfbInitServer(screen_);
        for (size_t i = 0; i < listen_.fds.size(); ++i) {
            (listen_.ipv6[i] ? screen_->listen6Sock : screen_->listenSock) = listen_.fds[i];
            FD_SET(listen_.fds[i], &screen_->allFds);
            screen_->maxFd = std::max(screen_->maxFd, listen_.fds[i]);
        }
        listen_.fds.clear(); // the server's to close now
        rfbRunEventLoop(screen_, -1, TRUE);
        return true;
    }

    void show(const Picture &, const Rect &damage, uint64_t) override
    {
        if (damage.w == 0)
            return;
        update_shown(s_->picture.get());
        const Picture &p = *s_->picture;
        for (int y = damage.y; y < damage.y + damage.h; ++y)
            std::memcpy(&pixels_[static_cast<size_t>(y) * FB_WIDTH + damage.x],
                        &p.shown[y][damage.x], sizeof(Argb) * static_cast<size_t>(damage.w));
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

  private:
    ViewerSession *s_;
    RemoteListen listen_;
    std::string password_;
    char *passwords_[2] = {nullptr, nullptr}; // libvncserver's list: the one, then the end
    std::string desktop_;
    std::vector<Argb> pixels_; // the server's frame buffer
    rfbScreenInfoPtr screen_ = nullptr;
    bool alone_ = false; // no window, no snapshots: the viewer runs for the remote view
    bool finished_ = false;
};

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
    RemoteListen listen;
    if (uint32_t err = remote_listen(address, port, &listen, &error))
        return output_failed(setup, err, named + ": " + error);
    auto remote = std::make_unique<RemoteOutput>(setup->session, listen, password);
    if (!remote->start())
        return output_failed(setup, EIO, named + ": the VNC server cannot start");
    say("remote view (VNC, view only" + std::string(password.empty() ? "" : ", with a password") +
        ") on " + listen.where);
    setup->headless_output = true;
    return remote;
}
