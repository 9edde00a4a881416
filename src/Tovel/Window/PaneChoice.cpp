/*
 * Decides from plain values what a pane shows: a note's surface, whether its text is too long to
 * open, the second pane's note and the side panels' widths. The functions keep no state and do not
 * call one another.
 */
#include "Tovel/Window/PaneChoice.h"

#include "TovelCore/Vault/DocumentFileKind.h"
#include "TovelCore/Vault/FileName.h"

namespace PaneChoice {

Surface surface(const TovelNote &note, EditorViewMode mode)
{
    // The extension is tested before the mode, so a canvas stays a canvas in read mode.
    const QString extension = FileName::pathExtension(note.fileUrl).toLower();
    if (extension == u"canvas")
        return Surface::canvas;
    if (DocumentFileKind::fromPathExtension(extension))
        return Surface::documentPreview;
    return mode == EditorViewMode::read ? Surface::reading : Surface::editor;
}

std::optional<qsizetype> sizePastOpenedLimit(const TovelNote &note)
{
    const qsizetype size = note.body.size() + (note.frontmatterRaw ? note.frontmatterRaw->size() : 0);
    return size > openedNoteCharacterLimit ? std::optional<qsizetype>(size) : std::nullopt;
}

std::optional<TovelNote> secondPaneNote(const std::optional<QString> &splitNoteID, const QStringList &openTabs,
                                        const std::optional<QString> &selectedNoteID, const QHash<QString, TovelNote> &notesByID)
{
    // A split id missing from the map falls through to the tab rule.
    if (splitNoteID) {
        const auto found = notesByID.constFind(*splitNoteID);
        if (found != notesByID.cend())
            return *found;
    }
    if (openTabs.size() < 2 || !selectedNoteID)
        return std::nullopt;
    const qsizetype at = openTabs.indexOf(*selectedNoteID);
    if (at < 0)
        return std::nullopt;
    // With three tabs and the last selected, (2 + 1) % 3 gives tab 0. A neighbour that is not
    // loaded gives none; later tabs are not tried.
    const auto found = notesByID.constFind(openTabs.at((at + 1) % openTabs.size()));
    if (found == notesByID.cend())
        return std::nullopt;
    return *found;
}

int graphPanelWidth(bool floating)
{
    return floating ? 408 : 400;
}

int inspectorWidth(bool floating)
{
    return floating ? 296 : 288;
}

} // namespace PaneChoice
