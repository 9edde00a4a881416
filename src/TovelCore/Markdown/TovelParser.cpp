#include "TovelCore/Markdown/TovelParser.h"

#include "TovelCore/Markdown/KeyedNoteTags.h"
#include "TovelCore/Markdown/MarkdownOutline.h"
#include "TovelCore/Markdown/TagScanner.h"
#include "TovelCore/Search/TextCharacters.h"
#include "TovelCore/Support/KeyPositions.h"
#include "TovelCore/Support/LowerCased.h"
#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextRules.h"


#include <unicode/uchar.h>

#include <algorithm>
#include <optional>
#include <vector>

namespace TovelParser {

namespace {

using FrontmatterCodec::trimmed;

} // namespace

QList<LinkNode> findLinks(const QString &text)
{
    // A target, heading or display text stays on its line and never holds "[" or "]": an opener
    // that is never closed gives up at the next bracket or line break, so it cannot swallow a later
    // link. Each "[[" therefore decides its own link from the text up to that stop alone, and one
    // pass in order of position finds them all in time linear in the text's length.
    QList<LinkNode> links;
    const QStringView view(text);
    const qsizetype size = view.size();
    qsizetype from = 0;
    while (true) {
        // A single-character search runs vectorised; a two-character one does not.
        qsizetype open = view.indexOf(u'[', from);
        while (open >= 0 && (open + 1 >= size || view[open + 1] != u'['))
            open = view.indexOf(u'[', open + 1);
        if (open < 0)
            break;
        from = open + 1;
        const qsizetype contentStart = open + 2;
        qsizetype stop = contentStart;
        qsizetype firstHash = -1;
        qsizetype firstBar = -1;
        for (; stop < size; ++stop) {
            const char16_t c = view[stop].unicode();
            if (c == u'[' || c == u']' || c == u'\r' || c == u'\n')
                break;
            if (c == u'#' && firstHash < 0)
                firstHash = stop;
            else if (c == u'|' && firstBar < 0)
                firstBar = stop;
        }
        if (stop == contentStart || stop + 1 >= size || view[stop] != u']' || view[stop + 1] != u']')
            continue;
        const qsizetype end = stop + 2;
        from = end;
        const QStringView content = view.mid(contentStart, stop - contentStart);
        const bool embedded = open > 0 && view[open - 1] == u'!';
        if (embedded) {
            if (firstHash < 0 && firstBar < 0)
                links.append(LinkNode::embed(trimmed(content), TextRange::fromBounds(open - 1, end)));
            continue;
        }
        const TextRange range = TextRange::fromBounds(open, end);
        if (firstBar < 0 && firstHash < 0) {
            links.append(LinkNode::wikilink(trimmed(content), range));
        } else if (firstBar < 0) {
            if (firstHash > contentStart && firstHash + 1 < stop)
                links.append(LinkNode::anchoredLink(trimmed(view.mid(contentStart, firstHash - contentStart)),
                                                    trimmed(view.mid(firstHash + 1, stop - firstHash - 1)), range));
        } else if ((firstHash < 0 || firstHash > firstBar) && firstBar > contentStart && firstBar + 1 < stop) {
            links.append(LinkNode::aliasedLink(trimmed(view.mid(contentStart, firstBar - contentStart)),
                                               trimmed(view.mid(firstBar + 1, stop - firstBar - 1)), range));
        }
    }
    return links;
}

QString strippingCode(const QString &text)
{
    // Nothing to strip without a backtick or a tilde fence: the text comes back as it is, shared.
    if (!text.contains(QLatin1Char('`')) && !(text.contains(QLatin1Char('~')) && text.contains(u"~~~")))
        return text;
    const QStringView view(text);
    QString kept;
    kept.reserve(text.size());
    bool inFence = false;
    bool firstKept = true;
    qsizetype lineStart = 0;
    while (true) {
        const qsizetype newline = view.indexOf(u'\n', lineStart);
        const QStringView line = view.mid(lineStart, (newline < 0 ? view.size() : newline) - lineStart);
        const QStringView stripped = TextRules::trimmedWhere(line, TextRules::isHorizontalSpace);
        if (stripped.startsWith(u"```") || stripped.startsWith(u"~~~")) {
            inFence = !inFence;
        } else if (!inFence) {
            if (!firstKept)
                kept.append(QLatin1Char('\n'));
            firstKept = false;
            // A code span runs from a backtick to the next one; a lone backtick stays.
            qsizetype copied = 0;
            while (true) {
                const qsizetype tick = line.indexOf(u'`', copied);
                const qsizetype closing = tick < 0 ? -1 : line.indexOf(u'`', tick + 1);
                if (closing < 0)
                    break;
                kept.append(line.mid(copied, tick - copied));
                kept.append(QLatin1Char(' '));
                copied = closing + 1;
            }
            kept.append(line.mid(copied));
        }
        if (newline < 0)
            break;
        lineStart = newline + 1;
    }
    return kept;
}

bool isTagName(const QString &name)
{
    for (qsizetype i = 0; i < name.size(); ++i) {
        char32_t c = name[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(name[i], name[i + 1]);
            ++i;
        }
        if (c == U'_' || u_isUAlphabetic(UChar32(c)))
            return true;
    }
    return false;
}

QStringList findTags(const QString &text)
{
    QStringList tags;
    if (!text.contains(QLatin1Char('#')))
        return tags;
    for (QString &name : tagNamesAfterHashes(strippingCode(text))) {
        if (isTagName(name))
            tags.append(std::move(name));
    }
    return tags;
}

QStringList noteTags(const std::optional<QString> &frontmatterTags, const QString &body)
{
    return keyedNoteTags(frontmatterTags, body).tags;
}

KeyedTags keyedNoteTags(const std::optional<QString> &frontmatterTags, const QString &body)
{
    // Views until the pieces are counted, so that the list of tags is made at its size.
    std::vector<QStringView> listed;
    if (frontmatterTags) {
        const auto isListMark = [](QChar c) { return c == u'[' || c == u']' || c == u' '; };
        const auto isItemMark = [](QChar c) { return c == u' ' || c == u'"' || c == u'\'' || c == u'#'; };
        const QStringView list = TextRules::trimmedWhere(*frontmatterTags, isListMark);
        for (const QStringView piece : list.tokenize(QChar(u','), Qt::SkipEmptyParts)) {
            const QStringView tag = TextRules::trimmedWhere(piece, isItemMark);
            if (!tag.isEmpty())
                listed.push_back(tag);
        }
    }
    const QStringList inBody = findTags(body);
    const qsizetype count = qsizetype(listed.size()) + inBody.size();
    constexpr qsizetype shortList = 8;
    const bool byHash = count > shortList;
    // Each tag is made, lowered and hashed in one go, while its text is at hand. Tags are mostly
    // lower-case already: until one is not, the keys are the tags' list itself, shared, so that
    // a list of thousands of tags is not referenced once more string by string.
    KeyedTags result;
    result.tags.reserve(count);
    bool keysAreTags = true;
    std::vector<std::size_t> hashes;
    if (byHash)
        hashes.reserve(std::size_t(count));
    const auto take = [&](QString tag) {
        QString key = lowerCased(tag);
        if (byHash)
            hashes.push_back(KeyPositions::hashOf(key));
        if (keysAreTags && key.constData() != tag.constData()) {
            keysAreTags = false;
            result.keys.reserve(count);
            result.keys.append(result.tags);
        }
        result.tags.append(std::move(tag));
        if (!keysAreTags)
            result.keys.append(std::move(key));
    };
    for (const QStringView tag : listed)
        take(tag.toString());
    for (const QString &tag : inBody)
        take(tag);
    if (keysAreTags)
        result.keys = result.tags;
    // Repeats are marked, and dropped at the end when there are any. A handful of tags is
    // compared one by one; a long list is looked up by hash, as comparing every tag with every
    // one before would grow with the square of the list.
    std::vector<char> repeated(std::size_t(count), 0);
    bool anyRepeated = false;
    if (byHash) {
        KeyPositions firsts(count);
        for (qsizetype i = 0; i < count; ++i) {
            if (i + KeyPositions::prefetchDistance < count)
                firsts.prefetch(hashes[std::size_t(i + KeyPositions::prefetchDistance)]);
            const QString &key = result.keys.at(i);
            if (firsts.findOrAdd(hashes[std::size_t(i)], qint32(i), [&](qint32 at) { return result.keys.at(at) == key; }) != i) {
                repeated[std::size_t(i)] = 1;
                anyRepeated = true;
            }
        }
    } else {
        for (qsizetype i = 1; i < count; ++i) {
            for (qsizetype j = 0; j < i; ++j) {
                if (result.keys.at(j) == result.keys.at(i)) {
                    repeated[std::size_t(i)] = 1;
                    anyRepeated = true;
                    break;
                }
            }
        }
    }
    if (anyRepeated) {
        // Closed up in place: the strings are moved, not copied, so a long list is not walked
        // string by string to take and drop a reference to each. The keys let go of the tags'
        // list first when they share it, so that it is not copied either.
        if (keysAreTags)
            result.keys = QStringList();
        const auto closeUp = [&](QStringList &list) {
            qsizetype kept = 0;
            for (qsizetype i = 0; i < count; ++i) {
                if (repeated[std::size_t(i)])
                    continue;
                if (kept != i)
                    list[kept] = std::move(list[i]);
                ++kept;
            }
            list.resize(kept);
        };
        closeUp(result.tags);
        if (keysAreTags)
            result.keys = result.tags;
        else
            closeUp(result.keys);
    }
    return result;
}

QString renameTag(const QString &oldName, const QString &newName, const QString &text)
{
    const QString old = Regex::escapedPattern(oldName);
    const Regex inlinePattern(QStringLiteral("(^|\\s)#") + old + QStringLiteral("(?![A-Za-z0-9_-])"), Regex::CaseInsensitive);
    const QString result = inlinePattern.replace(text, QStringLiteral("$1#") + Regex::escapedTemplate(newName));

    QStringList lines = result.split(QLatin1Char('\n'));
    if (lines.isEmpty() || lines.first() != QLatin1String("---"))
        return result;
    qsizetype closing = -1;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (lines[i] == QLatin1String("---")) {
            closing = i;
            break;
        }
    }
    if (closing <= 1)
        return result;
    const Regex valuePattern(QStringLiteral("(?<![A-Za-z0-9_/-])(#?)") + old + QStringLiteral("(?![A-Za-z0-9_-])"),
                             Regex::CaseInsensitive);
    const QString replacement = QStringLiteral("$1") + Regex::escapedTemplate(newName);
    bool inTags = false;
    for (qsizetype i = 1; i < closing; ++i) {
        QString &line = lines[i];
        const QString stripped = trimmed(line);
        if (stripped.startsWith(QLatin1String("tags:"))) {
            inTags = true;
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            line = line.left(colon + 1) + valuePattern.replace(line.mid(colon + 1), replacement);
        } else if (inTags && (line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t')) ||
                              stripped.startsWith(QLatin1String("- ")))) {
            line = valuePattern.replace(line, replacement);
        } else {
            inTags = false;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

QList<Heading> findHeadings(const QString &text)
{
    QList<Heading> headings;
    for (const MarkdownOutlineItem &item : MarkdownOutline::items(text, 0))
        headings.append({item.level, item.title});
    return headings;
}

FrontmatterCodec::Split parseFrontmatter(const QString &text)
{
    return FrontmatterCodec::split(text);
}

std::pair<QHash<QString, QString>, QString> splitFrontmatter(const QString &text)
{
    FrontmatterCodec::Split split = FrontmatterCodec::split(text);
    return {std::move(split.frontmatter.values), std::move(split.body)};
}

QString combineFrontmatter(const QHash<QString, QString> &values, const std::optional<QString> &raw, const QString &body)
{
    return FrontmatterCodec::combine(values, raw, body);
}

QString combineFrontmatter(const QHash<QString, QString> &values, const QString &body)
{
    if (values.isEmpty())
        return body;
    QStringList keys = values.keys();
    std::sort(keys.begin(), keys.end(), FrontmatterCodec::codePointLess);
    QStringList lines{QStringLiteral("---")};
    for (const QString &key : keys)
        lines.append(key + QStringLiteral(": ") + values.value(key));
    lines.append(QStringLiteral("---"));
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n') + body;
}

} // namespace TovelParser
