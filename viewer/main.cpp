// SPDX-License-Identifier: MIT
// main.cpp - the viewer: attaches to the client's block, acknowledges, and
// shows the picture through the outputs its environment asks for (a window,
// PNG files, a recording, the remote view), until the client is gone.
//
// Environment: the variables it reads are the kEnv* names of launch.h, each
// with its values there; Tevlar.Exe(1) describes them for users.
#include "client_link.h"
#include "input_link.h"
#include "launch.h"
#include "messages.h"
#include "output.h"
#include "session.h"
#include "session_loop.h"

#include <algorithm>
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
    session.linger = !setting_is(fb::kEnvLinger, "0");
    // The input socket stays open as long as the viewer runs, so that the
    // client sees the viewer's end at once. Its first message, sent while
    // the outputs are made, says whether keys and the mouse will come; the
    // next whether the picture is shown at all.
    InputLink input;
    input_open(&input, std::getenv(fb::kEnvInputFd));
    messages_to(&input);
    messages_log(setting(fb::kEnvLog), args->client_pid);
    struct Quiet {
        ~Quiet()
        {
            messages_to(nullptr); // the link goes with this call
        }
    } quiet;
    std::string error;
    if (!attach_client(args->segment, args->client_pid, &session.link, &error)) {
        say(error);
        return 1;
    }
    OutputSetup setup{&session, &input};
    Outputs outputs;
    bool made = make_outputs(&setup, &outputs);
    bool files =
        std::any_of(outputs.begin(), outputs.end(), [](auto &o) { return o->writes_files(); });
    input_status(&input, made ? 0 : setup.error, files);
    // The client waits for this, having heard first whether it is shown.
    start_session(&session);
    if (!made)
        return setup.status;
    return run_session(&session, &input, &outputs);
}

} // namespace

int main(int argc, char **argv)
{
    try {
        return run_viewer(argc, argv);
    } catch (const std::exception &e) {
        std::fprintf(stderr, FB_VIEWER_NAME ": stopped by an internal error: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, FB_VIEWER_NAME ": stopped by an internal error\n");
    }
    return kInternalError;
}
