/*
 * Default export services for when no renderer or panels are installed: rendering gives empty
 * results and choosing a file looks like a cancel. Only the Downloads lookup and opening a file
 * reach the system.
 */
#include "TovelStore/NoteExportServices.h"

#include "TovelCore/Support/RunnableFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

QString SystemNoteExportServices::html(const TovelNote &, const std::optional<QString> &)
{
    return {};
}

QByteArray SystemNoteExportServices::pdf(const TovelNote &, const std::optional<QString> &)
{
    return {};
}

std::optional<QString> SystemNoteExportServices::chooseExportFile(const QString &, const QString &)
{
    return std::nullopt;
}

void SystemNoteExportServices::print(const TovelNote &, const std::optional<QString> &, const QString &,
                                     std::function<void(bool)> finished)
{
    // Called before print returns, so a caller must be ready for its callback during the call
    // itself.
    finished(false);
}

std::optional<QString> SystemNoteExportServices::downloadsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (folder.isEmpty())
        return std::nullopt;
    // A fresh account, or one whose Downloads was removed: the export makes the folder rather
    // than go nowhere.
    if (!QFileInfo(folder).isDir() && !QDir().mkpath(folder))
        return std::nullopt;
    return folder;
}

ExternalEditor::Target SystemNoteExportServices::openExternally(const QString &fileUrl)
{
    // Checked before the launch, as a detached process is out of reach once started.
    if (RunnableFile::isRunnable(fileUrl))
        return ExternalEditor::Target::refused();
    // The path goes as its own argument without a shell, so spaces or quotes need no escaping.
    QProcess::startDetached(QStringLiteral("xdg-open"), {fileUrl});
    return ExternalEditor::Target::systemDefault();
}
