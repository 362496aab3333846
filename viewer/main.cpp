// SPDX-License-Identifier: MIT
// main.cpp - the viewer: attaches to the client's block, acknowledges, and
// shows the picture in a window, or writes it to PNG files.
//
// Environment: FB_VIEWER_SNAPSHOTS=DIR runs without a window and writes the
// pictures into DIR; FB_VIEWER_START=background starts the window
// minimised; FB_VIEWER_RECORD=FILE.gif records what is shown, window or
// not, as an animated GIF.
#include "client_link.h"
#include "input_link.h"
#include "launch.h"
#include "output.h"
#include "session.h"
#include "session_loop.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

namespace
{

// What the viewer ends with when something unforeseen stopped it.
constexpr int kInternalError = 3;

int run_viewer(int argc, char **argv)
{
    auto args = fb::parse_launch_line(argc, argv);
    if (!args) {
        std::fprintf(stderr, "%s\n", fb::kLaunchUsage);
        return 2;
    }
    ViewerSession session;
    session.title = args->title;
    std::string error;
    if (!attach_client(args->segment, args->client_pid, &session.link, &error)) {
        std::fprintf(stderr, "Tevlar.Exe: %s\n", error.c_str());
        return 1;
    }
    // The client waits for this: before anything that may fail or take long.
    start_session(&session);
    // The input socket stays open as long as the viewer runs, so that the
    // client sees the viewer's end at once. Its first message, sent while
    // the outputs are made, says whether keys and the mouse will come.
    InputLink input;
    input_open(&input, std::getenv(fb::kEnvInputFd));
    OutputSetup setup{&session, &input};
    Outputs outputs;
    if (!make_outputs(&setup, &outputs))
        return setup.status;
    return run_session(&session, &input, &outputs);
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return run_viewer(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, "Tevlar.Exe: stopped by an internal error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "Tevlar.Exe: stopped by an internal error\n");
    }
    return kInternalError;
}
