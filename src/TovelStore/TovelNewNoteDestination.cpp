/*
 * Picks the folder by trying the hints in a fixed order, working on the strings alone.
 */
#include "TovelStore/TovelNewNoteDestination.h"

#include "TovelStore/VaultStore.h"

namespace TovelNewNoteDestination {

QString folder(const std::optional<QString> &inbox, const std::optional<QString> &selectedFolder,
               const std::optional<QString> &selectedNotePath)
{
    const QString normalisedInbox = TovelVaultFolders::normalised(inbox, QString());
    if (!normalisedInbox.isEmpty())
        return normalisedInbox;
    // An empty selected folder counts as none, so the selected note still gets its say.
    if (selectedFolder && !selectedFolder->isEmpty())
        return *selectedFolder;
    if (selectedNotePath) {
        // "Work/Plans/a.md" gives "Work/Plans"; "a.md" has no slash and gives "".
        const qsizetype slash = selectedNotePath->lastIndexOf(QLatin1Char('/'));
        return slash < 0 ? QString() : selectedNotePath->left(slash);
    }
    return QString();
}

} // namespace TovelNewNoteDestination
