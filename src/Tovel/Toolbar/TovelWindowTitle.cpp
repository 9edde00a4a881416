/*
 * Composes the window's title line from the store's selected note and vault. Nothing is kept here
 * between calls, so the text is only as fresh as the last call, and callers ask again after a
 * change.
 */
#include "Tovel/Toolbar/TovelWindowTitle.h"

#include "Shared/CanvasKit/CanvasSummaryCache.h"
#include "TovelStore/VaultStore.h"

#include <exception>

namespace {

QString vaultName(const VaultStore &store)
{
    return store.vault() ? store.vaultFolderName() : QString();
}

} // namespace

namespace TovelWindowTitle {

QString title(const VaultStore &store)
{
    if (const std::optional<TovelNote> note = store.selectedNote())
        return note->title();
    if (store.vault())
        return vaultName(store);
    return QStringLiteral("Tovel");
}

QString subtitle(const VaultStore &store)
{
    const std::optional<TovelNote> note = store.selectedNote();
    if (!note)
        return {};
    const QString id = note->id();
    const qsizetype slash = id.lastIndexOf(QLatin1Char('/'));
    // An id "a/b/c.md" gives "a/b"; an id without a slash gives an empty folder, which the vault's
    // name then replaces.
    QString folder = slash < 0 ? QString() : id.left(slash);
    if (folder.isEmpty())
        folder = vaultName(store);
    if (!note->isCanvas())
        return folder;
    // A board that can't be read or isn't a board shows its folder alone.
    const std::optional<QString> summary = CanvasSummaryCache::shared().summary(note->fileUrl);
    if (!summary)
        return folder;
    // The folder is still empty here only when the vault gives no name.
    return folder.isEmpty() ? *summary : folder + QStringLiteral(" · ") + *summary;
}

QString windowTitle(const VaultStore &store)
{
    const QString sub = subtitle(store);
    return sub.isEmpty() ? title(store) : title(store) + QStringLiteral(" — ") + sub;
}

} // namespace TovelWindowTitle
