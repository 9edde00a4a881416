#include "Tovel/Workspace/Workspace.h"

#include "Tovel/Workspace/DialogAccessPanels.h"
#include "Tovel/Workspace/SystemWorkspace.h"
#include "TovelStore/StoreServices.h"

namespace Desktop {

namespace {

Services installed;

template <typename T, typename System>
T &orSystem(T *chosen)
{
    if (chosen)
        return *chosen;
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

Scoped::Scoped(Services services) : m_previous(installed)
{
    installed = services;
}

Scoped::~Scoped()
{
    installed = m_previous;
}

} // namespace Desktop
