#pragma once

class Preferences;

// What the session's first editor would otherwise make on the window's thread, tens of
// milliseconds the first time, made ready at launch instead.
namespace FirstEditorReadiness {

// Starts loading the spelling dictionary on a worker (when spelling is on); registers the bundled
// faces at once, before any window lays text out (a later registration makes the font system read
// every installed font again at the next lookup); and measures the faces' width factors and the
// stored face's features on a worker.
void prepare(const Preferences &defaults);

} // namespace FirstEditorReadiness
