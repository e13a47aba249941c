#include "platform/SessionEnd.h"

#include <X11/Xlib.h>

#include <atomic>
#include <csignal>
#include <iostream>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {
// Signal and X handlers take no argument: what they share with the game lives here.
std::atomic<int> gQuitSignal{0};
static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

std::mutex gSaveMutex;
std::function<void()> gSaveOnConnectionLoss;
std::atomic<bool> gConnectionLost{false};

void onQuitSignal(int signal)
{
    int none = 0;
    if (!gQuitSignal.compare_exchange_strong(none, signal))
        ::_exit(128 + signal);  // the second: the player means it
}

int onConnectionLost(Display*)
{
    // Any thread whose X call meets the dead connection lands here; the first one saves and
    // ends the process, the others wait for that (returning would let the library exit first).
    if (gConnectionLost.exchange(true))
        for (;;)
            ::pause();
    std::function<void()> save;
    {
        std::lock_guard<std::mutex> lock(gSaveMutex);
        save = gSaveOnConnectionLoss;
    }
    if (save)
        save();
    std::cerr << "The connection to the X display was lost; the game ended" << std::endl;
    // No destructor and no exit handler may run: they would talk to the display.
    ::_exit(1);
}
}  // namespace

void catchQuitSignals()
{
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    // A signal blocks the others of the three while its handler runs.
    for (const int s : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART;
    for (const int s : {SIGTERM, SIGINT, SIGHUP})
        sigaction(s, &action, nullptr);
}

int quitSignal() { return gQuitSignal.load(); }

void handleDisplayConnectionLoss()
{
    // A write to the lost connection must fail and reach the handler, not end the process first.
    std::signal(SIGPIPE, SIG_IGN);
    XSetIOErrorHandler(onConnectionLost);
}

void setSaveOnConnectionLoss(std::function<void()> save)
{
    std::lock_guard<std::mutex> lock(gSaveMutex);
    gSaveOnConnectionLoss = std::move(save);
}

}  // namespace platform
