#pragma once

class Preferences;
class QObject;
class QThreadPool;

// What the session's first editor would otherwise make on the window's thread, tens of
// milliseconds the first time, made ready at launch instead.
namespace FirstEditorReadiness {

// Starts loading the spelling dictionary on a worker (when spelling is on), and on one of `workers`
// registers the bundled faces and reads the installed fonts. The font system must outlive what
// runs on `workers`: their owner waits for them before the application goes.
void prepare(const Preferences &defaults, QThreadPool &workers);

// Returns once the bundled faces are registered (registering them here if the worker has not
// begun). Called before any window lays text out: a registration after that makes the font system
// read every installed font again at its next lookup.
void awaitFaces();

// Measures the faces' width factors and the stored face's features on one of `workers`; started
// once the window is up, so that the font system is not kept busy while the window first lays its
// text out.
void measureFaces(const Preferences &defaults, QThreadPool &workers);

// Loads the font engines the first editor draws with on the window's thread, one font a turn,
// starting a moment after the window is up and stopping when `context` goes: a font's first use
// matches it against the installed fonts and reads its face there (the engines are kept per
// thread), and the list glyphs' first draw finds their fallback face (about 12 ms at once).
void warmEditorFonts(const Preferences &defaults, QObject *context);

} // namespace FirstEditorReadiness
