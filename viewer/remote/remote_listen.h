// SPDX-License-Identifier: MIT
// remote_listen.h - what the remote view asks of the system: the setting
// FB_VIEWER_REMOTE=[ADDRESS:]PORT read, its listening sockets made, and
// the password file read.
#ifndef VIEWER_REMOTE_LISTEN_H
#define VIEWER_REMOTE_LISTEN_H

#include <cstdint>
#include <string>
#include <vector>

// Where the remote view listens.
struct RemoteListen {
    std::vector<int> fds;   // listening, at most one IPv4 and one IPv6
    std::vector<bool> ipv6; // each one's family
    std::string where;      // "127.0.0.1:5900 and [::1]:5900"
    bool loopback = true;   // every socket is on a loopback address
};

// Parses [ADDRESS:]PORT ("5900", "0", "127.0.0.1:5900", "[::1]:0",
// "host:5900"); no address: loopback. 0 when parsed, else the errno value
// and *error.
uint32_t remote_address(const char *setting, std::string *address, int *port, std::string *error);

// Whether the address (numeric or a name) is loopback alone: every address
// it resolves to. False when it does not resolve.
bool remote_address_is_loopback(const std::string &address);

// Binds and listens: both loopback addresses when `address` is empty (the
// same port for both, port 0 picking a free one), else the address's first
// resolution. 0, or the errno value and *error.
uint32_t remote_listen(const std::string &address, int port, RemoteListen *listen,
                       std::string *error);

void remote_close(RemoteListen *listen);

// The password from the file at path, its first line, which must be a
// regular file of the viewer's user with mode 0600, not a symbolic link,
// and holds no NUL. 0, or the errno value and *error, which names the
// fault: the kind of file, its owner, its mode.
uint32_t remote_password(const char *path, std::string *password, std::string *error);

#endif
