/*
 * Picks, for each desktop service, between an object installed by pointer and a system one, and
 * supplies the base behaviour for revealing paths and opening addresses.
 */
#include "Tovel/Workspace/Workspace.h"

#include "Tovel/Workspace/DialogAccessPanels.h"
#include "Tovel/Workspace/SystemWorkspace.h"
#include "TovelStore/StoreServices.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace Desktop {

namespace {

Services installed;

template <typename T, typename System>
T &orSystem(T *chosen)
{
    if (chosen)
        return *chosen;
    // Built the first time no replacement is installed, then kept until the program exits, so a
    // run that installs its own never constructs the system one.
    static System system;
    return system;
}

} // namespace

Workspace &workspace()
{
    return orSystem<Workspace, SystemWorkspace>(installed.workspace);
}

AccessPanels &panels()
{
    return orSystem<AccessPanels, DialogAccessPanels>(installed.panels);
}

VaultBookmarks &bookmarks()
{
    return orSystem<VaultBookmarks, SystemVaultBookmarks>(installed.bookmarks);
}

// Nested objects must end in reverse order, since each puts back the set it found; the installed
// pointers are not owned.
Scoped::Scoped(Services services) : m_previous(installed)
{
    installed = services;
}

Scoped::~Scoped()
{
    installed = m_previous;
}

} // namespace Desktop

void Workspace::reveal(const QString &path)
{
    // The containing folder is a folder, so its default application is a file browser, never a
    // program the path could start.
    open(QFileInfo(QDir::cleanPath(path)).absolutePath());
}

void Workspace::openUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https" || scheme == u"mailto")
        QDesktopServices::openUrl(url);
}
