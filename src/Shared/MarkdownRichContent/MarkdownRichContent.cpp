/*
 * Finds the rich objects of a note and reads its pipe tables out of the parse tree. Two searches
 * meet in scan: the tree gives the block and inline objects, and MarkdownMathSyntax finds
 * equations in the raw text. Both are held in offsets of the whole note, so they can be compared
 * and sorted together. MarkdownRichProjection relies on that sorted order when it takes objects
 * from left to right. Tables are read separately, and a node whose range does not fit the source
 * yields nothing.
 */
#include "Shared/MarkdownRichContent/MarkdownRichContent.h"

#include "Shared/MarkdownSyntax/MarkdownDiagramSyntax.h"
#include "Shared/MarkdownSyntax/MarkdownMathSyntax.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Support/TextRules.h"

#include <algorithm>

namespace MarkdownRichContent {

namespace {

using Type = MarkdownNode::Type;

// Gives a node at most one kind. Equations never come from here, since scan takes them from the
// math search.
std::optional<Kind> occurrenceKind(const MarkdownNode &node)
{
    switch (node.type()) {
    case Type::taskItem: return Kind::taskItem;
    case Type::codeBlock: {
        const auto *code = node.kind.as<MarkdownNode::CodeBlock>();
        // A mermaid block counts as a diagram alone, not as a code block too.
        return code && MarkdownDiagramSyntax::isMermaid(code->info) ? Kind::mermaidDiagram : Kind::codeBlock;
    }
    case Type::image: return Kind::image;
    case Type::wikilink: {
        const auto *link = node.kind.as<MarkdownNode::Wikilink>();
        // An embed counts as an image whatever it points to; a plain wikilink is no rich object.
        return link && link->isEmbed ? std::optional(Kind::image) : std::nullopt;
    }
    case Type::table: return Kind::table;
    case Type::callout: return Kind::callout;
    case Type::footnoteReference: return Kind::footnoteReference;
    case Type::definitionList: return Kind::definitionList;
    default: return std::nullopt;
    }
}

// Picks the nodes in which math delimiters are plain characters, so a pair of dollar signs in
// inline code or HTML makes no equation.
bool isCode(const MarkdownNode &node)
{
    return node.is(Type::codeBlock) || node.is(Type::code) || node.is(Type::htmlBlock) || node.is(Type::htmlInline);
}

Table::Alignment alignment(MarkdownNode::TableAlignment alignment)
{
    switch (alignment) {
    case MarkdownNode::TableAlignment::left: return Table::Alignment::left;
    case MarkdownNode::TableAlignment::center: return Table::Alignment::center;
    case MarkdownNode::TableAlignment::right: return Table::Alignment::right;
    case MarkdownNode::TableAlignment::none: break;
    }
    return Table::Alignment::none;
}

// Where a kind's raw value falls in string order, the tie-break of occurrences at one location.
int rawValueOrder(Kind kind)
{
    // These ranks restate the alphabetical order of the strings in rawValue, so a new kind needs
    // its place here as well as there, with the later ranks moved up.
    switch (kind) {
    case Kind::callout: return 0;
    case Kind::codeBlock: return 1;
    case Kind::definitionList: return 2;
    case Kind::equation: return 3;
    case Kind::footnoteReference: return 4;
    case Kind::image: return 5;
    case Kind::mermaidDiagram: return 6;
    case Kind::table: return 7;
    case Kind::taskItem: return 8;
    }
    return 9;
}

bool liesWithin(TextRange range, qsizetype length)
{
    // Subtracting on the right keeps a huge location and length from overflowing in a sum. In a
    // text of 10 units, location 8 with length 3 fails because 8 > 7, while location 7 passes and
    // ends exactly at the end.
    return range.location >= 0 && range.length >= 0 && range.location <= length - range.length;
}

} // namespace

QString rawValue(Kind kind)
{
    switch (kind) {
    case Kind::table: return QStringLiteral("table");
    case Kind::equation: return QStringLiteral("equation");
    case Kind::mermaidDiagram: return QStringLiteral("mermaidDiagram");
    case Kind::image: return QStringLiteral("image");
    case Kind::callout: return QStringLiteral("callout");
    case Kind::codeBlock: return QStringLiteral("codeBlock");
    case Kind::taskItem: return QStringLiteral("taskItem");
    case Kind::definitionList: return QStringLiteral("definitionList");
    case Kind::footnoteReference: return QStringLiteral("footnoteReference");
    }
    return {};
}

const QList<Kind> &allCases()
{
    // fromRawValue searches this list, so a kind left out here could not be read back from its
    // name. The order is that of the enum, not the one scan sorts by.
    static const QList<Kind> cases = {Kind::table,    Kind::equation, Kind::mermaidDiagram, Kind::image,
                                      Kind::callout,  Kind::codeBlock, Kind::taskItem,      Kind::definitionList,
                                      Kind::footnoteReference};
    return cases;
}

std::optional<Kind> fromRawValue(const QString &raw)
{
    for (const Kind kind : allCases()) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QList<Occurrence> scan(const QString &markdown)
{
    return scan(TovelMarkdown::parse(markdown), markdown, 0);
}

QList<Occurrence> scan(const MarkdownNode &tree, const QString &body, qsizetype bodyOffset)
{
    const QList<MarkdownNode> nodes = tree.flattened();
    QList<TextRange> codeRanges;
    QList<Occurrence> found;
    for (const MarkdownNode &node : nodes) {
        // A code block passes both tests: it is reported as an object and its range also keeps
        // math out.
        if (isCode(node))
            codeRanges.append(node.range);
        if (const std::optional<Kind> kind = occurrenceKind(node))
            found.append({*kind, node.range});
    }
    // Code ranges by location with their running furthest end: a span then needs one binary search.
    std::sort(codeRanges.begin(), codeRanges.end(), [](TextRange a, TextRange b) { return a.location < b.location; });
    // Code at [0, 20), [5, 8) and [30, 35) gives the furthest ends 20, 20, 35. The second 20 tells
    // that a range further back still reaches past [5, 8).
    QList<qsizetype> furthestEnd;
    furthestEnd.reserve(codeRanges.size());
    for (const TextRange range : codeRanges)
        furthestEnd.append(std::max(furthestEnd.isEmpty() ? range.end() : furthestEnd.last(), range.end()));
    const auto overlapsCode = [&](TextRange span) {
        // Ranges that start before the span's end; the furthest end among them decides.
        const auto before = std::lower_bound(codeRanges.begin(), codeRanges.end(), span.end(),
                                             [](TextRange range, qsizetype end) { return range.location < end; });
        // Walking back from the last of these stops once no earlier range reaches past the span's
        // start. For a span [10, 14) and the ends above, [5, 8) misses but 20 > 10 keeps the walk
        // going, and [0, 20) is then found.
        const qsizetype count = before - codeRanges.begin();
        if (count == 0)
            return false;
        // Empty code ranges never overlap; the running end only grows, so a longer one covers them.
        for (qsizetype i = count - 1; i >= 0 && furthestEnd[i] > span.location; --i) {
            if (codeRanges[i].intersects(span))
                return true;
        }
        return false;
    };
    for (const MarkdownMathSyntax::Span &span : MarkdownMathSyntax::spans(body)) {
        // Spans count from the start of the body, code ranges from the start of the note: with the
        // body at 12, a span at 5 belongs at 17.
        const TextRange moved = span.range.shifted(bodyOffset);
        if (!overlapsCode(moved))
            found.append({Kind::equation, moved});
    }
    std::stable_sort(found.begin(), found.end(), [](const Occurrence &a, const Occurrence &b) {
        if (a.range.location != b.range.location)
            return a.range.location < b.range.location;
        return rawValueOrder(a.kind) < rawValueOrder(b.kind);
    });
    return found;
}

std::optional<Table> table(const MarkdownNode &node, const QString &source)
{
    const auto *payload = node.kind.as<MarkdownNode::Table>();
    if (!payload || !liesWithin(node.range, source.size()))
        return std::nullopt;
    Table result;
    result.range = node.range;
    bool hasHeaderCell = false;
    for (const MarkdownNode &rowNode : node.children) {
        const auto *rowKind = rowNode.kind.as<MarkdownNode::TableRow>();
        if (!rowKind)
            continue;
        Table::Row row;
        row.isHeader = rowKind->isHeader;
        // Cells that do not fit the source are skipped, so a row may hold fewer cells than the
        // table has alignments.
        for (const MarkdownNode &cellNode : rowNode.children) {
            if (!cellNode.is(Type::tableCell) || !liesWithin(cellNode.range, source.size()))
                continue;
            row.cells.append({TextRules::trimmedHorizontally(QStringView(source).mid(cellNode.range.location, cellNode.range.length)),
                              cellNode.range});
        }
        // A header row left without cells does not count, but it still goes into the rows; whether
        // the table is valid is settled after the loop.
        hasHeaderCell = hasHeaderCell || (row.isHeader && !row.cells.isEmpty());
        result.rows.append(std::move(row));
    }
    if (!hasHeaderCell)
        return std::nullopt;
    for (const MarkdownNode::TableAlignment each : payload->alignments)
        result.alignments.append(alignment(each));
    return result;
}

QList<Table> tables(const QString &markdown)
{
    QList<Table> found;
    // The temporary tree lives until the walk ends, and table copies out what it keeps, so nothing
    // in the result points back into the tree.
    TovelMarkdown::parse(markdown).forEachNode([&](const MarkdownNode &node) {
        if (node.is(Type::table)) {
            if (std::optional<Table> each = table(node, markdown))
                found.append(std::move(*each));
        }
    });
    return found;
}

} // namespace MarkdownRichContent
