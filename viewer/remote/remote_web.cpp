// SPDX-License-Identifier: MIT
// remote_web.cpp - the browser page's door on the remote view's port.
#include "remote_web.h"

#include "launch.h"
#include "platform.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace
{

// An RFB viewer waits for the server to speak first: one silent this long
// is taken for one. libvncserver waits as long itself.
constexpr int kFirstBytesMs = 100;
constexpr int kRequestMs = 2000; // the whole request line and headers
constexpr int kSendSeconds = 5;  // a browser that stops reading is let go
constexpr size_t kMostRequest = 8192;
constexpr int kMostSorting = 16; // connections sorted or served at once

// What a plain GET asks for: the request's target, or "" for none.
std::string request_target(const std::string &request)
{
    if (request.compare(0, 4, "GET ") != 0)
        return "";
    size_t end = request.find(' ', 4);
    return end == std::string::npos ? "" : request.substr(4, end - 4);
}

// Whether the request's first line is an HTTP one: METHOD TARGET HTTP/x.
bool is_http(const std::string &request)
{
    const std::string line = request.substr(0, request.find("\r\n"));
    const size_t first = line.find(' '), last = line.rfind(' ');
    return first != line.npos && first < last && line.compare(last + 1, 5, "HTTP/") == 0;
}

// Whether the request asks to become a WebSocket: noVNC's connection.
bool asks_upgrade(const std::string &request)
{
    std::string lower(request.size(), '\0');
    std::transform(request.begin(), request.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("\nupgrade: websocket") != std::string::npos;
}

const char *content_type(const std::string &file)
{
    const struct {
        const char *ending, *type;
    } kTypes[] = {{".html", "text/html; charset=utf-8"},
                  {".js", "text/javascript"},
                  {".css", "text/css"},
                  {".svg", "image/svg+xml"},
                  {".png", "image/png"},
                  {".ico", "image/x-icon"},
                  {".json", "application/json"},
                  {".ttf", "font/ttf"},
                  {".woff", "font/woff"}};
    for (const auto &t : kTypes) {
        size_t n = std::strlen(t.ending);
        if (file.size() > n && file.compare(file.size() - n, n, t.ending) == 0)
            return t.type;
    }
    return "application/octet-stream";
}

void send_all(int fd, const std::string &data)
{
    size_t sent = 0;
    while (sent < data.size()) {
        ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        sent += static_cast<size_t>(n);
    }
}

void answer(int fd, const char *status, const char *type, const std::string &body)
{
    std::string head = std::string("HTTP/1.0 ") + status + "\r\nContent-Type: " + type +
                       "\r\nContent-Length: " + std::to_string(body.size()) +
                       "\r\nX-Content-Type-Options: nosniff\r\nCache-Control: no-cache"
                       "\r\nConnection: close\r\n\r\n";
    send_all(fd, head + body);
}

// The request's head, peeked (left in the socket for libvncserver's own
// WebSocket handshake); "" when none came in time.
std::string peek_request(int fd)
{
    uint64_t deadline = fb_plat_monotonic_ns() + uint64_t{kRequestMs} * 1000000u;
    std::string head;
    for (;;) {
        char buf[kMostRequest];
        ssize_t n = recv(fd, buf, sizeof buf, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0)
            head.assign(buf, static_cast<size_t>(n));
        if (n == 0 || head.find("\r\n\r\n") != std::string::npos || head.size() >= kMostRequest)
            return head;
        if (fb_plat_monotonic_ns() >= deadline)
            return "";
        // A peek leaves the socket readable: wait for the rest a little at a time.
        fb_plat_sleep_ns(5000000);
    }
}

} // namespace

bool web_file(const std::string &root, const std::string &target, std::string *file)
{
    std::string path = target.substr(0, target.find('?'));
    if (path.empty() || path[0] != '/' || path.find_first_of("%\\") != std::string::npos)
        return false;
    std::istringstream segments(path.substr(1));
    for (std::string s; std::getline(segments, s, '/');)
        if (s.empty() || s == "." || s == "..")
            return false;
    if (path.back() == '/')
        return false;
    char real_root[PATH_MAX], real[PATH_MAX];
    if (!realpath(root.c_str(), real_root) || !realpath((root + path).c_str(), real))
        return false;
    std::string under = std::string(real_root) + "/";
    struct stat st;
    if (std::strncmp(real, under.c_str(), under.size()) != 0 || stat(real, &st) != 0 ||
        !S_ISREG(st.st_mode))
        return false;
    *file = real;
    return true;
}

const char kRemotePage[] = R"(<!DOCTYPE html>
<html>
<head>
<meta charset="utf-8">
<title>)" FB_VIEWER_NAME R"(</title>
<style>
html, body { margin: 0; height: 100%; background: #000; overflow: hidden; }
#screen { width: 100%; height: 100%; }
/* Whole pixels, sharp at any scale. */
#screen canvas { image-rendering: pixelated; image-rendering: crisp-edges; }
#status { position: fixed; top: 0; left: 0; color: #fff; font: 14px sans-serif; }
</style>
</head>
<body>
<div id="status">connecting</div>
<div id="screen"></div>
<script type="module">
import RFB from './core/rfb.js';
const status = document.getElementById('status');
const scheme = location.protocol === 'https:' ? 'wss' : 'ws';
const rfb = new RFB(document.getElementById('screen'), scheme + '://' + location.host + '/');
rfb.scaleViewport = true;
rfb.addEventListener('connect', () => { status.textContent = ''; document.body.dataset.state = 'connected'; });
rfb.addEventListener('disconnect', () => { status.textContent = 'disconnected'; document.body.dataset.state = 'disconnected'; });
rfb.addEventListener('credentialsrequired', () => rfb.sendCredentials({ password: prompt('Password') || '' }));
rfb.addEventListener('desktopname', (e) => { document.title = e.detail.name; });
</script>
</body>
</html>
)";

WebDoor::WebDoor(std::vector<int> listening, std::string root, HandOver hand_over)
    : listening_(std::move(listening)), root_(std::move(root)), hand_over_(hand_over)
{
}

WebDoor::~WebDoor()
{
    if (thread_.joinable()) {
        const char stop = 1;
        fb_plat_channel_send(stop_, &stop, 1);
        thread_.join();
    }
    while (sorting_ > 0)
        fb_plat_sleep_ns(1000000);
    for (int fd : listening_)
        close(fd);
    if (stop_ >= 0) {
        fb_plat_close(stop_);
        fb_plat_close(stopped_);
    }
}

bool WebDoor::start()
{
    if (fb_plat_channel_open(&stop_, &stopped_) != 0)
        return false;
    try {
        thread_ = std::thread(&WebDoor::run, this);
    } catch (...) {
        return false;
    }
    return true;
}

void WebDoor::run()
{
    std::vector<pollfd> fds;
    for (int fd : listening_)
        fds.push_back({fd, POLLIN, 0});
    fds.push_back({stopped_, POLLIN, 0});
    for (;;) {
        if (poll(fds.data(), fds.size(), -1) < 0)
            continue;
        if (fds.back().revents)
            return;
        for (size_t i = 0; i + 1 < fds.size(); ++i) {
            if (!(fds[i].revents & POLLIN))
                continue;
            int fd = accept4(fds[i].fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0)
                continue;
            if (sorting_ >= kMostSorting) {
                close(fd);
                continue;
            }
            ++sorting_;
            try {
                std::thread(&WebDoor::sort, this, fd).detach();
            } catch (...) {
                close(fd);
                --sorting_;
            }
        }
    }
}

// Each connection on a thread of its own, so that a slow one holds up
// no other.
void WebDoor::sort(int fd)
{
    bool handed = false;
    try { // nothing may escape a thread: it would end the viewer
        struct pollfd p = {fd, POLLIN, 0};
        std::string request;
        if (poll(&p, 1, kFirstBytesMs) > 0)
            request = peek_request(fd);
        if (request.empty() || !is_http(request) || asks_upgrade(request)) {
            handed = true;
            hand_over_(fd); // libvncserver's: an RFB viewer, a WebSocket, or its to refuse
        } else {
            serve(fd, request);
        }
    } catch (...) {
        if (!handed)
            close(fd);
    }
    --sorting_;
}

void WebDoor::serve(int fd, const std::string &request)
{
    // The request is taken off the socket now; its body, if any, is not read.
    char drop[kMostRequest];
    recv(fd, drop, std::min(request.size(), sizeof drop), MSG_DONTWAIT);
    struct timeval limit = {kSendSeconds, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    std::string target = request_target(request), file;
    if (request.compare(0, 4, "GET ") != 0) {
        answer(fd, "405 Method Not Allowed", "text/plain", "only GET is served here\n");
    } else if (target == "/") {
        answer(fd, "200 OK", "text/html; charset=utf-8", kRemotePage);
    } else if (web_file(root_, target, &file)) {
        std::ifstream in(file, std::ios::binary);
        std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        answer(fd, "200 OK", content_type(file), body);
    } else {
        answer(fd, "404 Not Found", "text/plain", "not found\n");
    }
    shutdown(fd, SHUT_WR);
    close(fd);
}
