/*
 * Runs a modal file dialog that starts in the home folder, set up from the request, and returns
 * the paths once the user has accepted.
 */
#include "Tovel/FileOpenPanel.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

std::optional<QStringList> DialogFileOpenPanel::chooseFiles(const Request &request)
{
    QFileDialog dialog(QApplication::activeWindow(), request.message, QDir::homePath());
    dialog.setFileMode(request.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!request.nameFilters.isEmpty())
        dialog.setNameFilters(request.nameFilters);
    if (request.overActiveWindow && QApplication::activeWindow())
        dialog.setWindowModality(Qt::WindowModal);
    if (!request.prompt.isEmpty())
        dialog.setLabelText(QFileDialog::Accept, request.prompt);
    // An accepted dialog with nothing selected counts as cancelled, so a caller that gets a list
    // can rely on at least one path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles();
}
