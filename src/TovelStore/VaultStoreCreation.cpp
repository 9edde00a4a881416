/*
 * Creates notes and boards in the open vault and finds notes by path or folder. A typed title is
 * checked before a file is made; the vault then creates the file, the note goes into the store,
 * and after that it is selected. Without an open vault the creating calls do nothing, and the
 * vault's errors become the error message.
 */
#include "TovelStore/VaultStore.h"

#include "TovelCore/Daily/TemplateTokens.h"
#include "TovelCore/Markdown/TovelLinkRefactorer.h"
#include "TovelCore/Support/VaultPath.h"
#include "TovelCore/Vault/FileAccess.h"

namespace {

// A title the user typed names one visible file: "/" would make it a path into some other folder,
// and a blank one or one with a leading dot a hidden file the vault never lists.
std::optional<QString> unusableTitle(const QString &title)
{
    // Tested without its outer spaces, so "  .plan" is caught like ".plan"; the title itself is
    // not changed.
    const QString trimmed = title.trimmed();
    if (title.contains(QLatin1Char('/')) || trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('.')))
        return TovelLinkRefactorer::validationError(title);
    return std::nullopt;
}

} // namespace

// Gives the title itself if it is free, otherwise the first free numbered one: with "Plan.md" and
// "Plan 2.md" in the folder, "Plan" becomes "Plan 3".
QString VaultStore::availableTitle(const QString &title, const QString &inFolder, const Vault &vault)
{
    const std::optional<QString> folder = VaultPath::confinedFolder(vault.rootUrl(), inFolder);
    if (!folder)
        return title; // the creation that follows refuses the folder
    // Asks the disk rather than m_notes, so a file the store has not listed also counts as taken.
    const auto taken = [&](const QString &candidate) {
        return FileAccess::exists(*folder + QLatin1Char('/') + candidate + QStringLiteral(".md"));
    };
    if (!taken(title))
        return title;
    for (int number = 2; number <= lastNumberedTitle; ++number) {
        const QString candidate = title + QLatin1Char(' ') + QString::number(number);
        if (!taken(candidate))
            return candidate;
    }
    // Every number up to lastNumberedTitle is taken: the title goes back as it came.
    return title;
}

std::optional<TovelNote> VaultStore::createNote(const QString &title, const QString &inSubfolder)
{
    if (!m_vault)
        return std::nullopt;
    if (const auto problem = unusableTitle(title)) {
        setErrorMessage(*problem);
        return std::nullopt;
    }
    try {
        TovelNote note = m_vault->createNote(availableTitle(title, inSubfolder, *m_vault), inSubfolder, grantedFolderPaths());
        noteWasCreated(note);
        setSelectedNoteID(note.id());
        return note;
    } catch (const TovelError &error) {
        setErrorMessage(error.message());
        return std::nullopt;
    }
}

// Unlike the overload above, this one passes the title on without numbering it, and creates the
// note with no subfolder.
void VaultStore::createNote(const QString &title, const std::optional<TovelNote> &fromTemplate,
                            const QHash<QString, QString> &answers)
{
    if (!m_vault)
        return;
    if (const auto problem = unusableTitle(title)) {
        setErrorMessage(*problem);
        return;
    }
    TovelNote created;
    try {
        created = m_vault->createNote(title, QString(), grantedFolderPaths());
    } catch (const TovelError &error) {
        setErrorMessage(error.message());
        return;
    }
    if (fromTemplate) {
        // The tokens are filled in first and the cursor split off after, so the offset counts in
        // the final text.
        const TemplateTokens::CursorSplit split = TemplateTokens::splitCursor(TemplateTokens::newNote(
            fromTemplate->fileContents(), title, QString(), answers, m_services.clock->now()));
        try {
            FileAccess::writeAtomically(created.fileUrl, split.text.toUtf8());
        } catch (const FileError &error) {
            setErrorMessage(error.message());
            return;
        }
        setPendingCaretOffset(split.offset);
    }
    // Read again from disk because `created` dates from before the template's text was written. If
    // that fails, a whole reload takes its place.
    const std::optional<TovelNote> written = m_vault->loadNote(created.fileUrl);
    if (written)
        noteWasCreated(*written);
    else
        reloadNotes();
    setSelectedNoteID(created.id());
    promoteTab(created.id());
}

void VaultStore::createCanvas(const QString &title, const QString &inSubfolder)
{
    if (!m_vault)
        return;
    if (const auto problem = unusableTitle(title)) {
        setErrorMessage(*problem);
        return;
    }
    try {
        const TovelNote board = m_vault->createCanvas(title, inSubfolder, grantedFolderPaths());
        noteWasCreated(board);
        setSelectedNoteID(board.id());
        promoteTab(board.id());
    } catch (const TovelError &error) {
        setErrorMessage(error.message());
    }
}

void VaultStore::noteWasCreated(const TovelNote &note)
{
    recordSelfWrite(note.fileUrl);
    // Put in where it sorts, rather than sorting and rebuilding the whole set on the window's
    // thread; the derived indexes follow after the quiet period, off it.
    adoptNotes({}, {note}, true, false);
}

// Both paths are normalised before they are compared, so two spellings that normalise alike find
// the same note; the first match in list order wins.
std::optional<TovelNote> VaultStore::noteAt(const QString &fileUrl) const
{
    const QString wanted = normalisedPath(fileUrl);
    for (const TovelNote &candidate : m_notes) {
        if (normalisedPath(candidate.fileUrl) == wanted)
            return candidate;
    }
    return std::nullopt;
}

QList<TovelNote> VaultStore::notes(const QString &inFolder) const
{
    // The root has no prefix a note id could begin with: "" gives "/", which none does.
    const QString prefix = inFolder.endsWith(QLatin1Char('/')) ? inFolder : inFolder + QLatin1Char('/');
    // The slash ending the prefix keeps out folders that merely begin alike: "Work" finds
    // "Work/a.md" and "Work/Sub/b.md", but not "Workshop/c.md".
    QList<TovelNote> found;
    for (const TovelNote &candidate : m_notes) {
        if (candidate.id().startsWith(prefix))
            found.append(candidate);
    }
    return found;
}
