/*
 * Looks up notes for the board and decides how the path on a card is opened. The lookups read the
 * store and return plain values, while opening acts through the store, the desktop workspace or
 * external access, and tells the user of a refusal through the store's error message. A vault file
 * has to pass refusalToOpen before it reaches the workspace.
 */
#include "Tovel/Canvas/CanvasVaultLookups.h"

#include "Shared/CanvasBoardKit/CanvasCardText.h"
#include "Tovel/Workspace/TovelExternalAccess.h"
#include "Tovel/Workspace/Workspace.h"
#include "TovelCore/Canvas/CanvasFileKind.h"
#include "TovelCore/Support/RunnableFile.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/ImageFiles.h"
#include "TovelStore/VaultStore.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace CanvasVaultLookups {

namespace {

bool isDocumentType(const QMimeType &type)
{
    // An unrecognised file usually gets the generic binary type, which is valid but matches
    // nothing below, so it also ends as false.
    if (!type.isValid())
        return false;
    const QString name = type.name();
    for (const char *prefix : {"image/", "audio/", "video/"})
        if (name.startsWith(QLatin1StringView(prefix)))
            return true;
    // These are compared with inherits rather than by name, so aliases and derived types count
    // too.
    for (const char *parent : {"application/pdf", "application/vnd.oasis.opendocument.text",
                               "application/vnd.oasis.opendocument.spreadsheet",
                               "application/vnd.oasis.opendocument.presentation",
                               "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                               "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
                               "application/vnd.openxmlformats-officedocument.presentationml.presentation"})
        if (type.inherits(QLatin1StringView(parent)))
            return true;
    return false;
}

// Executable files are common on shared drives that mark everything so; a picture or a PDF there
// is still only a document, but anything else may be a program without a telling type.
bool isPlainlyDocument(const QString &file)
{
    const QMimeDatabase database;
    // Name and content must both say document. A shell script named photo.png passes the first
    // test and fails the second, and a file without a telling extension fails before its content
    // is read.
    return isDocumentType(database.mimeTypeForFile(file, QMimeDatabase::MatchExtension))
        && isDocumentType(database.mimeTypeForFile(file, QMimeDatabase::MatchContent));
}

void openInVault(VaultStore &store, const QString &file)
{
    if (const std::optional<QString> refusal = refusalToOpen(file)) {
        store.setErrorMessage(*refusal);
        return;
    }
    Desktop::workspace().open(file);
}

} // namespace

QList<NoteEntry> vaultNotes(VaultStore &store)
{
    QList<NoteEntry> entries;
    for (const TovelNote &note : store.notesSortedByTitle())
        if (!note.isCanvas())
            entries.append({note.title(), note.id()});
    return entries;
}

QList<NoteEntry> noteChoices(VaultStore &store)
{
    QList<NoteEntry> entries;
    for (const TovelNote &note : store.notesSortedByTitle()) {
        // The limit counts entries already taken, not notes visited, so boards in between do not
        // use up places.
        if (entries.size() == noteChoiceLimit)
            break;
        if (!note.isCanvas())
            entries.append({note.title(), note.id()});
    }
    return entries;
}

std::optional<QString> resolveDroppedNote(const VaultStore &store, const QString &text)
{
    const QString name = text.trimmed();
    // An exact id wins over a title, so text that could be read as either resolves to the id.
    if (store.notesByID().contains(name))
        return name;
    return store.noteIdTitledExactly(name);
}

std::optional<std::pair<QString, QString>> notePreview(const VaultStore &store, const QString &path)
{
    const auto found = store.notesByID().constFind(path);
    if (found == store.notesByID().constEnd())
        return std::nullopt;
    const QString title = found->title();
    QString excerpt = CanvasCardText::preview(title, found->body);
    if (excerpt.isEmpty())
        excerpt = QStringLiteral("Empty note");
    return std::pair(title, excerpt);
}

// Tries the meanings of a path in a fixed order: picture, vault file, file outside the vault,
// known note, and last a note found by name. The order matters because an earlier match returns
// before the later ones are asked.
void openFileCard(VaultStore &store, const QString &path)
{
    const bool isNote = store.notesByID().contains(path);
    const bool absolute = QDir::isAbsolutePath(path);
    if (ImageFiles::isImage(path)) {
        if (const std::optional<QString> file = store.attachmentFileUrl(path))
            openInVault(store, *file);
        return;
    }
    // A relative file path that resolves to no attachment falls through to the lookup by name
    // instead of ending here.
    if (!isNote && !absolute && CanvasFileKind::isFilePath(path)) {
        if (const std::optional<QString> file = store.attachmentFileUrl(path)) {
            openInVault(store, *file);
            return;
        }
    }
    if (absolute && !isNote) {
        TovelExternalAccess::open(path, [&store](const QString &message) { store.setErrorMessage(message); });
        return;
    }
    // With a single note in the vault there is nothing to set it beside, so it goes on to the
    // lookup below and is selected.
    if (isNote && store.notes().size() >= 2) {
        store.openBeside(path);
        return;
    }
    // Only the name is used here, so a card pointing at Old/Plan.md can still find a note called
    // Plan after it has moved to another folder.
    const QString title = FileName::baseName(path);
    if (const std::optional<QString> id = store.index().noteId(title)) {
        store.setSelectedNoteID(*id);
        store.promoteTab(*id);
        return;
    }
    store.setErrorMessage(goneMessage(title));
}

std::optional<QString> refusalToOpen(const QString &file)
{
    const QFileInfo info(file);
    // The isFile test keeps folders out, since their executable bit only means they can be
    // entered. The MIME check comes last and runs only for executable files.
    if (RunnableFile::isRunnable(file) || (info.isFile() && info.isExecutable() && !isPlainlyDocument(file)))
        return runnableMessage(info.fileName());
    return std::nullopt;
}

QString goneMessage(const QString &title)
{
    return QStringLiteral("\u201C") + title + QStringLiteral("\u201D is no longer in the vault. ")
        + QStringLiteral("It may have been moved, renamed or deleted.");
}

QString runnableMessage(const QString &fileName)
{
    return QStringLiteral("\u201C") + fileName
        + QStringLiteral("\u201D wasn\u2019t opened: it is a program or a script, and opening it from a board "
                         "could run it.");
}

} // namespace CanvasVaultLookups
