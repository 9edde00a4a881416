#include "Tovel/Workspace/OpenWith.h"

#include "Tovel/Workspace/DesktopEntry.h"
#include "Tovel/Workspace/ExternalEditor.h"
#include "TovelCore/Support/RunnableFile.h"
#include "Tovel/Workspace/Workspace.h"
#include "TovelCore/Support/LocalizedCompare.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <algorithm>

namespace OpenWith {

namespace {

QString comparisonPath(const QString &application)
{
    const QFileInfo info(application);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

QString App::id() const
{
    return QDir::cleanPath(QFileInfo(url).absoluteFilePath());
}

QList<App> choices(const QStringList &handlers, const std::optional<QString> &defaultHandler, const QString &tovel,
                   const std::function<QString(const QString &)> &name)
{
    const QString own = comparisonPath(tovel);
    QSet<QString> seen;
    QList<App> apps;
    for (const QString &handler : handlers) {
        const QString path = comparisonPath(handler);
        if (seen.contains(path))
            continue;
        seen.insert(path);
        if (path == own)
            continue;
        apps.append(App{handler, name(handler), ExternalEditor::isSameApp(defaultHandler, handler)});
    }
    std::stable_sort(apps.begin(), apps.end(), [](const App &a, const App &b) {
        if (a.isDefault != b.isDefault)
            return a.isDefault;
        return LocalizedCompare::standardLess(a.name, b.name);
    });
    if (apps.size() > maximumCount)
        apps.resize(maximumCount);
    return apps;
}

QString name(const QString &application)
{
    return DesktopEntry::displayName(application).remove(QStringLiteral(".app"));
}

QList<App> apps(const QString &fileUrl)
{
    Workspace &workspace = Desktop::workspace();
    return choices(workspace.applicationsToOpen(fileUrl), workspace.defaultApplicationToOpen(fileUrl),
                   workspace.ownApplication(), name);
}

bool open(const QString &fileUrl, const App &app)
{
    if (RunnableFile::isRunnable(fileUrl))
        return false;
    Desktop::workspace().open(fileUrl, app.url);
    return true;
}

} // namespace OpenWith
