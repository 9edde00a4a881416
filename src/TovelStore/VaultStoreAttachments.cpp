/*
 * Brings outside files into the vault's attachments folder and turns names and paths back into
 * files or vault-relative paths. An import returns a Markdown link, and vaultRelativePathImporting
 * unpacks that link again when the file was not already inside the vault. Lookups go the other
 * way, from a name in a note to an existing file. Without an open vault, every one of these calls
 * yields nullopt.
 */
#include "TovelStore/VaultStore.h"

#include "TovelCore/Import/ImportFiles.h"
#include "TovelCore/Support/VaultPath.h"
#include "TovelCore/Url/UrlText.h"
#include "TovelCore/Vault/AttachmentImport.h"
#include "TovelCore/Vault/FileName.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <limits>

std::optional<QString> VaultStore::importAttachment(const QString &fileUrl)
{
    if (!m_vault)
        return std::nullopt;
    const QString folderName = TovelVaultFolders::attachments(defaults());
    try {
        // The folder comes from the preferences: it may nest, but it may not leave the vault.
        const std::optional<QString> folder = VaultPath::confinedFolder(m_vault->rootUrl(), folderName);
        // Thrown rather than returned, so that a refused folder reaches the catch below and the
        // user sees a message, as with a failed copy.
        if (!folder)
            throw FileError::fromErrno(m_vault->rootUrl() + u'/' + folderName, EINVAL);
        QDir().mkpath(*folder);
        const std::optional<QString> destination = AttachmentImport::destination(FileName::lastComponent(fileUrl), *folder);
        if (!destination)
            throw FileError::fromErrno(fileUrl, EINVAL);
        // The free name is taken exclusively: a file that appears meanwhile is never replaced.
        const std::optional<QString> copied = ImportFiles::copyNew(*folder, FileName::lastComponent(*destination), fileUrl,
                                                                   std::numeric_limits<int>::max());
        if (!copied)
            throw FileError::fromErrno(*destination, EEXIST);
        // From here on the path that copyNew returned counts, not the destination asked for, since
        // the name taken may differ.
        recordSelfWrite(*copied);
        return AttachmentImport::markdown(folderName, FileName::lastComponent(*copied), FileName::baseName(fileUrl));
    } catch (const TovelError &error) {
        setErrorMessage(QStringLiteral("Couldn't add that file: ") + error.message());
        return std::nullopt;
    }
}

std::optional<QString> VaultStore::attachmentFileUrl(const QString &name) const
{
    if (!m_vault)
        return std::nullopt;
    const QString root = m_vault->rootUrl();
    const std::optional<QString> folder = VaultPath::confinedFolder(root, TovelVaultFolders::attachments(defaults()));
    // The root goes first: a name present in both places resolves to the file in the root. A
    // refused attachments folder is skipped, and the root is still searched.
    for (const std::optional<QString> &base : {std::optional(root), folder}) {
        if (!base)
            continue;
        // Names come from note text and board cards: nothing absolute, no "." or ".." steps.
        const std::optional<QString> place = VaultPath::confined(*base, name);
        if (place && QFileInfo::exists(*place))
            return place;
    }
    return std::nullopt;
}

std::optional<QString> VaultStore::attachmentUrl(const QString &encodedName) const
{
    return attachmentFileUrl(UrlText::percentDecodedOrSame(encodedName));
}

std::optional<QString> VaultStore::vaultRelativePathIfInside(const QString &fileUrl) const
{
    if (!m_vault)
        return std::nullopt;
    const auto rest = [](const QString &path, const QString &root) -> std::optional<QString> {
        // canonicalFilePath gives an empty string for a file that does not exist.
        if (path.isEmpty() || root.isEmpty())
            return std::nullopt;
        // The closing slash keeps siblings out: with root /v/notes, /v/notes-old/a.png does not
        // match, while /v/notes/b/a.png gives b/a.png.
        const QString prefix = root.endsWith(u'/') ? root : root + u'/';
        if (!path.startsWith(prefix) || path.size() == prefix.size())
            return std::nullopt;
        return path.mid(prefix.size());
    };
    if (auto relative = rest(QDir::cleanPath(fileUrl), QDir::cleanPath(m_vault->rootUrl())))
        return relative;
    // Resolves symbolic links on both sides, for a vault opened through a link while the file is
    // named by its real path.
    return rest(QFileInfo(fileUrl).canonicalFilePath(), QFileInfo(m_vault->rootUrl()).canonicalFilePath());
}

std::optional<QString> VaultStore::vaultRelativePathImporting(const QString &fileUrl)
{
    if (!m_vault)
        return std::nullopt;
    if (auto inside = vaultRelativePathIfInside(fileUrl))
        return inside;
    const std::optional<QString> link = importAttachment(fileUrl);
    if (!link)
        return std::nullopt;
    // Searching from the end passes over parentheses in the label: [a (1)](Files/b%20c.png) gives
    // Files/b%20c.png, then Files/b c.png once decoded. This needs a target without bare
    // parentheses.
    const qsizetype open = link->lastIndexOf(u'(');
    const qsizetype close = link->lastIndexOf(u')');
    if (open < 0 || close < 0 || open >= close)
        return std::nullopt;
    return UrlText::percentDecodedOrSame(link->mid(open + 1, close - open - 1));
}
