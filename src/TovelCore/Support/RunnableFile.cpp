/*
 * Decides whether a path names something that could be run, asking the MIME database first and
 * falling back on permissions and the first two bytes. The checks run in order and the first hit
 * settles the answer, so the file is opened for its "#!" only when no MIME type matched.
 */
#include "TovelCore/Support/RunnableFile.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>

namespace RunnableFile {

namespace {

bool isRunnableType(const QMimeType &type)
{
    static const char *const runnable[] = {
        "application/x-desktop",         "application/x-executable",  "application/x-sharedlib",
        "application/x-pie-executable",  "application/x-shellscript", "application/x-ms-dos-executable",
        "application/x-msdownload",      "application/x-msi",         "application/vnd.appimage",
        "application/x-iso9660-appimage", "application/x-perl",       "text/x-python",
        "text/x-python3",                "application/x-ruby",        "application/x-csh",
        "application/x-java-archive",    "application/x-ms-shortcut", "application/x-flatpak",
        "application/vnd.flatpak.ref",   "application/x-flatpak-ref",
    };
    if (!type.isValid())
        return false;
    for (const char *name : runnable) {
        // inherits() also accepts types derived from the named one, so a subtype counts without
        // its own entry in the list.
        if (type.inherits(QString::fromLatin1(name)))
            return true;
    }
    return false;
}

bool startsWithInterpreterLine(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives false, and so does one shorter than two bytes.
    return file.open(QIODevice::ReadOnly) && file.read(2) == "#!";
}

} // namespace

bool isRunnable(const QString &path)
{
    const QMimeDatabase database;
    if (isRunnableType(database.mimeTypeForFile(path, QMimeDatabase::MatchExtension))
        || isRunnableType(database.mimeTypeForFile(path, QMimeDatabase::MatchContent))
        || isRunnableType(database.mimeTypeForFile(path)))
        return true;
    const QFileInfo info(path);
    // The file must be a regular one with execute permission before it is opened.
    return info.isFile() && info.isExecutable() && startsWithInterpreterLine(path);
}

} // namespace RunnableFile
