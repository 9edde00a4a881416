#pragma once

#include "TovelCore/Support/TextRange.h"
#include "TovelCore/Vault/FrontmatterCodec.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The scanner of note text outside the Markdown tree: wiki links, embeds and tags for the note
// index, renaming a tag in a file, and a few frontmatter helpers. Pure functions; any thread.
namespace TovelParser {

// A wiki link found in note text. `range` is the UTF-16 span of the whole match (an embed's
// includes its "!").
struct LinkNode {
    enum class Kind { wikilink, aliasedLink, anchoredLink, embed };

    Kind kind = Kind::wikilink;
    QString target;
    QString display; // aliasedLink only
    QString heading; // anchoredLink only
    TextRange range;

    static LinkNode wikilink(QString target, TextRange range) { return {Kind::wikilink, std::move(target), {}, {}, range}; }
    static LinkNode aliasedLink(QString target, QString display, TextRange range)
    {
        return {Kind::aliasedLink, std::move(target), std::move(display), {}, range};
    }
    static LinkNode anchoredLink(QString target, QString heading, TextRange range)
    {
        return {Kind::anchoredLink, std::move(target), {}, std::move(heading), range};
    }
    static LinkNode embed(QString target, TextRange range) { return {Kind::embed, std::move(target), {}, {}, range}; }

    qsizetype rangeLowerBound() const { return range.location; }
    // Both ranges non-empty and sharing a position.
    bool overlaps(TextRange other) const { return range.intersects(other); }
    bool operator==(const LinkNode &) const = default;
};

inline const QString tagPatternSource = QStringLiteral("#(?<=^#|\\s#)([\\p{L}0-9_][\\p{L}\\p{M}0-9_/-]*)");
inline const QString tagPatternBody = QStringLiteral("#(?<=^#|\\s#)[\\p{L}0-9_][\\p{L}\\p{M}0-9_/-]*");
inline const QString imagePatternSource = QStringLiteral("!\\[([^\\]\\n]*)\\]\\(([^)\\n]+)\\)|!\\[\\[([^\\[\\]\\n]+)\\]\\]");

// Links and embeds in order of position; links inside code are found too. A link never spans a
// line break or holds "[", so an opener left open never hides a later link.
QList<LinkNode> findLinks(const QString &text);
// Tag names without "#", in order, repeats and case kept; code spans and fenced blocks are skipped.
QStringList findTags(const QString &text);
// The frontmatter "tags" value's tags, then the body's, without repeats (first spelling wins).
QStringList noteTags(const std::optional<QString> &frontmatterTags, const QString &body);
// At least one letter or "_".
bool isTagName(const QString &name);
// The whole file text with "#old" (and "#old/child") renamed, inline and in the frontmatter "tags".
QString renameTag(const QString &oldName, const QString &newName, const QString &text);
// The text with fenced blocks dropped and inline code spans blanked, for reading tag names.
QString strippingCode(const QString &text);

struct Heading {
    int level = 1;
    QString title;
    bool operator==(const Heading &) const = default;
};
// The headings of the note's outline, in order.
QList<Heading> findHeadings(const QString &text);

FrontmatterCodec::Split parseFrontmatter(const QString &text);
std::pair<QHash<QString, QString>, QString> splitFrontmatter(const QString &text);
QString combineFrontmatter(const QHash<QString, QString> &values, const std::optional<QString> &raw, const QString &body);
// A fresh block of `values` in ascending key order, then the body; the body alone when empty.
QString combineFrontmatter(const QHash<QString, QString> &values, const QString &body);

} // namespace TovelParser
