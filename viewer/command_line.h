// SPDX-License-Identifier: MIT
// command_line.h - what the client hands the viewer: TITLE 0xSEGMENT 0xPID.
#ifndef VIEWER_COMMAND_LINE_H
#define VIEWER_COMMAND_LINE_H

#include <cstdint>
#include <optional>
#include <string>

struct ViewerArguments {
    std::string title; // a title with blanks arrives split; joined again
    uint32_t segment;  // the shared block's segment id
    uint32_t client_pid;
};

inline constexpr char VIEWER_USAGE[] = "usage: Tevlar.Exe TITLE 0xSEGMENT 0xPID "
                                       "(SEGMENT and PID as 8 hexadecimal digits)";

// Nothing when the arguments are not of that form.
std::optional<ViewerArguments> parse_viewer_arguments(int argc, const char *const *argv);

// "0x" and 8 hexadecimal digits, as the client writes them.
std::optional<uint32_t> parse_hex8(const char *text);

#endif
