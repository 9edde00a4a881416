#pragma once

#include <QString>

class VaultStore;

// The main window's title and subtitle. A Linux window has one title line, so the window shows
// both joined by an em dash.
namespace TovelWindowTitle {

// The selected note's file name without its extension, else the vault folder's name, else "Tovel".
QString title(const VaultStore &store);
// Empty without a selected note; else the note's folder (the vault folder's name at the root) and,
// for a board that reads and parses, " · " and its summary. Reads the board's file at every call.
QString subtitle(const VaultStore &store);
// "<title> — <subtitle>", or the title alone when the subtitle is empty.
QString windowTitle(const VaultStore &store);

} // namespace TovelWindowTitle
