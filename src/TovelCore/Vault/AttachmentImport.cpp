/*
 * Chooses names for imported attachments and builds the Markdown that links to them. destination()
 * finds a free place inside a folder and creates nothing; markdown() only builds text, so after a
 * renaming it must be given the new name. Existence is asked through a callback, for which
 * itemExists() has the matching signature.
 */
#include "TovelCore/Vault/AttachmentImport.h"

#include "TovelCore/Markdown/MarkdownFileLink.h"
#include "TovelCore/Support/VaultPath.h"
#include "TovelCore/Vault/AttachmentPath.h"
#include "TovelCore/Vault/FileName.h"

#include <QFileInfo>
#include <QLocale>

bool AttachmentImport::itemExists(const QString &path)
{
    // exists() follows links and is false for a broken one; the second test makes such a link
    // count as occupying its name.
    return QFileInfo::exists(path) || QFileInfo(path).isSymLink();
}

std::optional<QString> AttachmentImport::destination(const QString &filename, const QString &folder,
                                                     const std::function<bool(const QString &)> &exists)
{
    const QString leaf = FileName::lastComponent(filename);
    const std::optional<QString> first = VaultPath::confined(folder, leaf);
    if (!first)
        return std::nullopt;
    if (!exists(*first))
        return first;
    const QString stem = FileName::baseName(leaf);
    const QString extension = FileName::pathExtension(leaf);
    // With stem "photo" and extension "png", a taken "photo.png" leads to "photo 2.png", then
    // "photo 3.png".
    for (qint64 counter = 2;; ++counter) {
        QString candidate = stem + u' ' + QString::number(counter);
        if (!extension.isEmpty())
            candidate += u'.' + extension;
        const std::optional<QString> place = VaultPath::confined(folder, candidate);
        if (place && !exists(*place))
            return place;
    }
}

QString AttachmentImport::name(const QString &base, const QDateTime &date, const QString &extension)
{
    // The C locale keeps the stamp independent of the user's language; "HH.mm.ss" writes 9:07:03
    // as "09.07.03", free of colons.
    const QString stamp = QLocale::c().toString(date.toLocalTime(), QStringLiteral("yyyy-MM-dd 'at' HH.mm.ss"));
    return base + u' ' + stamp + u'.' + extension;
}

QString AttachmentImport::markdown(const QString &folderName, const QString &filename, const std::optional<QString> &label)
{
    const QString folder = AttachmentPath::trimmedFolder(folderName);
    const QString path = folder.isEmpty() ? filename : folder + u'/' + filename;
    return MarkdownFileLink::markdown(path, label.value_or(FileName::baseName(filename)));
}
