#include "TovelCore/Vault/SystemFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace SystemFolders {

namespace {

// The system's top-level folders; a vault may lie below most of them, never be one.
const QStringList &systemRoots()
{
    static const QStringList roots = {
        QStringLiteral("/"),    QStringLiteral("/bin"),   QStringLiteral("/boot"),  QStringLiteral("/dev"),
        QStringLiteral("/etc"), QStringLiteral("/lib"),   QStringLiteral("/lib32"), QStringLiteral("/lib64"),
        QStringLiteral("/libx32"), QStringLiteral("/proc"), QStringLiteral("/run"), QStringLiteral("/sbin"),
        QStringLiteral("/sys"), QStringLiteral("/usr"),   QStringLiteral("/var"),
    };
    return roots;
}

// Folders the kernel makes up on the fly: nothing below them is a file of notes.
const QStringList &pseudoFileSystems()
{
    static const QStringList roots = {QStringLiteral("/proc"), QStringLiteral("/sys"), QStringLiteral("/dev")};
    return roots;
}

} // namespace

std::optional<QString> refusal(const QString &folder)
{
    const QFileInfo info(folder);
    QString path = info.canonicalFilePath();
    if (path.isEmpty())
        path = QDir::cleanPath(info.absoluteFilePath());
    bool refused = systemRoots().contains(path);
    for (const QString &root : pseudoFileSystems())
        refused = refused || path.startsWith(root + QLatin1Char('/'));
    if (!refused)
        return std::nullopt;
    return QStringLiteral("Couldn't open \"") + path
        + QStringLiteral("\" as a vault: it is a system folder, not a folder of notes. Choose the folder that holds your "
                         "Markdown notes.");
}

} // namespace SystemFolders
