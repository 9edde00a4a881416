#pragma once

#include "TovelCore/Vault/TovelNote.h"

#include <QString>
#include <functional>
#include <optional>

class QWidget;
class VaultStore;

// What a note surface is made with.
struct NoteSurfaceRequest {
    TovelNote note;
    // The note's id in the first pane, "split-" and the id in the second: a new identity is a new view.
    QString identity;
    // The editor's unsaved text of the note, when there is one.
    std::optional<QString> draft;
    // The reading view's copy source: what copying from the rendered text puts on the clipboard.
    std::function<QString()> copySource;
};

// Makes every view the main window hosts. Each slot is one function; a view that is not built yet
// comes as a stand-in naming it. Views that need the store are bound to it when the factory is
// made. The layout owns what a slot returns and destroys it when its identity changes.
struct ContentViewFactory {
    using View = std::function<QWidget *(QWidget *parent)>;
    using Surface = std::function<QWidget *(const NoteSurfaceRequest &request, QWidget *parent)>;
    using NoteView = std::function<QWidget *(const TovelNote &note, QWidget *parent)>;

    View sidebar;
    View toolbar; // with the window title
    View tabStrip;
    View focusChromeRow;
    View statusBar;
    View explore;
    // Laid over the working window; may return null for none.
    View overlayLayer;
    View undoLayer;
    View prompts;

    Surface editor;
    Surface reading;
    Surface canvas;
    Surface documentPreview;

    NoteView graphPanel;
    NoteView inspector;
    NoteView splitPaneHeader;

    // The views the application hosts today, bound to the store.
    static ContentViewFactory standard(VaultStore &store);
    // This factory with every empty slot taken from `standard`.
    ContentViewFactory completed(VaultStore &store) const;
};
