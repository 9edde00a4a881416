/*
 * Runs the store's open and save panels as modal file dialogs that start in the home folder, and
 * turns the first chosen path into a result.
 */
#include "Tovel/DialogVaultPanels.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

VaultPanels::Result DialogVaultPanels::runOpenPanel(const OpenPanel &panel)
{
    QFileDialog dialog(QApplication::activeWindow(), panel.message, QDir::homePath());
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    // An empty prompt keeps the dialog's own button label instead of blanking it.
    if (!panel.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, panel.prompt);
    // Cancelling and an empty selection both give the default result, without ok or a path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {Result::ok, dialog.selectedFiles().first()};
}

VaultPanels::Result DialogVaultPanels::runSavePanel(const SavePanel &panel)
{
    QFileDialog dialog(QApplication::activeWindow(), panel.title, QDir::homePath());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setLabelText(QFileDialog::Accept, panel.prompt);
    dialog.setLabelText(QFileDialog::FileName, panel.nameFieldLabel);
    dialog.selectFile(panel.proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {Result::ok, dialog.selectedFiles().first()};
}
