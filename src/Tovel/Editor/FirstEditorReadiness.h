#pragma once

class Preferences;

// What the session's first editor would otherwise make on the window's thread, tens of
// milliseconds the first time, made ready at launch instead.
namespace FirstEditorReadiness {

// Starts loading the spelling dictionary on a worker (when spelling is on), and on another
// registers the bundled faces, then measures their width factors and the stored face's features.
void prepare(const Preferences &defaults);

// Returns once the bundled faces are registered (registering them here if the worker has not
// begun). Called before any window lays text out: a registration after that makes the font system
// read every installed font again at its next lookup.
void awaitFaces();

} // namespace FirstEditorReadiness
