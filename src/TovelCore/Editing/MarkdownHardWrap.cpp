#include "TovelCore/Editing/MarkdownHardWrap.h"

#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextRules.h"

namespace MarkdownHardWrap {

namespace {

using Type = MarkdownNode::Type;

struct Replacement {
    TextRange range; // the paragraph in the old text
    QString text;    // its re-flowed text
};

bool isWhitespace(QChar c)
{
    return !c.isSurrogate() && c.isSpace();
}

// True when a line that begins with `word` would no longer continue the paragraph: a heading,
// a list item that may interrupt a paragraph, a quote, a fence, a thematic break or setext
// underline, a table row or delimiter row, a definition, a footnote definition, display math
// or an HTML block that may interrupt a paragraph.
bool opensBlockAtLineStart(const QString &word)
{
    static const Regex opener(
        QStringLiteral("^(?:#{1,6}|[-+*]|0{0,8}1[.)]|[-=*_|:]+|[>|].*|```.*|~~~.*|\\$\\$.*|\\[\\^[^\\]]+\\]:.*"
                       "|<[!?].*|</?(?:script|pre|style|textarea|address|article|aside|base|basefont|blockquote|body"
                       "|caption|center|col|colgroup|dd|details|dialog|dir|div|dl|dt|fieldset|figcaption|figure|footer"
                       "|form|frame|frameset|h[1-6]|head|header|hr|html|iframe|legend|li|link|main|menu|menuitem|nav"
                       "|noframes|ol|optgroup|option|p|param|section|source|summary|table|tbody|td|tfoot|th|thead"
                       "|title|tr|track|ul)(?:[\\s/>].*)?)$"),
        Regex::CaseInsensitive | Regex::DotMatchesLineSeparators);
    return opener.matchesIn(word);
}

QList<TextRange> merged(QList<TextRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](TextRange a, TextRange b) { return a.location < b.location; });
    QList<TextRange> result;
    for (const TextRange &range : ranges) {
        if (!result.isEmpty() && range.location <= result.last().end()) {
            if (range.end() > result.last().end())
                result.last().length = range.end() - result.last().location;
        } else {
            result.append(range);
        }
    }
    return result;
}

// The spans of a paragraph that no line break may split, relative to the paragraph's start.
QList<TextRange> protectedRanges(const MarkdownNode &paragraph, const QString &text)
{
    const TextRange bounds = paragraph.range;
    QList<TextRange> ranges;
    for (const MarkdownNode &node : paragraph.flattened()) {
        TextRange range = node.range;
        switch (node.type()) {
        case Type::link:
        case Type::image:
        case Type::wikilink:
        case Type::tag:
        case Type::htmlInline:
        case Type::footnoteReference:
            break;
        case Type::code: {
            // The code span's range leaves out its backticks.
            qsizetype start = range.location;
            qsizetype end = range.end();
            while (start > bounds.location && start <= text.size() && text.at(start - 1) == u'`')
                --start;
            while (end < bounds.end() && text.at(end) == u'`')
                ++end;
            range = TextRange::fromBounds(start, end);
            break;
        }
        default:
            continue;
        }
        const auto inside = range.intersection(bounds);
        if (inside && !inside->isEmpty())
            ranges.append(inside->shifted(-bounds.location));
    }
    return merged(ranges);
}

QString reflow(const MarkdownNode &paragraph, const QString &text, int column)
{
    const QString source = paragraph.range.of(text);
    const QString nl = source.contains(QLatin1String("\r\n")) ? QStringLiteral("\r\n") : QStringLiteral("\n");
    const QList<TextRange> spans = protectedRanges(paragraph, text);

    QStringList words;
    QString word;
    qsizetype next = 0;
    for (qsizetype i = 0; i < source.size();) {
        while (next < spans.size() && spans[next].end() <= i)
            ++next;
        if (next < spans.size() && spans[next].location == i) {
            // A protected span joins the current word whole, blanks and line breaks included.
            word += spans[next].of(source);
            i = spans[next].end();
            ++next;
            continue;
        }
        const QChar c = source.at(i++);
        if (isWhitespace(c)) {
            if (!word.isEmpty())
                words.append(std::exchange(word, QString()));
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words.append(word);
    if (words.isEmpty())
        return source;

    QStringList lines;
    QString line;
    qsizetype lineLength = 0;
    for (const QString &w : words) {
        const qsizetype length = TextRules::characterCount(w);
        if (line.isEmpty() && lines.isEmpty()) {
            line = w;
            lineLength = length;
        } else if (lineLength + 1 + length <= column || opensBlockAtLineStart(w)) {
            // A word that would open a block at the start of a line stays on this one, past the
            // column if need be, as an over-long word does: the paragraph must stay one paragraph.
            line += u' ' + w;
            lineLength += 1 + length;
        } else {
            lines.append(line);
            line = w;
            lineLength = length;
        }
    }
    lines.append(line);
    return lines.join(nl);
}

bool hasHardLineBreak(const MarkdownNode &paragraph)
{
    bool found = false;
    paragraph.forEachNode([&](const MarkdownNode &node) { found = found || node.is(Type::lineBreak); });
    return found;
}

qsizetype mapped(qsizetype offset, const QList<Replacement> &replacements)
{
    qsizetype delta = 0;
    for (const Replacement &r : replacements) {
        if (r.range.location > offset)
            break;
        if (offset <= r.range.end())
            return r.range.location + delta + std::min(offset - r.range.location, r.text.size());
        delta += r.text.size() - r.range.length;
    }
    return offset + delta;
}

} // namespace

std::optional<Result> apply(const QString &text, TextRange selection, int column)
{
    if (column < 10 || text.isEmpty())
        return std::nullopt;
    const TextRange chosen = selection.clamped(text.size());
    const MarkdownNode document = TovelMarkdown::parse(text);

    QList<Replacement> replacements;
    for (const MarkdownNode &block : document.children) {
        if (!block.is(Type::paragraph) || block.range.location < 0 || block.range.end() > text.size())
            continue;
        const bool taken = chosen.isEmpty() ? block.range.touches(chosen.location) : block.range.intersects(chosen);
        if (!taken || hasHardLineBreak(block))
            continue;
        const QString flowed = reflow(block, text, column);
        if (flowed != block.range.of(text))
            replacements.append({block.range, flowed});
    }
    if (replacements.isEmpty())
        return std::nullopt;
    std::sort(replacements.begin(), replacements.end(),
              [](const Replacement &a, const Replacement &b) { return a.range.location < b.range.location; });

    QString result = text;
    for (auto it = replacements.crbegin(); it != replacements.crend(); ++it)
        result.replace(it->range.location, it->range.length, it->text);
    const qsizetype start = mapped(chosen.location, replacements);
    const qsizetype end = mapped(chosen.end(), replacements);
    return Result{result, {start, std::max<qsizetype>(end - start, 0)}};
}

} // namespace MarkdownHardWrap
