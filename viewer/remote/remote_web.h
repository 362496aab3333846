// SPDX-License-Identifier: MIT
// remote_web.h - the browser page on the remote view's port: noVNC's files
// from Debian's novnc package, and a page of ours that starts it. The
// remote view's listening sockets come to this door first; each
// connection that is not a plain request for a file (an RFB viewer, which
// says nothing first, or noVNC's WebSocket) is handed to libvncserver.
#ifndef VIEWER_REMOTE_WEB_H
#define VIEWER_REMOTE_WEB_H

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Where Debian's novnc package puts noVNC.
inline constexpr char kNoVncFolder[] = "/usr/share/novnc";

// The file under root that a request's target names, in *file; false when
// it names none: not from "/", a "." or ".." segment, an escape ('%'), a
// backslash, or a file that is not a regular file under root once links
// are followed. The query after '?' is passed over.
bool web_file(const std::string &root, const std::string &target, std::string *file);

// The page served at "/": noVNC's RFB over this port's WebSocket, scaled to
// the browser's window in whole pixels, without smoothing.
extern const char kRemotePage[];

// Called, on the door's threads, with a connection that is libvncserver's.
using HandOver = void (*)(int fd);

class WebDoor
{
  public:
    WebDoor(std::vector<int> listening, std::string root, HandOver hand_over);
    ~WebDoor(); // stops taking connections, waits for those being sorted
    WebDoor(const WebDoor &) = delete;
    WebDoor &operator=(const WebDoor &) = delete;
    bool start(); // false when its thread or wake channel cannot be made

  private:
    void run();
    void sort(int fd);
    void serve(int fd, const std::string &request);

    std::vector<int> listening_;
    std::string root_;
    HandOver hand_over_;
    int stop_ = -1, stopped_ = -1; // a channel: stop_ is written to end run()
    std::thread thread_;
    std::atomic<int> sorting_{0}; // connections being sorted or served
};

#endif
