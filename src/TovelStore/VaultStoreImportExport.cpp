/*
 * Brings notes in from a folder or a Notion export, and sends the selected note out to a file, a
 * printer or another program. Both imports share importFolder, which picks the destination, runs
 * the importer and reloads the notes. Exports start from a save panel or go straight to Downloads,
 * meet in exportNote, which produces the bytes for the format, and end in writeExport, which
 * decides whether an existing file may be replaced. Failures are told through setErrorMessage, not
 * returned to the caller.
 */
#include "TovelStore/VaultStore.h"

#include "TovelCore/Import/DialectImporter.h"
#include "TovelCore/Import/ImportFiles.h"
#include "TovelCore/Import/NotionImporter.h"
#include "TovelCore/Support/VaultPath.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FileName.h"

#include <QDir>
#include <QPointer>
#include <cerrno>
#include <limits>

namespace {

// The folder an import goes into: the source's name without its extension at the vault root, or
// the fallback when that name is empty or would not name a folder inside the vault.
QString importDestination(const QString &vaultRoot, const QString &source, const QString &fallback)
{
    // cleanPath drops a trailing slash first, so the name for "/home/Notes/" is taken from
    // "/home/Notes".
    const QString name = FileName::baseName(QDir::cleanPath(source));
    if (const auto inside = VaultPath::confined(vaultRoot, name))
        return *inside;
    return vaultRoot + u'/' + fallback;
}

} // namespace

// Runs the importer at once, on the calling thread, with the destination it worked out. A
// TovelError becomes a message that starts with the failure text; other exceptions pass through to
// the caller.
void VaultStore::importFolder(const QString &source, const QString &fallbackName, const QString &failure,
                              const std::function<QString(const QString &destination)> &run)
{
    if (!m_vault)
        return;
    const QString destination = importDestination(m_vault->rootUrl(), source, fallbackName);
    QString summary;
    try {
        summary = run(destination);
    } catch (const TovelError &error) {
        setErrorMessage(failure + error.message());
        return;
    }
    // Reloaded before the summary is set, so that the imported notes are already listed when the
    // user reads it.
    reloadNotes();
    // The summary is a notice: the window shows it in its alert.
    setErrorMessage(summary);
}

void VaultStore::importMarkdownFolder(const QString &source)
{
    // The lambda may hold source by reference because importFolder calls it before returning.
    importFolder(source, QStringLiteral("Imported"), QStringLiteral("Couldn't import that folder: "),
                 [&](const QString &destination) { return DialectImporter::run(source, destination).summary(); });
}

void VaultStore::importNotionExport(const QString &source)
{
    importFolder(source, QStringLiteral("Notion"), QStringLiteral("Couldn't import that export: "),
                 [&](const QString &destination) { return NotionImporter::run(source, destination).summary(); });
}

namespace {

// The selected note as its editor shows it: printing or exporting right after typing takes the
// typing, not the text the last save wrote.
std::optional<TovelNote> selectedNoteAsTyped(const VaultStore &store)
{
    std::optional<TovelNote> note = store.selectedNote();
    // The draft goes into this copy alone: nothing is saved, and the store's own note keeps its
    // body.
    if (note)
        if (std::optional<QString> draft = store.liveDraft(note->id()))
            note->body = std::move(*draft);
    return note;
}

} // namespace

void VaultStore::exportCurrentNote(TovelExporter::Format format)
{
    tracePanel(QStringLiteral("exportCurrentNote(as:)"));
    // The panel runs modally; it starts once the event that asked for it has finished.
    QPointer<VaultStore> self(this);
    // The QPointer turns null if the store is destroyed before the scheduled call runs, and the
    // call then does nothing.
    m_services.scheduler->schedule(0, [self, format] {
        if (!self)
            return;
        // Looked up when the call runs, not when the export was asked for, so the selection and
        // typing of that moment count.
        const std::optional<TovelNote> note = selectedNoteAsTyped(*self);
        if (!note)
            return;
        const QString name = note->title();
        const std::optional<QString> target = self->m_services.exporting->chooseExportFile(
            QStringLiteral("Export ") + name + QStringLiteral(" as ") + TovelExporter::label(format),
            name + u'.' + TovelExporter::pathExtension(format));
        // No target means no file was chosen: nothing is written and no message appears. The false
        // lets writeExport replace a file at the chosen path.
        if (target)
            self->exportNote(*note, format, *target, false);
    });
}

void VaultStore::exportCurrentNoteToDownloads(TovelExporter::Format format)
{
    const std::optional<TovelNote> note = selectedNoteAsTyped(*this);
    if (!note)
        return;
    const std::optional<QString> downloads = m_services.exporting->downloadsFolder();
    if (!downloads) {
        setErrorMessage(QStringLiteral("Couldn't export ") + note->title()
                        + QStringLiteral(": there is no Downloads folder, and none could be made."));
        return;
    }
    // The path is a first suggestion. With true, writeExport looks for a free name when that one
    // is taken.
    exportNote(*note, format, *downloads + u'/' + note->title() + u'.' + TovelExporter::pathExtension(format), true);
}

// Renders the note for the format and hands the bytes to writeExport, passing freeName on
// unchanged. The root stays unset when no vault is open, so the renderers must cope without one.
void VaultStore::exportNote(const TovelNote &note, TovelExporter::Format format, const QString &fileUrl, bool freeName)
{
    const std::optional<QString> vaultRoot = m_vault ? std::optional(m_vault->rootUrl()) : std::nullopt;
    const QString name = note.title();
    switch (format) {
    case TovelExporter::Format::pdf: {
        const QByteArray pdf = m_services.exporting->pdf(note, vaultRoot);
        // Empty bytes are how the renderer reports failure. Checked before writing, so that an
        // empty file never replaces a good one.
        if (pdf.isEmpty()) {
            setErrorMessage(QStringLiteral("Couldn't export ") + name + QStringLiteral(" as PDF."));
            return;
        }
        writeExport(pdf, fileUrl, note, QStringLiteral(" as PDF: "), freeName);
        return;
    }
    case TovelExporter::Format::html: {
        const QString html = m_services.exporting->html(note, vaultRoot);
        // A page always has a head: no text at all means there was nothing to render with.
        if (html.isEmpty()) {
            setErrorMessage(QStringLiteral("Couldn't export ") + name + QStringLiteral(" as HTML."));
            return;
        }
        writeExport(html.toUtf8(), fileUrl, note, QStringLiteral(": "), freeName);
        return;
    }
    case TovelExporter::Format::markdown: {
        const QString text = ImportFiles::readUtf8(note.fileUrl).value_or(note.body);
        writeExport(text.toUtf8(), fileUrl, note, QStringLiteral(": "), freeName);
        return;
    }
    }
}

// Writes the bytes by one of two rules, chosen by freeName, and turns a TovelError into a message.
// The failure text joins title and reason: for "Plan" and ": " the user reads "Couldn't export
// Plan: " and then the error's own text.
void VaultStore::writeExport(const QByteArray &bytes, const QString &fileUrl, const TovelNote &note,
                             const QString &failure, bool freeName)
{
    try {
        if (!freeName) {
            // A path the user picked (the panel has asked before replacing a file there).
            FileAccess::writeAtomically(fileUrl, bytes);
            return;
        }
        // A name nobody picked: the next free one, created exclusively, so nothing is replaced.
        const QString folder = QFileInfo(fileUrl).path();
        const QString name = FileName::lastComponent(fileUrl);
        // Ends before the largest int, so that the increment cannot overflow.
        for (int suffix = 1; suffix < std::numeric_limits<int>::max(); ++suffix) {
            // A candidate that would land outside the folder ends the search with an error instead
            // of being written elsewhere.
            const std::optional<QString> place = VaultPath::confined(folder, ImportFiles::candidateName(name, suffix));
            if (!place)
                throw FileError::fromErrno(fileUrl, EINVAL);
            // Claiming the name and creating the file are one step, so two exports running
            // together cannot take the same name. False moves on: if suffixes 1 and 2 are taken,
            // the third candidate gets the bytes.
            if (FileAccess::createExclusively(*place, bytes))
                return;
        }
        throw FileError::fromErrno(fileUrl, EEXIST);
    } catch (const TovelError &error) {
        setErrorMessage(QStringLiteral("Couldn't export ") + note.title() + failure + error.message());
    }
}

void VaultStore::printCurrentNote()
{
    tracePanel(QStringLiteral("printCurrentNote()"));
    QPointer<VaultStore> self(this);
    // Deferred like the export panel, and the note is likewise looked up when the call runs.
    m_services.scheduler->schedule(0, [self] {
        if (!self)
            return;
        const std::optional<TovelNote> note = selectedNoteAsTyped(*self);
        if (!note)
            return;
        const std::optional<QString> vaultRoot = self->m_vault ? std::optional(self->m_vault->rootUrl()) : std::nullopt;
        const QString title = note->title();
        // The result arrives through a callback that may outlive this call, so it holds its own
        // copy of the title and checks again that the store still exists.
        self->m_services.exporting->print(*note, vaultRoot, title, [self, title](bool printed) {
            if (self && !printed)
                self->setErrorMessage(QStringLiteral("Couldn't print ") + title + u'.');
        });
    });
}

// Uses the given opener if there is one, otherwise the exporting service. An empty result means
// that no note was selected; refusals come back as a target, with a message set here.
std::optional<ExternalEditor::Target> VaultStore::openSelectedNoteExternally(const ExternalOpener &open)
{
    const std::optional<TovelNote> note = selectedNote();
    if (!note)
        return std::nullopt;
    // Whatever is typed but unsaved reaches the file before the other program reads it.
    save(*note);
    // Taken from the store again, since the save may have changed the note held there. The copy
    // made before the save serves if the id is no longer found.
    const QString fileUrl = m_notesByID.value(note->id(), *note).fileUrl;
    const ExternalEditor::Target target = open ? open(fileUrl) : m_services.exporting->openExternally(fileUrl);
    if (target.kind == ExternalEditor::Target::Kind::wouldReopenTovel)
        setErrorMessage(QStringLiteral("Tovel is the default app for this file. Pick an external editor in Settings > General."));
    else if (target.kind == ExternalEditor::Target::Kind::refused)
        setErrorMessage(QStringLiteral("Tovel didn't open ") + note->title()
                        + QStringLiteral(" in another app: the file is a program or script, and opening it could run it."));
    return target;
}
