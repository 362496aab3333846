// SPDX-License-Identifier: MIT
// exit_hooks.cpp - the routine that runs as the process ends, by exit or
// by a fatal signal, and the one that runs in a forked child.
#include "platform.h"

#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

namespace
{

const int kFatalSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                             SIGSEGV, SIGBUS,  SIGFPE, SIGILL};
constexpr int kSignalCount = sizeof kFatalSignals / sizeof kFatalSignals[0];

volatile FbPlatExitRoutine g_routine;
pid_t g_routine_owner; // the process that registered g_routine
bool g_atexit_registered;
bool g_signal_taken[kSignalCount];
void (*g_fork_routine)(void);
bool g_atfork_registered;

// Clears the routine before calling it, so that it runs once even if a
// signal arrives while it runs. A process that shares our memory without
// having gone through the fork handler below (a raw clone) is no owner.
void run_exit_routine(uint32_t code)
{
    FbPlatExitRoutine routine = g_routine;
    if (!routine || getpid() != g_routine_owner)
        return;
    g_routine = nullptr;
    routine(code);
}

void on_exit_call()
{
    run_exit_routine(0);
}

void on_fatal_signal(int sig)
{
    run_exit_routine(static_cast<uint32_t>(sig));
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    sigaction(sig, &dfl, nullptr);
    // The signal is blocked while its handler runs; it is delivered with
    // its default action as soon as we return (a fault simply recurs).
    raise(sig);
}

// In a forked child: the exit routine stays with the parent.
void on_fork_child()
{
    g_routine = nullptr;
    if (g_fork_routine)
        g_fork_routine();
}

uint32_t watch_forks()
{
    if (g_atfork_registered)
        return 0;
    if (int err = pthread_atfork(nullptr, nullptr, on_fork_child))
        return static_cast<uint32_t>(err);
    g_atfork_registered = true;
    return 0;
}

bool is_ours(const struct sigaction &act)
{
    return !(act.sa_flags & SA_SIGINFO) && act.sa_handler == on_fatal_signal;
}

} // namespace

uint32_t fb_plat_exit_add(FbPlatExitRoutine routine)
{
    if (uint32_t err = watch_forks())
        return err;
    if (!g_atexit_registered) {
        if (atexit(on_exit_call) != 0)
            return ENOMEM;
        g_atexit_registered = true;
    }
    struct sigaction ours = {};
    ours.sa_handler = on_fatal_signal;
    sigemptyset(&ours.sa_mask);
    for (int sig : kFatalSignals)
        sigaddset(&ours.sa_mask, sig); // one routine run at a time
    for (int i = 0; i < kSignalCount; ++i) {
        if (g_signal_taken[i])
            continue;
        struct sigaction current;
        if (sigaction(kFatalSignals[i], nullptr, &current) < 0)
            return static_cast<uint32_t>(errno);
        bool is_default = !(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_DFL;
        if (!is_default)
            continue; // the program chose its own action: leave it alone
        if (sigaction(kFatalSignals[i], &ours, nullptr) < 0)
            return static_cast<uint32_t>(errno);
        g_signal_taken[i] = true;
    }
    g_routine_owner = getpid();
    g_routine = routine;
    return 0;
}

uint32_t fb_plat_fork_add(void (*routine)(void))
{
    if (uint32_t err = watch_forks())
        return err;
    g_fork_routine = routine;
    return 0;
}

uint32_t fb_plat_exit_remove(void)
{
    if (!g_routine)
        return ENOENT;
    g_routine = nullptr;
    struct sigaction dfl = {};
    dfl.sa_handler = SIG_DFL;
    for (int i = 0; i < kSignalCount; ++i) {
        if (!g_signal_taken[i])
            continue;
        struct sigaction current;
        if (sigaction(kFatalSignals[i], nullptr, &current) == 0 && is_ours(current))
            sigaction(kFatalSignals[i], &dfl, nullptr);
        g_signal_taken[i] = false;
    }
    return 0;
}
