#include "Shared/CanvasBoardKit/CanvasDropCleanup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace CanvasDropCleanup {

void removeTemporaryFiles(const QStringList &paths, const QString &temporaryDir)
{
    const QString root = QFileInfo(temporaryDir).canonicalFilePath();
    if (root.isEmpty())
        return;
    const QString prefix = root + u'/';
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.fileName().isEmpty() || info.isDir())
            continue;
        // The folder holding the file resolved, so that neither ".." nor a linked folder reaches
        // outside; a link itself is removed, never what it points at.
        const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
        if (folder.isEmpty() || !(folder == root || (folder + u'/').startsWith(prefix)))
            continue;
        QFile::remove(folder + u'/' + info.fileName());
    }
}

} // namespace CanvasDropCleanup
