/*
 * Reads and writes the JSON file that maps folder paths to a symbol and a colour, lists the
 * symbols on offer, and finds the note that belongs to a folder. The appearances are handled as
 * whole maps: load() gives one, pruned() returns a reduced copy, and save() replaces the file with
 * what encoded() makes of the map. No state is kept between calls, so a changed map reaches the
 * disk only through save().
 */
#include "TovelCore/Vault/FolderAppearance.h"

#include "TovelCore/Support/JsonText.h"
#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FileName.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace FolderAppearanceStore {

namespace {

QString hiddenFolder(const QString &vaultRoot)
{
    QString root = vaultRoot;
    while (root.size() > 1 && root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root + QStringLiteral("/.tovel");
}

// Two layers of absence: the outer optional is absent when the value has the wrong type, the inner
// one when the key is missing or null. Callers must test the outer one before using the inner.
std::optional<std::optional<QString>> optionalString(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return std::optional<QString>();
    if (!value.isString())
        return std::nullopt;
    return std::optional<QString>(value.toString());
}

} // namespace

QString fileURL(const QString &vaultRoot)
{
    return hiddenFolder(vaultRoot) + QStringLiteral("/folders.json");
}

QHash<QString, FolderAppearance> load(const QString &vaultRoot)
{
    QByteArray bytes;
    try {
        bytes = FileAccess::readAll(fileURL(vaultRoot));
    } catch (const TovelError &) {
        return {};
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    QHash<QString, FolderAppearance> appearances;
    const QJsonObject root = document.object();
    for (auto it = root.begin(); it != root.end(); ++it) {
        if (!it.value().isObject())
            return {};
        const QJsonObject entry = it.value().toObject();
        const auto symbol = optionalString(entry, QLatin1StringView("symbol"));
        const auto colour = optionalString(entry, QLatin1StringView("colour"));
        // One bad entry discards those already collected: {"A": {"symbol": "star"}, "B":
        // {"symbol": 3}} loads as an empty map, not as A alone.
        if (!symbol || !colour)
            return {};
        appearances.insert(it.key(), FolderAppearance{*symbol, *colour});
    }
    return appearances;
}

// A hash has no fixed order, so the paths are sorted to make equal maps give equal bytes. Within
// an entry "colour" comes before "symbol", which keeps those keys sorted too.
QByteArray encoded(const QHash<QString, FolderAppearance> &appearances)
{
    QStringList paths;
    for (auto it = appearances.cbegin(); it != appearances.cend(); ++it) {
        if (!it->isEmpty())
            paths.append(it.key());
    }
    std::sort(paths.begin(), paths.end(), FrontmatterCodec::codePointLess);
    QByteArray out("{\n");
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // The const lookup returns a copy, and binding it to a const reference keeps that copy
        // alive for the rest of this pass.
        const FolderAppearance &appearance = appearances[paths[i]];
        out.append("  ").append(JsonText::quoted(paths[i])).append(" : {\n");
        if (appearance.colour) {
            out.append("    \"colour\" : ").append(JsonText::quoted(*appearance.colour));
            // JSON allows no trailing comma, so one is written only when a symbol follows. Empty
            // appearances were left out above, so each entry has at least one of the two lines.
            out.append(appearance.symbol ? ",\n" : "\n");
        }
        if (appearance.symbol)
            out.append("    \"symbol\" : ").append(JsonText::quoted(*appearance.symbol)).append("\n");
        out.append(i + 1 < paths.size() ? "  },\n" : "  }\n");
    }
    out.append('}');
    return out;
}

bool save(const QHash<QString, FolderAppearance> &appearances, const QString &vaultRoot)
{
    try {
        // The folder has to exist before the write, because the atomic write puts its temporary
        // file beside the target.
        FileAccess::makeFolders(hiddenFolder(vaultRoot));
    } catch (const TovelError &) {
        return false;
    }
    // Entries without symbol and colour count as nothing here, just as encoded() skips them; a map
    // holding only such entries therefore leads to removal, not to a file with an empty object.
    const bool anything = std::any_of(appearances.cbegin(), appearances.cend(),
                                      [](const FolderAppearance &a) { return !a.isEmpty(); });
    if (!anything) {
        QFile::remove(fileURL(vaultRoot));
        return true;
    }
    try {
        FileAccess::writeAtomically(fileURL(vaultRoot), encoded(appearances));
    } catch (const TovelError &) {
        return false;
    }
    return true;
}

// Paths are compared as exact text, and the map passed in is left as it is.
QHash<QString, FolderAppearance> pruned(const QHash<QString, FolderAppearance> &appearances,
                                        const QSet<QString> &existingPaths)
{
    QHash<QString, FolderAppearance> kept;
    for (auto it = appearances.cbegin(); it != appearances.cend(); ++it) {
        if (existingPaths.contains(it.key()))
            kept.insert(it.key(), it.value());
    }
    return kept;
}

} // namespace FolderAppearanceStore

namespace FolderIcon {

// The list is built once, on the first call, and shared afterwards, so the returned reference
// stays valid between calls.
const QList<Choice> &choices()
{
    static const QList<Choice> list{
        {QStringLiteral("folder"), QStringLiteral("Folder")},
        {QStringLiteral("tray.full"), QStringLiteral("Inbox")},
        {QStringLiteral("archivebox"), QStringLiteral("Archive")},
        {QStringLiteral("book.closed"), QStringLiteral("Reading")},
        {QStringLiteral("pencil.and.outline"), QStringLiteral("Drafts")},
        {QStringLiteral("briefcase"), QStringLiteral("Work")},
        {QStringLiteral("person.2"), QStringLiteral("People")},
        {QStringLiteral("building.2"), QStringLiteral("Company")},
        {QStringLiteral("chart.line.uptrend.xyaxis"), QStringLiteral("Numbers")},
        {QStringLiteral("dollarsign.circle"), QStringLiteral("Money")},
        {QStringLiteral("lightbulb"), QStringLiteral("Ideas")},
        {QStringLiteral("flag"), QStringLiteral("Projects")},
        {QStringLiteral("calendar"), QStringLiteral("Journal")},
        {QStringLiteral("checkmark.seal"), QStringLiteral("Done")},
        {QStringLiteral("star"), QStringLiteral("Starred")},
        {QStringLiteral("photo"), QStringLiteral("Media")},
        {QStringLiteral("link"), QStringLiteral("References")},
        {QStringLiteral("lock"), QStringLiteral("Private")},
    };
    return list;
}

} // namespace FolderIcon

namespace FolderNote {

QString name(const QString &ofFolder)
{
    return FileName::lastComponent(ofFolder);
}

QString newNoteTitle(const QString &forFolder)
{
    return name(forFolder);
}

// Touches no file itself: `exists` decides, and the inner note is asked for first. "Work/Plans"
// tries "Work/Plans/Plans.md", then "Work/Plans.md".
std::optional<QString> id(const QString &forFolder, const std::function<bool(const QString &)> &exists)
{
    const QString folderName = name(forFolder);
    // An empty path or the root has no name from which a note's name could be made.
    if (folderName.isEmpty() || folderName == u"/")
        return std::nullopt;
    const QString inside = forFolder + QLatin1Char('/') + folderName + QStringLiteral(".md");
    if (exists(inside))
        return inside;
    const qsizetype slash = forFolder.lastIndexOf(QLatin1Char('/'));
    // A folder at the top level has no parent part to keep: "Plans" gives "Plans.md" without a
    // leading slash.
    const QString beside = slash < 0 ? folderName + QStringLiteral(".md")
                                     : forFolder.left(slash) + QLatin1Char('/') + folderName + QStringLiteral(".md");
    if (exists(beside))
        return beside;
    return std::nullopt;
}

} // namespace FolderNote
