#pragma once
// Ends of a session that come from outside the game: a signal (a logout, a system shut-down, ^C,
// a closed terminal) and the loss of the X display's connection.
#include <functional>

namespace platform {

// SIGTERM, SIGINT and SIGHUP ask the game to quit: the first is only noted, for the frame loop to
// end the game as its quit box does; a second one while that runs ends the process at once with
// 128 + the signal's number.
void catchQuitSignals();
// The number of the signal that asked the game to quit; 0 while none came.
int quitSignal();

// Once the X display's connection is lost no window call can succeed, and the library ends the
// process as soon as the handler returns. Installed, the handler runs the save set below (which
// must make no X call), writes one line to standard error and ends the process with code 1.
// A write to a closed pipe or socket fails from then on instead of ending the process.
void handleDisplayConnectionLoss();
// What the game's quit saves, for that end; an empty function clears it.
void setSaveOnConnectionLoss(std::function<void()> save);

}  // namespace platform
