#include "Tovel/DialogNoteExportServices.h"

#include "Tovel/Workspace/ExternalEditor.h"
#include "TovelCore/Support/Preferences.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

std::optional<QString> DialogNoteExportServices::chooseExportFile(const QString &title, const QString &proposedName)
{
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
