#include "Tovel/Workspace/DialogAccessPanels.h"

#include <QApplication>
#include <QFileDialog>

namespace {

std::optional<QString> run(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}

void describe(QFileDialog &dialog, const AccessPanels::Request &request)
{
    dialog.setWindowTitle(request.message);
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    dialog.setDirectory(request.startFolder);
    // The message must be readable in full; the desktop's own dialog shows the title only.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
}

} // namespace

std::optional<QString> DialogAccessPanels::chooseFolder(const Request &request)
{
    QFileDialog dialog(QApplication::activeWindow());
    describe(dialog, request);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return run(dialog);
}

std::optional<QString> DialogAccessPanels::chooseApplication(const Request &request)
{
    QFileDialog dialog(QApplication::activeWindow());
    describe(dialog, request);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("Applications (*.desktop)"));
    return run(dialog);
}
