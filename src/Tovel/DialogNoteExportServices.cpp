/*
 * Answers the store's export requests by handing the note to the HTML, PDF and print helpers and
 * the file to the external editor, adding the preferences and the active window they need.
 * Preferences given through setDefaults are used where a method needs any, the standard ones
 * otherwise. Only a pointer to them is kept, so they must outlive their use here.
 */
#include "Tovel/DialogNoteExportServices.h"

#include "Shared/NoteExport/TovelExporter.h"
#include "Shared/NoteExport/TovelPDFPrinter.h"
#include "Tovel/Export/NotePrintPanel.h"
#include "Tovel/Workspace/ExternalEditor.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelStore/VaultStore.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

// Waits in the dialog's own event loop until the user answers. Cancelling and an empty selection
// both give nullopt.
std::optional<QString> DialogNoteExportServices::chooseExportFile(const QString &title, const QString &proposedName)
{
    // With no active window the parent is null and the dialog stands on its own.
    QFileDialog dialog(QApplication::activeWindow(), title, QDir::homePath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false); // an existing file is replaced only when the user says so
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

ExternalEditor::Target DialogNoteExportServices::openExternally(const QString &fileUrl)
{
    return ExternalEditor::open(fileUrl, m_defaults ? *m_defaults : Preferences::standard());
}

QString DialogNoteExportServices::html(const TovelNote &note, const std::optional<QString> &vaultRoot)
{
    return TovelExporter::html(note, vaultRoot);
}

QByteArray DialogNoteExportServices::pdf(const TovelNote &note, const std::optional<QString> &vaultRoot)
{
    const Preferences &preferences = m_defaults ? *m_defaults : Preferences::standard();
    return TovelPDFPrinter::pdf(note, vaultRoot, MarkdownPDF::Page::a4(), TovelVaultFolders::attachments(preferences));
}

void DialogNoteExportServices::print(const TovelNote &note, const std::optional<QString> &vaultRoot, const QString &jobTitle,
                                     std::function<void(bool)> finished)
{
    const Preferences &preferences = m_defaults ? *m_defaults : Preferences::standard();
    // The callback is moved into the panel, so it must not be used here after this call.
    NotePrintPanel::print(note, vaultRoot, TovelVaultFolders::attachments(preferences), jobTitle,
                          QApplication::activeWindow(), std::move(finished));
}
