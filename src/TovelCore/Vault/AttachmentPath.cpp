/*
 * Turns a note's file reference into an ordered list of cleaned paths and picks the first one that
 * exists. `resolve` does no filtering of its own: it walks what `candidates` returns, so web
 * addresses and places outside the permitted roots are gone before `exists` is asked. The disk is
 * reached only through that callback.
 */
#include "TovelCore/Vault/AttachmentPath.h"

#include "TovelCore/Support/TextRules.h"
#include "TovelCore/Support/VaultPath.h"
#include "TovelCore/Url/UrlText.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <QDir>
#include <QUrl>

namespace {

// True when the reference is an address on the web or inline data rather than a file path.
bool namesNoVaultFile(const QString &reference)
{
    // A scheme alone doesn't rule a reference out: "foo:bar.png" parses with scheme "foo" and is
    // still looked up as a file name.
    const QUrl url(reference, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"http" || scheme == u"https" || scheme == u"data";
}

} // namespace

QString AttachmentPath::defaultFolder()
{
    return QStringLiteral("attachments");
}

QString AttachmentPath::trimmedFolder(const QString &text)
{
    return TextRules::trimmedWhere(text, [](QChar c) { return c == u'/' || TextRules::isHorizontalSpace(c); }).toString();
}

QStringList AttachmentPath::candidates(const QString &reference, const QString &vaultRoot,
                                       const std::optional<QString> &noteFolder, const QString &attachmentsFolder,
                                       const QString &noteTreeRoot)
{
    const QString trimmed = FrontmatterCodec::trimmed(reference);
    if (trimmed.isEmpty() || namesNoVaultFile(trimmed))
        return {};
    // Decoded before the paths are built, so that the inside check below judges the same
    // characters that `exists` will get.
    const QString path = UrlText::percentDecodedOrSame(trimmed);

    QStringList places{vaultRoot + u'/' + path};
    const QString folder = trimmedFolder(attachmentsFolder);
    if (!folder.isEmpty())
        places.append(vaultRoot + u'/' + folder + u'/' + path);
    if (noteFolder)
        places.append(*noteFolder + u'/' + path);

    QStringList result;
    for (const QString &place : places) {
        // Cleaning folds ".." away first: "/v/../x.png" starts with "/v/" but becomes "/x.png",
        // which is not inside "/v". It also makes equal places compare equal, as when the note's
        // folder is the vault root.
        const QString standardised = QDir::cleanPath(place);
        const bool inside = VaultPath::isInside(vaultRoot, standardised)
            || (!noteTreeRoot.isEmpty() && VaultPath::isInside(noteTreeRoot, standardised));
        if (inside && !result.contains(standardised))
            result.append(standardised);
    }
    return result;
}

std::optional<QString> AttachmentPath::resolve(const QString &reference, const QString &vaultRoot,
                                               const std::optional<QString> &noteFolder,
                                               const QString &attachmentsFolder,
                                               const std::function<bool(const QString &)> &exists,
                                               const QString &noteTreeRoot)
{
    for (const QString &place : candidates(reference, vaultRoot, noteFolder, attachmentsFolder, noteTreeRoot)) {
        if (exists(place))
            return place;
    }
    return std::nullopt;
}
