/*
 * Flattens a board's JSON into lines of text. `makeAt` checks the extension and reads the file,
 * and `make` parses the bytes, gathers one item per node and then one per edge label, and joins
 * them. Values of an unexpected type become empty strings or empty lists on the way, and empty
 * items are dropped at the end, so a partly odd board still yields the text that can be read.
 */
#include "TovelCore/Vault/CanvasDigest.h"

#include "TovelCore/Support/TovelError.h"
#include "TovelCore/Vault/FileAccess.h"
#include "TovelCore/Vault/FileName.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringList>

namespace {

// The member as a list of objects; a missing member, or an array with anything else in it, is none.
QList<QJsonObject> objects(const QJsonObject &root, QLatin1StringView key)
{
    const QJsonValue member = root.value(key);
    if (!member.isArray())
        return {};
    const QJsonArray array = member.toArray();
    QList<QJsonObject> result;
    result.reserve(array.size());
    for (const QJsonValue &element : array) {
        // One stray element voids the whole list: "nodes" of [{...}, 3] gives no node text at all,
        // while the edges are still read separately.
        if (!element.isObject())
            return {};
        result.append(element.toObject());
    }
    return result;
}

QString stringMember(const QJsonObject &object, QLatin1StringView key)
{
    const QJsonValue value = object.value(key);
    return value.isString() ? value.toString() : QString();
}

bool isNoteExtension(const QString &extension)
{
    return extension == u"md" || extension == u"markdown" || extension == u"canvas";
}

bool isPictureExtension(const QString &extension)
{
    static const QSet<QString> pictures{
        QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
        QStringLiteral("heic"), QStringLiteral("heif"), QStringLiteral("webp"), QStringLiteral("tiff"),
        QStringLiteral("tif"), QStringLiteral("bmp"), QStringLiteral("svg")};
    return pictures.contains(extension);
}

// The caller passes a node of type "file". A picture gives its caption, which may be empty and
// then adds no line; other files that aren't notes, such as "docs/report.pdf", give "report.pdf".
QString fileCardText(const QJsonObject &node)
{
    const QString file = stringMember(node, QLatin1StringView("file"));
    if (file.isEmpty())
        return {};
    // Lowercased because the two extension tests compare exactly: "Photo.PNG" has to match "png".
    const QString extension = FileName::pathExtension(file).toLower();
    if (isNoteExtension(extension))
        return QStringLiteral("[[") + FileName::baseName(file) + QStringLiteral("]]");
    if (isPictureExtension(extension))
        return stringMember(node, QLatin1StringView("caption"));
    return FileName::lastComponent(file);
}

QString nodeText(const QJsonObject &node)
{
    const QJsonValue type = node.value(QLatin1StringView("type"));
    if (!type.isString())
        return {};
    const QString kind = type.toString();
    if (kind == u"text")
        return stringMember(node, QLatin1StringView("text"));
    if (kind == u"group")
        return stringMember(node, QLatin1StringView("label"));
    if (kind == u"link")
        return stringMember(node, QLatin1StringView("url"));
    if (kind == u"file")
        return fileCardText(node);
    return {};
}

} // namespace

std::optional<CanvasDigest> CanvasDigest::make(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject root = document.object();

    QStringList items;
    // Only the ends are trimmed, so a card's inner line breaks stay and one item can span several
    // lines.
    const auto add = [&items](const QString &item) {
        const QString trimmed = item.trimmed();
        if (!trimmed.isEmpty())
            items.append(trimmed);
    };
    // Items keep the order of the JSON arrays, so reordering the nodes changes the text and makes
    // two digests unequal.
    for (const QJsonObject &node : objects(root, QLatin1StringView("nodes")))
        add(nodeText(node));
    for (const QJsonObject &edge : objects(root, QLatin1StringView("edges")))
        add(stringMember(edge, QLatin1StringView("label")));
    // Keeps the rule that a digest is never empty: a board of blank cards and unlabelled edges
    // gives none.
    if (items.isEmpty())
        return std::nullopt;
    return CanvasDigest{items.join(QLatin1Char('\n'))};
}

std::optional<CanvasDigest> CanvasDigest::makeAt(const QString &path)
{
    if (FileName::pathExtension(path).toLower() != u"canvas")
        return std::nullopt;
    try {
        return make(FileAccess::readAll(path));
    } catch (const TovelError &) {
        return std::nullopt;
    }
}
