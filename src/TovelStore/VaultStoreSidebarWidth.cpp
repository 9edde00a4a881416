#include "TovelStore/VaultStore.h"

#include <QFileInfo>

QString VaultStore::sidebarWidthKey() const
{
    // Keyed by the folder's name alone: vaults in folders of the same name share a width.
    return perVaultKey(QStringLiteral("TovelSidebarWidth-"));
}

void VaultStore::setSidebarWidth(double width)
{
    if (width == m_sidebarWidth)
        return;
    assignSidebarWidth(width);
    defaults().setValue(sidebarWidthKey(), width);
}

void VaultStore::loadSidebarWidth()
{
    const double stored = defaults().doubleValue(sidebarWidthKey()).value_or(0);
    setSidebarWidth(stored > 0 ? clampSidebarWidth(stored) : defaultSidebarWidth);
}
