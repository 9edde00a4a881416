#pragma once

#include <QString>

// Every test executable runs with its support, config and data folders inside one temporary
// folder, so that no test touches the user's preferences, trash or history.
namespace TestEnvironment {

// Points TOVEL_SUPPORT_DIR, TOVEL_CONFIG_DIR, XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_CACHE_HOME and
// XDG_RUNTIME_DIR
// into a fresh temporary folder. Called once by the test main before the application object exists.
void isolate();

// The temporary root chosen by isolate().
QString root();

// Loads the DejaVu fonts from the system font folder into the application font database and
// returns the family name, so that text metrics in tests do not depend on the machine's defaults.
QString loadDejaVuSans();

// Loads the DejaVu faces and makes them the faces of every font design (standard and rounded Sans,
// serif Serif, monospaced Sans Mono). The widget test main calls it once.
void useDejaVuFaces();

} // namespace TestEnvironment
