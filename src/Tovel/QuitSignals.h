#pragma once

#include <QObject>

class QSocketNotifier;

// The session ends a program with a signal: SIGTERM when the user logs out or the system shuts
// down, SIGHUP when its terminal closes, SIGINT for Ctrl+C. Each of them quits the application as
// its Quit command does, so that the quit-time saves run. The handler only writes the signal's
// number to a pipe; the main thread reads it there and asks the event loop to quit. A second
// signal while the first is still waiting ends the process at once, as it would have without
// this, so that a hung quit can still be stopped.
namespace QuitSignals {

// Installs the handlers for the life of the process; later calls do nothing.
void install();

} // namespace QuitSignals
