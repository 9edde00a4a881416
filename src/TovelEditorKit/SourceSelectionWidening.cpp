#include "TovelEditorKit/SourceSelectionWidening.h"

#include "TovelCore/Markdown/MarkdownNode.h"
#include "TovelCore/Markdown/TovelMarkdown.h"

#include <QList>

#include <algorithm>

namespace SourceSelectionWidening {

namespace {

using Type = MarkdownNode::Type;

// Constructs whose marks go with their text: selecting all of the inside takes the whole node.
bool widensSelection(Type type)
{
    switch (type) {
    case Type::list:
    case Type::taskItem:
    case Type::codeBlock:
    case Type::heading:
    case Type::link:
    case Type::wikilink:
    case Type::callout:
    case Type::blockQuote:
    case Type::item:
    case Type::footnoteDefinition:
    case Type::emphasis:
    case Type::strong:
    case Type::strikethrough:
    case Type::definitionList:
    case Type::definitionTerm:
    case Type::definitionDescription:
    case Type::highlight:
        return true;
    default:
        return false;
    }
}

TextRange unionOf(TextRange a, TextRange b)
{
    return TextRange::fromBounds(std::min(a.location, b.location), std::max(a.end(), b.end()));
}

// -- Where a parse of part of the source reads as the whole parse does ----------------------------
//
// A top-level block boundary is a line that follows a blank line and starts at its first column
// with a character that continues nothing open before the blank line: the blank line has closed
// every paragraph, table and block quote, and a list item, a footnote or an indented code block
// goes on only on an indented line or at a new item's marker. Only a fenced code block or an HTML
// block of the kinds that end at their own closing text runs on over blank lines. Parsed from such
// a line, the blocks that follow read as in the whole parse, so long as nothing elsewhere in the
// source changes how their text reads: link reference and footnote definitions do.

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r';
}

qsizetype lineStart(const QString &text, qsizetype at)
{
    return at <= 0 ? 0 : text.lastIndexOf(u'\n', at - 1) + 1;
}

qsizetype lineEnd(const QString &text, qsizetype at)
{
    const qsizetype feed = text.indexOf(u'\n', at);
    return feed < 0 ? text.size() : feed;
}

// What of the whole source matters to a parse of part of it.
struct SourceFacts {
    bool certain = true;
    // The fenced code blocks opened at the first column: from the opening line's start to past
    // the closing line, or to the end of the text.
    QList<TextRange> fences;
};

// An HTML block of the kinds that run over blank lines, or a line that may open any HTML block.
struct HtmlFacts {
    bool spansBlankLines = false;
    bool opensBlock = false;
};

HtmlFacts htmlFacts(const QString &text)
{
    static const QLatin1String spanning[] = {QLatin1String("script"), QLatin1String("pre"), QLatin1String("style"),
                                             QLatin1String("textarea")};
    HtmlFacts facts;
    for (qsizetype at = text.indexOf(u'<'); at >= 0; at = text.indexOf(u'<', at + 1)) {
        const QStringView after = QStringView(text).sliced(at + 1);
        if (after.startsWith(u'!') || after.startsWith(u'?')
            || std::any_of(std::begin(spanning), std::end(spanning),
                           [&](QLatin1String name) { return after.startsWith(name, Qt::CaseInsensitive); })) {
            facts.spansBlankLines = true;
            return facts;
        }
        const qsizetype start = lineStart(text, at);
        if (at - start <= 3 && std::all_of(text.cbegin() + start, text.cbegin() + at, [](QChar c) { return c == u' '; }))
            facts.opensBlock = true;
    }
    return facts;
}

// The starts of the lines that hold "```" or "~~~", ascending and each once. Each mark's first
// character is looked for alone, which is many times faster over a long note than its three.
QList<qsizetype> fenceMarkLines(const QString &text)
{
    QList<qsizetype> lines;
    for (const QChar mark : {QChar(u'`'), QChar(u'~')}) {
        for (qsizetype at = text.indexOf(mark); at >= 0; at = text.indexOf(mark, at + 1)) {
            if (at + 2 >= text.size() || text.at(at + 1) != mark || text.at(at + 2) != mark)
                continue;
            lines.append(lineStart(text, at));
            // Further marks on this line add nothing.
            at = lineEnd(text, at);
        }
    }
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    return lines;
}

// Whether a link reference or footnote definition may be anywhere: each holds "]:".
bool mayHoldDefinitions(const QString &text)
{
    for (qsizetype at = text.indexOf(u']'); at >= 0; at = text.indexOf(u']', at + 1)) {
        if (at + 1 < text.size() && text.at(at + 1) == u':')
            return true;
    }
    return false;
}

SourceFacts sourceFacts(const QString &text)
{
    SourceFacts facts;
    // A link reference or footnote definition changes how text anywhere reads.
    if (mayHoldDefinitions(text)) {
        facts.certain = false;
        return facts;
    }
    const HtmlFacts html = htmlFacts(text);
    if (html.spansBlankLines) {
        facts.certain = false;
        return facts;
    }
    const QList<qsizetype> markLines = fenceMarkLines(text);
    if (markLines.isEmpty())
        return facts;
    // A fence line at the first column opens or closes a fenced block at the top level, unless an
    // HTML block holds it. One further in may belong to a container or close a block with its
    // indent: those are left to the whole parse. Marks after other text are inline code.
    QChar openMark;
    qsizetype openLength = 0;
    qsizetype openStart = -1;
    for (const qsizetype start : markLines) {
        const QChar first = text.at(start);
        if (first != u'`' && first != u'~') {
            if (first.isDigit() || first == u' ' || first == u'\t' || first == u'>' || first == u'-' || first == u'+'
                || first == u'*') {
                facts.certain = false;
                return facts;
            }
            continue;
        }
        if (html.opensBlock) {
            facts.certain = false;
            return facts;
        }
        const qsizetype end = lineEnd(text, start);
        qsizetype run = start;
        while (run < end && text.at(run) == first)
            ++run;
        const qsizetype length = run - start;
        const QStringView rest = QStringView(text).sliced(run, end - run);
        if (openStart < 0) {
            if (length >= 3 && (first == u'~' || !rest.contains(u'`'))) {
                openMark = first;
                openLength = length;
                openStart = start;
            }
        } else if (first == openMark && length >= openLength && std::all_of(rest.cbegin(), rest.cend(), isBlank)) {
            facts.fences.append(TextRange::fromBounds(openStart, std::min(text.size(), end + 1)));
            openStart = -1;
        }
    }
    if (openStart >= 0)
        facts.fences.append(TextRange::fromBounds(openStart, text.size()));
    return facts;
}

bool isBoundary(const QString &text, qsizetype at, const SourceFacts &facts)
{
    if (at <= 0 || at >= text.size())
        return true;
    if (text.at(at - 1) != u'\n')
        return false;
    const QChar first = text.at(at);
    // White space may continue an item or code; these may open an item, a fence, a definition or
    // an HTML block, or continue a list.
    if (first.isSpace() || first.isDigit() || QStringView(u"-+*:`~<").contains(first))
        return false;
    const qsizetype previous = lineStart(text, at - 1);
    for (qsizetype i = previous; i < at - 1; ++i) {
        if (!isBlank(text.at(i)))
            return false;
    }
    return std::none_of(facts.fences.cbegin(), facts.fences.cend(),
                        [&](TextRange fence) { return fence.location < at && at < fence.end(); });
}

qsizetype boundaryAtOrBefore(const QString &text, qsizetype at, const SourceFacts &facts)
{
    qsizetype line = lineStart(text, at);
    while (!isBoundary(text, line, facts))
        line = lineStart(text, line - 1);
    return line;
}

qsizetype boundaryAtOrAfter(const QString &text, qsizetype at, const SourceFacts &facts)
{
    qsizetype line = at;
    if (line > 0 && line < text.size() && text.at(line - 1) != u'\n')
        line = std::min(text.size(), lineEnd(text, line) + 1);
    while (!isBoundary(text, line, facts))
        line = std::min(text.size(), lineEnd(text, line) + 1);
    return line;
}

} // namespace

std::optional<TextRange> namedStyleSuffix(TextRange after, const QString &text)
{
    const qsizetype end = after.end();
    if (text.size() < end + 3 || QStringView(text).sliced(end, 2) != QLatin1String("{."))
        return std::nullopt;
    const qsizetype limit = std::min(text.size(), end + 80);
    for (qsizetype i = end; i < limit; ++i) {
        if (text.at(i) == u'}')
            return TextRange::fromBounds(end, i + 1);
    }
    return std::nullopt;
}

TextRange widened(const MarkdownNode &tree, const QString &source, TextRange selection)
{
    TextRange candidate = selection;
    for (bool grew = true; grew;) {
        grew = false;
        tree.forEachNode([&](const MarkdownNode &node) {
            if (!widensSelection(node.type()))
                return;
            const std::optional<TextRange> inner = node.innerRange();
            if (!inner || !candidate.contains(*inner))
                return;
            TextRange widened = unionOf(candidate, node.range);
            if (node.is(Type::highlight)) {
                if (const std::optional<TextRange> suffix = namedStyleSuffix(node.range, source))
                    widened = unionOf(widened, *suffix);
            }
            if (widened != candidate) {
                candidate = widened;
                grew = true;
            }
        });
    }
    return candidate;
}

TextRange widenedByWholeParse(const QString &source, TextRange selection)
{
    return widened(TovelMarkdown::parse(source), source, selection);
}

std::optional<Window> window(const QString &source, TextRange selection)
{
    if (selection.location < 0 || selection.length < 0 || selection.end() > source.size())
        return std::nullopt;
    const SourceFacts facts = sourceFacts(source);
    if (!facts.certain)
        return std::nullopt;
    const qsizetype coreStart = boundaryAtOrBefore(source, selection.location, facts);
    const qsizetype coreEnd = boundaryAtOrAfter(source, selection.end(), facts);
    // One block more on each side: the parse's first and last blocks meet the ends of its text,
    // which the whole parse's do not.
    const qsizetype start = coreStart > 0 ? boundaryAtOrBefore(source, coreStart - 1, facts) : 0;
    const qsizetype end = coreEnd < source.size() ? boundaryAtOrAfter(source, coreEnd + 1, facts) : source.size();
    if (start == 0 && end == source.size())
        return std::nullopt;
    return Window{TextRange::fromBounds(start, end), TextRange::fromBounds(coreStart, coreEnd)};
}

TextRange widened(const QString &source, TextRange selection)
{
    const std::optional<Window> blocks = window(source, selection);
    if (!blocks)
        return widenedByWholeParse(source, selection);
    const MarkdownNode tree = TovelMarkdown::parse(blocks->parsed.of(source)).shifted(blocks->parsed.location);
    const TextRange result = widened(tree, source, selection);
    // Constructs of the core widen only within it; anything else is left to the whole parse.
    if (!blocks->core.contains(result))
        return widenedByWholeParse(source, selection);
    return result;
}

} // namespace SourceSelectionWidening
