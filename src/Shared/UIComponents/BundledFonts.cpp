/*
 * Looks for a folder of TrueType files under a list of possible bundle locations and registers the
 * files of the first folder that has some. The overload taking a name builds that list and passes
 * it to the one that searches.
 */
#include "Shared/UIComponents/BundledFonts.h"

#include "TovelText/FontRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace BundledFonts {

QStringList candidateLocations(const QString &bundleName)
{
    QStringList candidates{QStringLiteral(":/") + bundleName};
    const QString executableFolder = QCoreApplication::applicationDirPath();
    if (!executableFolder.isEmpty()) {
        // `cleanPath` folds the `..`: an executable in /opt/app/bin gives /opt/app/share/tovel/
        // plus the bundle name.
        candidates.append(QDir::cleanPath(executableFolder + QStringLiteral("/../share/tovel/") + bundleName));
        candidates.append(executableFolder + QLatin1Char('/') + bundleName);
    }
    return candidates;
}

bool registerBundle(const QString &bundleName)
{
    return registerBundle(candidateLocations(bundleName));
}

bool registerBundle(const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        for (const QString &sub : {QStringLiteral("Fonts"), QStringLiteral("Contents/Resources/Fonts")}) {
            const QDir folder(candidate + QLatin1Char('/') + sub);
            if (!folder.exists())
                continue;
            QStringList kept;
            const QFileInfoList entries = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
            for (const QFileInfo &entry : entries)
                if (entry.suffix() == QLatin1String("ttf"))
                    kept.append(entry.absoluteFilePath());
            // A folder without fonts counts as missing, and the search goes on.
            if (kept.isEmpty())
                continue;
            for (const QString &file : kept)
                FontRegistry::registerFile(file);
            // Registration results are not looked at: true means that fonts were found.
            return true;
        }
    }
    return false;
}

} // namespace BundledFonts
