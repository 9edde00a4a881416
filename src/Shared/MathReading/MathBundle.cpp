/*
 * Builds the search list afresh on each call and picks the first entry that is a regular file.
 */
#include "Shared/MathReading/MathBundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace MathBundle {

QStringList candidates()
{
    const QString name = QString::fromLatin1(fileName);
    // A variable set to an empty value still counts, so the default folders are skipped.
    if (qEnvironmentVariableIsSet(folderVariable))
        return {QDir(qEnvironmentVariable(folderVariable)).filePath(name)};
    QStringList files;
    // The executable's folder is known only once an application object exists.
    if (QCoreApplication::instance())
        files.append(QDir(QCoreApplication::applicationDirPath()).filePath(name));
    for (const QString &folder : QStandardPaths::standardLocations(QStandardPaths::AppDataLocation))
        files.append(QDir(folder).filePath(name));
    return files;
}

QString path()
{
    for (const QString &file : candidates()) {
        if (QFileInfo(file).isFile())
            return file;
    }
    return {};
}

} // namespace MathBundle
