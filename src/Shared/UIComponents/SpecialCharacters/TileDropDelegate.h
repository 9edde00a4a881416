#pragma once

#include <Qt>
#include <QString>
#include <optional>

class QMimeData;
class SpecialCharacterStore;

// Drag and drop on one tile of a user set: an entry dragged inside the palette reorders the set
// live as it passes over tiles; text dropped from elsewhere is added to the set.
struct TileDropDelegate {
    QString target;
    QString setID;
    SpecialCharacterStore *store = nullptr;
    // The palette's entry being dragged, nothing for drags from elsewhere.
    std::optional<QString> *dragging = nullptr;

    // The text types taken, in order of preference; a URL list is no text here.
    static bool acceptsTextFrom(const QMimeData *data);
    static std::optional<QString> textFrom(const QMimeData *data);

    void dropEntered() const;
    Qt::DropAction dropUpdated() const;
    // A palette drag ends here; text from elsewhere is handed to the store on a later turn of the
    // event loop. False when the drop carries no text.
    bool performDrop(const QMimeData *data) const;
};
