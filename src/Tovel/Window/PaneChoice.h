#pragma once

#include "TovelCore/Editing/FormatItem.h"
#include "TovelCore/Vault/TovelNote.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

// Which note each pane of the main window shows and through which surface. Pure functions of the
// store's values, so the layout's decisions can be checked without a window.
namespace PaneChoice {

// The view a note is shown in, decided by its file's extension in lower case and the editor mode.
enum class Surface { canvas, documentPreview, reading, editor };

Surface surface(const TovelNote &note, EditorViewMode mode);

// Past this many characters of text a note is not opened in the editor or the reading view:
// laying out and styling it would hold the window for minutes and take gigabytes. Its file stays
// as it is; the pane says so and why.
constexpr qsizetype openedNoteCharacterLimit = 10'000'000;
// The note's characters (its frontmatter block and body) when they pass that limit.
std::optional<qsizetype> sizePastOpenedLimit(const TovelNote &note);

// The second pane's note: the split note when it is loaded; else, with two tabs or more and the
// selection among them, the tab after the selected one (the last wraps to the first); else none.
std::optional<TovelNote> secondPaneNote(const std::optional<QString> &splitNoteID, const QStringList &openTabs,
                                        const std::optional<QString> &selectedNoteID, const QHash<QString, TovelNote> &notesByID);

// The second pane's surface identity, so that a note shown in both panes gets two views.
inline QString splitIdentity(const QString &id) { return QStringLiteral("split-") + id; }

// Widths of the side panels; the newer presentation makes each 8 points wider.
int graphPanelWidth(bool floating);
int inspectorWidth(bool floating);

} // namespace PaneChoice
