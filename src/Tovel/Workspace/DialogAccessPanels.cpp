#include "Tovel/Workspace/DialogAccessPanels.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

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
    dialog.setWindowTitle(request.prompt);
    dialog.setLabelText(QFileDialog::Accept, request.prompt);
    dialog.setDirectory(request.startFolder);
    // The message must be readable in full, so the dialog is our own with the message under the
    // file list; a title bar would cut it short.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout())) {
        auto *message = new QLabel(request.message, &dialog);
        message->setWordWrap(true);
        message->setTextFormat(Qt::PlainText);
        grid->addWidget(message, grid->rowCount(), 0, 1, grid->columnCount());
    }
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
