#include "TovelCore/Support/TovelSupportDirectory.h"

#include <QDir>
#include <QStandardPaths>

namespace TovelSupportDirectory {

std::optional<QString> tovelFolderPath()
{
    QString folder = qEnvironmentVariable("TOVEL_SUPPORT_DIR");
    if (folder.isEmpty()) {
        // The generic data location is the user's XDG data folder; the application folder below it is "Tovel".
        const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (base.isEmpty())
            return std::nullopt;
        folder = base + QStringLiteral("/Tovel");
    }
    return QDir::cleanPath(folder);
}

std::optional<QString> tovelFolder()
{
    const std::optional<QString> folder = tovelFolderPath();
    if (folder)
        QDir().mkpath(*folder);
    return folder;
}

} // namespace TovelSupportDirectory
