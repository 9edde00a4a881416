#include "TovelCore/Markdown/TovelParser.h"

#include "TovelCore/Markdown/MarkdownOutline.h"
#include "TovelCore/Search/TextCharacters.h"
#include "TovelCore/Support/Regex.h"

#include <QSet>

#include <unicode/uchar.h>

#include <algorithm>

namespace TovelParser {

namespace {

using FrontmatterCodec::trimmed;

} // namespace

QList<LinkNode> findLinks(const QString &text)
{
    // A target, heading or display text stays on its line and never holds "[": an opener that is
    // never closed gives up at the next "[" or line break, so it cannot swallow a later link, and
    // each opener looks no further than that, which keeps the scan linear in the text's length.
    static const Regex embedPattern(QStringLiteral("!\\[\\[([^\\[\\]|#\\r\\n]+)\\]\\]"));
    static const Regex headingPattern(
        QStringLiteral("\\[\\[(?<!!\\[\\[)([^\\[\\]|#\\r\\n]+)#([^\\[\\]|\\r\\n]+)\\]\\]"));
    static const Regex aliasPattern(
        QStringLiteral("\\[\\[(?<!!\\[\\[)([^\\[\\]|#\\r\\n]+)\\|([^\\[\\]\\r\\n]+)\\]\\]"));
    static const Regex plainPattern(QStringLiteral("\\[\\[(?<!!\\[\\[)([^\\[\\]|#\\r\\n]+)\\]\\]"));

    QList<LinkNode> links;
    if (!text.contains(QLatin1String("[[")))
        return links;
    for (const Regex::Match &m : embedPattern.matches(text))
        links.append(LinkNode::embed(trimmed(m.captured(text, 1)), m.range()));
    for (const Regex::Match &m : headingPattern.matches(text))
        links.append(LinkNode::anchoredLink(trimmed(m.captured(text, 1)), trimmed(m.captured(text, 2)), m.range()));
    for (const Regex::Match &m : aliasPattern.matches(text))
        links.append(LinkNode::aliasedLink(trimmed(m.captured(text, 1)), trimmed(m.captured(text, 2)), m.range()));

    QList<TextRange> spans;
    for (const LinkNode &link : links)
        spans.append(link.range);
    std::sort(spans.begin(), spans.end(), [](TextRange a, TextRange b) { return a.location < b.location; });
    QList<TextRange> merged;
    for (TextRange span : spans) {
        if (!merged.isEmpty() && span.location < merged.last().end())
            merged.last() = TextRange::fromBounds(merged.last().location, std::max(merged.last().end(), span.end()));
        else
            merged.append(span);
    }
    qsizetype cursor = 0;
    for (const Regex::Match &m : plainPattern.matches(text)) {
        const TextRange range = m.range();
        while (cursor < merged.size() && merged[cursor].end() <= range.location)
            ++cursor;
        if (cursor < merged.size() && merged[cursor].intersects(range))
            continue;
        links.append(LinkNode::wikilink(trimmed(m.captured(text, 1)), range));
    }
    std::stable_sort(links.begin(), links.end(),
                     [](const LinkNode &a, const LinkNode &b) { return a.range.location < b.range.location; });
    return links;
}

QString strippingCode(const QString &text)
{
    static const Regex codeSpan(QStringLiteral("`[^`]*`"));
    const QStringList lines = text.split(QLatin1Char('\n'));
    QStringList kept;
    kept.reserve(lines.size());
    bool inFence = false;
    for (const QString &line : lines) {
        const QString stripped = trimmed(line);
        if (stripped.startsWith(QLatin1String("```")) || stripped.startsWith(QLatin1String("~~~"))) {
            inFence = !inFence;
            continue;
        }
        if (inFence)
            continue;
        kept.append(line.contains(QLatin1Char('`')) ? codeSpan.replace(line, QStringLiteral(" ")) : line);
    }
    return kept.join(QLatin1Char('\n'));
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
    static const Regex tagPattern(tagPatternSource, Regex::MultiLine);
    QStringList tags;
    if (!tagPattern.isValid() || !text.contains(QLatin1Char('#')))
        return tags;
    const QString stripped = strippingCode(text);
    for (const Regex::Match &m : tagPattern.matches(stripped)) {
        QString name = m.captured(stripped, 1);
        if (isTagName(name))
            tags.append(std::move(name));
    }
    return tags;
}

QStringList noteTags(const std::optional<QString> &frontmatterTags, const QString &body)
{
    QStringList candidates;
    if (frontmatterTags) {
        const QString list = trimmingCharacters(*frontmatterTags, u"[] ");
        for (const QString &piece : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const QString tag = trimmingCharacters(piece, u" \"'#");
            if (!tag.isEmpty())
                candidates.append(tag);
        }
    }
    candidates.append(findTags(body));
    QStringList result;
    QSet<QString> seen;
    for (const QString &candidate : candidates) {
        const QString lowered = candidate.toLower();
        if (seen.contains(lowered))
            continue;
        seen.insert(lowered);
        result.append(candidate);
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
