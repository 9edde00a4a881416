#include "TovelStore/VaultStore.h"

QList<QByteArray> VaultStore::storedBookmarks() const
{
    // A stored value that is not a list of data counts as empty (and is overwritten by the next store).
    return defaults().dataListValue(m_bookmarkKey).value_or(QList<QByteArray>());
}

void VaultStore::loadRecentVaults()
{
    QList<RecentVault> rows;
    const QList<QByteArray> stored = storedBookmarks();
    VaultBookmarks &bookmarks = *m_services.bookmarks;
    for (int i = 0; i < stored.size(); ++i) {
        try {
            const auto resolved = bookmarks.resolve(stored[i]);
            RecentVault row;
            row.id = i;
            row.path = resolved.url;
            row.name = QFileInfo(resolved.url).fileName();
            row.bookmarkData = stored[i];
            row.isAvailable = bookmarks.isVolumeMounted(stored[i]);
            rows.append(row);
        } catch (const TovelError &) {
            // A bookmark that no longer resolves stays stored but is not shown.
        }
    }
    assignAlways(m_recentVaults, rows, Prop::recentVaults);
}

static QVariantList asVariantList(const QList<QByteArray> &list)
{
    QVariantList variants;
    for (const QByteArray &data : list)
        variants.append(data);
    return variants;
}

void VaultStore::storeBookmark(const QByteArray &bookmark, const QString &displayName)
{
    QList<QByteArray> list = storedBookmarks();
    // Two folders of the same name replace each other; entries whose name can't be read stay.
    list.removeIf([&](const QByteArray &entry) {
        const auto label = m_services.bookmarks->label(entry);
        return label && label->name == displayName;
    });
    list.prepend(bookmark);
    if (list.size() > recentVaultLimit)
        list.resize(recentVaultLimit);
    setStoredBookmarks(list);
}

void VaultStore::forgetRecentVault(const RecentVault &vault)
{
    QList<QByteArray> list = storedBookmarks();
    list.removeAll(vault.bookmarkData);
    setStoredBookmarks(list);
}

void VaultStore::setStoredBookmarks(const QList<QByteArray> &bookmarks)
{
    defaults().setValue(m_bookmarkKey, asVariantList(bookmarks));
    loadRecentVaults();
}
