// SPDX-License-Identifier: MIT
// output.h - where the client's pictures go: a window, PNG files, a
// recording, the remote view. The session loop (session_loop.h) shows every output each new
// whole picture, finishes each once, and between ticks waits on whatever
// can wake any of them.
#ifndef VIEWER_OUTPUT_H
#define VIEWER_OUTPUT_H

#include "input_link.h"
#include "picture.h"
#include "session.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Output
{
  public:
    virtual ~Output() = default;

    // A new whole picture; damage holds every pixel that differs from the
    // picture shown before (none: the flags were raised for nothing).
    virtual void show(const Picture &picture, const Rect &damage, uint64_t now_ns) = 0;

    // The client's last picture once it is gone, or the picture on screen
    // when the viewer ends first: the output's final picture or file. Its
    // part of the exit status: 0, or 1 when the final picture is lost.
    virtual int finish(const Picture &picture, const Rect &damage, uint64_t now_ns) = 0;

    // Whether it writes files the client's program may wait for: the
    // client's close then waits until the output is finished.
    virtual bool writes_files() const
    {
        return false;
    }

    // Whether the viewer runs on for this output (a window, until closed).
    virtual bool open() const
    {
        return false;
    }

    // Told when no output made keeps the viewer running: one that can be
    // the viewer's only output stays open() from then on until finished.
    virtual void run_alone()
    {
    }

    // Whether it wants ticks once the client is gone and makes none.
    virtual bool wants_tick() const
    {
        return false;
    }

    // Once a tick, after the tick's picture.
    virtual void tick(uint64_t /*now_ns*/)
    {
    }

    // The descriptors that become readable when the output has events.
    virtual void wait_fds(std::vector<int> * /*fds*/) const
    {
    }

    // Whether events are there already, where its descriptors would not
    // say so (taken in from them by other calls).
    virtual bool pending()
    {
        return false;
    }

    // For events that come with no descriptor to wait on: waits for them up
    // to timeout_ms (-1: for ever). 1 when they came, 0 when the time ran
    // out, -1 when the output waits on descriptors or has no events.
    virtual int wait_alone(int /*timeout_ms*/)
    {
        return -1;
    }

    // Takes the events that wait; after every wait.
    virtual void pump(uint64_t /*now_ns*/)
    {
    }

    // At the end of every wake: puts out what changed (the window repaints).
    virtual void flush()
    {
    }

    // Whether it would look at a new picture now: a window out of sight
    // would not, and the viewer then spares itself the copy.
    virtual bool looks() const
    {
        return true;
    }

    // Whether its flush puts the picture out at the display's refresh (and
    // waits for it), so that a client can pace itself to it.
    virtual bool shows_at_refresh() const
    {
        return false;
    }
};

using Outputs = std::vector<std::unique_ptr<Output>>;

// What an output is made from.
struct OutputSetup {
    ViewerSession *session;
    InputLink *input;
    int status = 0;          // set by a maker that failed: the viewer's exit status
    uint32_t error = 0;      // and the errno value that tells the client why
    bool said_hello = false; // the client has been told what comes through input
    // An output that needs no display was made (a recording, the remote
    // view): where no display is set, the window is then not missed.
    bool headless_output = false;
};

// Tells the client once what the viewer passes on (fb::kWireFeature*): as
// soon as an output knows, since the client may be waiting for it.
void say_features(OutputSetup *setup, int16_t features);

// A setting from the environment; NULL when it is not set or empty.
const char *setting(const char *name);

// Whether the setting is set to exactly `value`.
bool setting_is(const char *name, const char *value);

// A maker's failure: said, with the viewer's exit status and the errno
// value for the client. Returns nullptr, for the maker to return.
std::nullptr_t output_failed(OutputSetup *setup, uint32_t error, const std::string &line);

// Every output, in the order they are made: X(name) for the maker
// make_NAME_output, in files/recording.cpp, files/snapshots.cpp,
// remote/remote.cpp and window/window.cpp. A maker returns nullptr when the
// environment does not ask for its output, or when it cannot be made (said
// on standard error, with setup->status set).
#define VIEWER_OUTPUTS(X) X(recording) X(snapshots) X(remote) X(window)

#define VIEWER_OUTPUT_MAKER(name) std::unique_ptr<Output> make_##name##_output(OutputSetup *setup);
VIEWER_OUTPUTS(VIEWER_OUTPUT_MAKER)
#undef VIEWER_OUTPUT_MAKER

// Makes the outputs asked for, in that order. False, with setup->status,
// when one cannot be made.
bool make_outputs(OutputSetup *setup, Outputs *outputs);

#endif
