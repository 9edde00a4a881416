#include "Tovel/Workspace/ExternalEditor.h"

#include "Tovel/Workspace/DesktopEntry.h"
#include "TovelCore/Support/RunnableFile.h"
#include "Tovel/Workspace/Workspace.h"
#include "TovelCore/Support/Preferences.h"
#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Vault/VaultBookmarkAccess.h"

#include <QDir>
#include <QFileInfo>

namespace ExternalEditor {

namespace {

QString comparisonPath(const QString &application)
{
    const QFileInfo info(application);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

} // namespace

std::optional<QString> chosenApp(const Preferences &defaults)
{
    const std::optional<QByteArray> bookmark = defaults.dataValue(bookmarkKey);
    if (!bookmark)
        return std::nullopt;
    try {
        return VaultBookmarkAccess::resolve(*bookmark).url;
    } catch (const TovelError &) {
        return std::nullopt;
    }
}

void setChosenApp(const std::optional<QString> &application, Preferences &defaults)
{
    if (!application) {
        defaults.remove(bookmarkKey);
        return;
    }
    if (const std::optional<QByteArray> bookmark = VaultBookmarkAccess::makeFileBookmark(*application))
        defaults.setValue(bookmarkKey, *bookmark);
}

std::optional<QString> chooseApp()
{
    AccessPanels::Request request;
    request.startFolder = QStringLiteral("/usr/share/applications");
    request.prompt = QStringLiteral("Choose");
    request.message = QStringLiteral("Pick the app Tovel should open notes in.");
    return Desktop::panels().chooseApplication(request);
}

QString displayName(const std::optional<QString> &application)
{
    if (!application)
        return QStringLiteral("the system default");
    return DesktopEntry::displayName(*application);
}

bool isSameApp(const std::optional<QString> &application, const QString &other)
{
    return application && comparisonPath(*application) == comparisonPath(other);
}

Target open(const QString &fileUrl, const Preferences &defaults)
{
    if (RunnableFile::isRunnable(fileUrl))
        return Target::refused();
    Workspace &workspace = Desktop::workspace();
    const std::optional<QString> chosen = chosenApp(defaults);
    const QString tovel = workspace.ownApplication();
    Target target = Target::systemDefault();
    if (chosen) {
        target = isSameApp(chosen, tovel) ? Target::wouldReopenTovel() : Target::chosen(*chosen);
    } else if (const std::optional<QString> fallback = workspace.defaultApplicationToOpen(fileUrl)) {
        if (isSameApp(fallback, tovel))
            target = Target::wouldReopenTovel();
    }
    switch (target.kind) {
    case Target::Kind::chosen: workspace.open(fileUrl, target.application); break;
    case Target::Kind::systemDefault: workspace.open(fileUrl); break;
    case Target::Kind::wouldReopenTovel:
    case Target::Kind::refused: break;
    }
    return target;
}

} // namespace ExternalEditor
