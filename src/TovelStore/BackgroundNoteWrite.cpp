#include "TovelStore/BackgroundNoteWrite.h"

#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelStore/VaultStore.h"

#include <cstdlib>

bool changedSince(const QString &fileUrl, const ExpectedFile &expected)
{
    if (expected.selfWrittenWithoutHash)
        return false;
    const std::optional<QDateTime> current = FileAccess::modificationDate(fileUrl);
    if (!current)
        return false;
    if (expected.loaded && std::abs(current->msecsTo(*expected.loaded)) > VaultStore::modificationMarginMs)
        return true;
    if (!expected.hash)
        return false;
    try {
        return FileAccess::contentHash(FileAccess::readAll(fileUrl)) != *expected.hash;
    } catch (const TovelError &) {
        return false; // unreadable: the write itself will fail and say so
    }
}

FileAccess::ExpectedOnDisk expectedOnDisk(const QString &fileUrl, const ExpectedFile &expected)
{
    // An own write the store keeps no hash of is taken as unchanged by the test too.
    if (expected.selfWrittenWithoutHash)
        return {};
    if (expected.hash)
        return {expected.hash, std::nullopt};
    return {std::nullopt, FileAccess::stampOf(fileUrl)};
}
