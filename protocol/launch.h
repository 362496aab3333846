// SPDX-License-Identifier: MIT
// launch.h - how the library starts the viewer: its file name, its command
// line "Tevlar.Exe TITLE 0xSEGMENT 0xPID" and the environment it reads.
// The library builds the command line and the viewer parses it from these
// definitions alone.
#ifndef FB_PROTOCOL_LAUNCH_H
#define FB_PROTOCOL_LAUNCH_H

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace fb
{

// The viewer's program file, looked for in the current folder and on PATH.
// A macro as well, so that string literals can be joined to it.
#define FB_VIEWER_NAME "Tevlar.Exe"
inline constexpr char kViewerName[] = FB_VIEWER_NAME;

// Set by the library for each start.
inline constexpr char kEnvStart[] = "FB_VIEWER_START"; // kStartForeground or kStartBackground
inline constexpr char kStartForeground[] = "foreground";
inline constexpr char kStartBackground[] = "background";
inline constexpr char kEnvInputFd[] = "FB_VIEWER_INPUT_FD"; // the input socket's number
// Set by the user.
inline constexpr char kEnvSnapshots[] = "FB_VIEWER_SNAPSHOTS";
inline constexpr char kEnvSnapshotsMode[] = "FB_VIEWER_SNAPSHOTS_MODE"; // every, latest or final
inline constexpr char kEnvRecord[] = "FB_VIEWER_RECORD";
inline constexpr char kEnvLinger[] = "FB_VIEWER_LINGER"; // "0": the window closes with the client
inline constexpr char kEnvLog[] = "FB_VIEWER_LOG";       // a file every line said is appended to
inline constexpr char kEnvRemote[] = "FB_VIEWER_REMOTE"; // [ADDRESS:]PORT: the VNC server's
inline constexpr char kEnvRemotePasswordFile[] =
    "FB_VIEWER_REMOTE_PASSWORD_FILE"; // a file of mode 0600 holding the remote view's password
inline constexpr char kEnvRemoteInput[] =
    "FB_VIEWER_REMOTE_INPUT"; // "1": remote viewers' keys and pointer go to the client
inline constexpr char kEnvRemoteWeb[] =
    "FB_VIEWER_REMOTE_WEB"; // "1": the remote view's port serves noVNC's page as well
inline constexpr char kEnvRender[] =
    "FB_VIEWER_RENDER"; // "gpu" or "surface": how the window paints

inline constexpr char kLaunchUsage[] = "usage: " FB_VIEWER_NAME " TITLE 0xSEGMENT 0xPID "
                                       "(SEGMENT and PID as 8 hexadecimal digits)";

// A number on the command line: "0x" and 8 upper-case hexadecimal digits.
struct LaunchNumber {
    char text[11];
};

inline LaunchNumber launch_number(uint32_t value)
{
    LaunchNumber n;
    std::snprintf(n.text, sizeof n.text, "0x%08X", static_cast<unsigned>(value));
    return n;
}

// "0x" (or "0X") and exactly 8 hexadecimal digits of either case.
inline std::optional<uint32_t> parse_launch_number(const char *text)
{
    if (text[0] != '0' || (text[1] != 'x' && text[1] != 'X'))
        return std::nullopt;
    uint32_t value = 0;
    int digits = 0;
    for (const char *p = text + 2; *p; ++p, ++digits) {
        char c = *p;
        uint32_t d = c >= '0' && c <= '9'   ? uint32_t(c - '0')
                     : c >= 'a' && c <= 'f' ? uint32_t(c - 'a' + 10)
                     : c >= 'A' && c <= 'F' ? uint32_t(c - 'A' + 10)
                                            : 16;
        if (d == 16 || digits == 8)
            return std::nullopt;
        value = value * 16 + d;
    }
    if (digits != 8)
        return std::nullopt;
    return value;
}

// The command line the library hands the viewer; argv[0] is the viewer's
// path. Holds pointers to its own numbers and to the strings it was given.
struct LaunchLine {
    LaunchNumber segment, pid;
    const char *argv[5];
};

inline void make_launch_line(LaunchLine *line, const char *viewer, const char *title,
                             uint32_t segment, uint32_t client_pid)
{
    line->segment = launch_number(segment);
    line->pid = launch_number(client_pid);
    line->argv[0] = viewer;
    line->argv[1] = title;
    line->argv[2] = line->segment.text;
    line->argv[3] = line->pid.text;
    line->argv[4] = nullptr;
}

struct LaunchArguments {
    std::string title;
    uint32_t segment;    // the shared block's segment id
    uint32_t client_pid; // never 0
};

// The viewer's side. The title is one argument; a viewer started by hand
// with a title in several words gets them joined by blanks. Nothing when
// the arguments are not of that form.
inline std::optional<LaunchArguments> parse_launch_line(int argc, const char *const *argv)
{
    if (argc < 4)
        return std::nullopt;
    auto segment = parse_launch_number(argv[argc - 2]);
    auto pid = parse_launch_number(argv[argc - 1]);
    if (!segment || !pid || *pid == 0)
        return std::nullopt;
    LaunchArguments args{"", *segment, *pid};
    for (int i = 1; i < argc - 2; ++i) {
        if (i > 1)
            args.title += ' ';
        args.title += argv[i];
    }
    return args;
}

} // namespace fb

#endif
