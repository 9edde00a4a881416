/*
 * Redirects the folders a test process uses into one temporary root, and fixes the fonts for
 * widget tests. isolate() works through environment variables, so it has to run before anything
 * reads them. The font functions do real work only in widget builds; otherwise one returns a fixed
 * name and the other does nothing.
 */
#include "common/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#ifdef TOVEL_TEST_WIDGETS
#include "TovelText/SystemFonts.h"

#include <QFontDatabase>
#endif

namespace TestEnvironment {

namespace {
QTemporaryDir *temporaryRoot = nullptr;
}

void isolate()
{
    temporaryRoot = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/tovel-test-XXXXXX"));
    const QString base = temporaryRoot->path();
    // Creates the folder before publishing it, so readers of the variable find it in place.
    const auto point = [&](const char *name, const char *sub) {
        const QString folder = base + QLatin1Char('/') + QLatin1String(sub);
        QDir().mkpath(folder);
        qputenv(name, folder.toLocal8Bit());
    };
    point("TOVEL_SUPPORT_DIR", "support");
    point("TOVEL_CONFIG_DIR", "config/Tovel");
    point("XDG_CONFIG_HOME", "config");
    point("XDG_DATA_HOME", "data");
    point("XDG_CACHE_HOME", "cache");
    // The single-instance channel keeps its lock and socket here; the runtime folder is the user's alone.
    point("XDG_RUNTIME_DIR", "runtime");
    // The XDG rules require the runtime folder to be accessible to its owner alone.
    QFile::setPermissions(base + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A platform already chosen in the environment wins, so tests can still be run on a visible
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

QString root()
{
    // Empty until isolate() has run.
    return temporaryRoot ? temporaryRoot->path() : QString();
}

QString loadDejaVuSans()
{
#ifdef TOVEL_TEST_WIDGETS
    // The static initialiser registers the fonts once per process, however often this is called.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"));
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf"));
        // The family comes from the regular sans face alone. If that file could not be loaded the
        // list is empty, and the usual name stands in.
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QStringLiteral("DejaVu Sans") : families.first();
    }();
    return family;
#else
    return QStringLiteral("DejaVu Sans");
#endif
}

void useDejaVuFaces()
{
#ifdef TOVEL_TEST_WIDGETS
    loadDejaVuSans();
    SystemFonts::setFaces({QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"), QStringLiteral("DejaVu Sans Mono")});
#endif
}

} // namespace TestEnvironment
