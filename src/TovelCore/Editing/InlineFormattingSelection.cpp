/*
 * Works out which inline formats cover a selection, and finds the stretch of one format around an
 * offset. Both read and run parse the whole text and walk the Markdown tree recursively. read
 * gathers the overlaps with the selection per format, then compares the covered length with the
 * selection's to choose between on and mixed. The small types before them convert formats and
 * presence states to and from text.
 */
#include "TovelCore/Editing/InlineFormattingSelection.h"

#include "TovelCore/Editing/TovelInlineHTML.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Support/Regex.h"

#include <algorithm>
#include <functional>
#include <limits>

QString FormattingPresence::rawValue() const
{
    switch (m_case) {
    case off:
        return QStringLiteral("Off");
    case on:
        return QStringLiteral("On");
    case mixed:
        return QStringLiteral("Mixed");
    }
    return QString();
}

// Searches with rawValue itself, so the two directions cannot drift apart.
std::optional<FormattingPresence> FormattingPresence::fromRawValue(const QString &rawValue)
{
    for (Case value : {off, on, mixed}) {
        if (FormattingPresence(value).rawValue() == rawValue)
            return FormattingPresence(value);
    }
    return std::nullopt;
}

QString InlineFormattingKind::rawValue() const
{
    // Indexed by the case's number, so the names must stay in the order of the cases.
    static const char *const names[] = {"bold", "italic", "underline", "strikethrough", "highlight", "code", "link"};
    return QString::fromLatin1(names[m_case]);
}

std::optional<InlineFormattingKind> InlineFormattingKind::fromRawValue(const QString &rawValue)
{
    for (InlineFormattingKind kind : allCases()) {
        if (kind.rawValue() == rawValue)
            return kind;
    }
    return std::nullopt;
}

// Link is not among the pairs, so it never comes out of this function.
std::optional<InlineFormattingKind> InlineFormattingKind::fromMark(const InlineMark &mark)
{
    const std::pair<const InlineMark *, Case> pairs[] = {
        {&InlineMark::bold, bold},           {&InlineMark::italic, italic},       {&InlineMark::underline, underline},
        {&InlineMark::strikethrough, strikethrough}, {&InlineMark::highlight, highlight}, {&InlineMark::code, code},
    };
    for (const auto &[pair, kind] : pairs) {
        if (*pair == mark)
            return InlineFormattingKind(kind);
    }
    return std::nullopt;
}

const QList<InlineFormattingKind> &InlineFormattingKind::allCases()
{
    static const QList<InlineFormattingKind> cases = {bold, italic, underline, strikethrough, highlight, code, link};
    return cases;
}

namespace {

// A highlight directly followed by "{.style-<UUID>}" is a styled highlight, not a plain one.
bool isStyledHighlight(const QString &text, qsizetype end)
{
    static const Regex style(QStringLiteral(
        "\\{\\.style-[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\}"));
    // The suffix has a fixed length of 45: 8 for "{.style-", 36 for the UUID and 1 for "}". One
    // that ends exactly at the end of the text still fits.
    if (end + 45 > text.size())
        return false;
    return style.matchesEntirely(text.mid(end, 45));
}

// Underline is missing because it has no node type here; read derives it from inline HTML tags.
std::optional<InlineFormattingKind> kindOf(const MarkdownNode &node)
{
    switch (node.type()) {
    case MarkdownNode::Type::strong:
        return InlineFormattingKind::bold;
    case MarkdownNode::Type::emphasis:
        return InlineFormattingKind::italic;
    case MarkdownNode::Type::strikethrough:
        return InlineFormattingKind::strikethrough;
    case MarkdownNode::Type::code:
        return InlineFormattingKind::code;
    case MarkdownNode::Type::link:
        return InlineFormattingKind::link;
    case MarkdownNode::Type::highlight:
        return InlineFormattingKind::highlight;
    default:
        return std::nullopt;
    }
}

// Counts each position once even where ranges overlap or nest, which needs them sorted by start.
// Ranges 0 to 4 and 2 to 6 give 4 + 2 = 6; a range 2 to 4 inside 0 to 10 adds nothing.
qsizetype coveredLength(QList<TextRange> ranges)
{
    std::sort(ranges.begin(), ranges.end(), [](TextRange a, TextRange b) { return a.location < b.location; });
    qsizetype covered = 0;
    qsizetype reached = std::numeric_limits<qsizetype>::min();
    for (const TextRange &range : ranges) {
        const qsizetype from = std::max(range.location, reached);
        if (range.end() > from)
            covered += range.end() - from;
        reached = std::max(reached, range.end());
    }
    return covered;
}

} // namespace

InlineFormattingSelection InlineFormattingSelection::read(const QString &text, TextRange selection)
{
    const qsizetype length = text.size();
    if (selection.location < 0 || selection.location >= length || selection.length < 0)
        return empty();
    // A bare caret is measured as the one character after it, and a selection past the end is cut:
    // location 8 and length 5 in a text of 10 gives length 2. A caret at the very end has already
    // returned empty.
    const TextRange measured(selection.location,
                             std::min(selection.isEmpty() ? 1 : selection.length, length - selection.location));

    QHash<InlineFormattingKind, QList<TextRange>> ranges;
    std::function<void(const QList<MarkdownNode> &)> visit = [&](const QList<MarkdownNode> &siblings) {
        // The flag belongs to one list of siblings: it neither passes down to children nor
        // survives the list. Children need no flag, since the whole underlined sibling is
        // recorded.
        bool underlined = false;
        for (const MarkdownNode &node : siblings) {
            // Tags are read before the overlap test, because an opening tag that lies ahead of the
            // selection still underlines the nodes inside it.
            if (node.is(MarkdownNode::Type::htmlInline)) {
                if (const std::optional<bool> tag = TovelInlineHTML::underlineTag(node.literal)) {
                    underlined = *tag;
                    continue;
                }
            }
            const std::optional<TextRange> overlap = node.range.intersection(measured);
            if (!overlap)
                continue;
            if (underlined)
                ranges[InlineFormattingKind::underline].append(*overlap);
            if (node.is(MarkdownNode::Type::codeBlock))
                continue;
            if (const auto kind = kindOf(node)) {
                // A styled highlight is not recorded, but its children are still visited, so bold
                // text inside it counts.
                if (*kind != InlineFormattingKind::highlight || !isStyledHighlight(text, node.range.end()))
                    ranges[*kind].append(*overlap);
            }
            visit(node.children);
        }
    };
    visit(TovelMarkdown::parse(text).children);

    InlineFormattingSelection result;
    for (auto it = ranges.cbegin(); it != ranges.cend(); ++it) {
        const qsizetype covered = coveredLength(it.value());
        if (covered == 0)
            continue;
        // If bold nodes cover 6 of 9 measured characters the result is mixed; only full coverage
        // gives on. Formats without coverage get no entry.
        result.m_values.insert(it.key(), covered == measured.length ? FormattingPresence::on : FormattingPresence::mixed);
    }
    return result;
}

// Supports the four formats listed in the switch; underline, code and link give nothing.
std::optional<TextRange> InlineFormattingSelection::run(InlineFormattingKind of, qsizetype around, const QString &text)
{
    MarkdownNode::Type wanted;
    switch (of) {
    case InlineFormattingKind::bold:
        wanted = MarkdownNode::Type::strong;
        break;
    case InlineFormattingKind::italic:
        wanted = MarkdownNode::Type::emphasis;
        break;
    case InlineFormattingKind::strikethrough:
        wanted = MarkdownNode::Type::strikethrough;
        break;
    case InlineFormattingKind::highlight:
        wanted = MarkdownNode::Type::highlight;
        break;
    default:
        return std::nullopt;
    }
    std::optional<TextRange> answer;
    std::function<void(const QList<MarkdownNode> &)> visit = [&](const QList<MarkdownNode> &nodes) {
        for (const MarkdownNode &node : nodes) {
            if (!node.range.touches(around) || node.is(MarkdownNode::Type::codeBlock) || node.is(MarkdownNode::Type::code))
                continue;
            // Later finds overwrite earlier ones, and children are visited after their parent, so
            // the innermost of nested nodes wins. Of two neighbours that both touch the offset,
            // the later one wins.
            if (node.is(wanted))
                answer = node.range;
            visit(node.children);
        }
    };
    visit(TovelMarkdown::parse(text).children);
    return answer;
}
