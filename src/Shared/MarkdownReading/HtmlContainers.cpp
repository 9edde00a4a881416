/*
 * Turns a list of sibling Markdown nodes into rendered blocks, treating raw HTML details and
 * padded div tags as containers for the nodes between opening and closing. ContainerMatches pairs
 * the tags once for the whole list; renderedBlocks() then walks it, calls itself for the nodes
 * inside a pair and hands other nodes to appendBlocks(). Empty anchors draw nothing, so they wait
 * in a pending list until a block exists to carry them. The iterators point into the caller's
 * list, which has to stay unchanged throughout.
 */
#include "BlockEmitter.h"
#include "ReadingInline.h"

#include "TovelCore/Support/Regex.h"

namespace MarkdownRenderer {

namespace {
using Type = MarkdownNode::Type;
using NodeIterator = QList<MarkdownNode>::const_iterator;

// An absent `indent` means that no padding was read. Zero is a value of its own and still wraps
// the container in an indented block.
struct DetailsOpening {
    AttributedString summary;
    bool openByDefault = false;
    std::optional<qreal> indent;
};

enum class HtmlContainer { details, div };

// Tags count only when they make up the whole node: other text before or after them leaves the
// node to be rendered as ordinary content.
bool coversWhole(const std::optional<Regex::Match> &match, const QString &text)
{
    return match && match->range().location == 0 && match->range().end() == text.size();
}

// The patterns give each quote style its own group, and only the alternative that matched has a
// range.
QString groupOf(const Regex::Match &match, const QString &text, int first, int second)
{
    return match.range(first) ? match.captured(text, first) : match.captured(text, second);
}

// Keeps the indent between 0 and 80: "12.5" stays as it is, "120" becomes 80.
std::optional<qreal> clampedPoints(const QString &number)
{
    bool ok = false;
    const qreal value = number.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return std::clamp(value, 0.0, 80.0);
}

// Padding has to be the div's only attribute and only style; a div with anything more is not taken
// as a container.
const Regex &indentedDivPattern()
{
    static const Regex pattern(
        QStringLiteral("^\\s*<div\\s+style\\s*=\\s*(?:\"padding-left:\\s*([0-9]+(?:\\.[0-9]+)?)px;?\"|'padding-left:\\s*([0-9]+(?:\\.[0-9]+)?)px;?')\\s*>\\s*$"),
        Regex::CaseInsensitive);
    return pattern;
}

// Rewrites the few HTML tags a summary may use as Markdown, so that inlineText() can style links,
// bold and code in one go.
AttributedString summaryText(const QString &rawSummary)
{
    static const Regex linkPattern(QStringLiteral("<a\\s+href\\s*=\\s*(?:\"([^\"<>]*)\"|'([^'<>]*)')\\s*>(.*?)</a\\s*>"),
                                   Regex::CaseInsensitive | Regex::DotMatchesLineSeparators);
    QList<Regex::Match> matches;
    std::optional<TextRange> rest = TextRange(0, rawSummary.size());
    while (auto match = linkPattern.firstMatch(rawSummary, rest)) {
        matches.append(*match);
        // Moves on by at least one character, so the loop would end even on an empty match.
        const qsizetype next = std::max(match->range().end(), match->range().location + 1);
        if (next > rawSummary.size())
            break;
        rest = TextRange::fromBounds(next, rawSummary.size());
    }
    QString text = rawSummary;
    // Goes from the last link to the first because the ranges were measured in the raw summary.
    // `<a href="u">t</a>` shrinks from 17 characters to the 6 of `[t](u)`, which would put the
    // range of a link after it 11 characters off.
    for (qsizetype i = matches.size() - 1; i >= 0; --i) {
        const Regex::Match &match = matches[i];
        const QString markdown = u'[' + match.captured(rawSummary, 3) + QStringLiteral("](")
            + groupOf(match, rawSummary, 1, 2) + u')';
        text.replace(match.range().location, match.range().length, markdown);
    }
    // Opening and closing tags map to the same mark, since Markdown uses one for both ends.
    for (const char *tag : {"<b>", "</b>", "<strong>", "</strong>"})
        text.replace(QString::fromLatin1(tag), QStringLiteral("**"), Qt::CaseInsensitive);
    for (const char *tag : {"<code>", "</code>"})
        text.replace(QString::fromLatin1(tag), QStringLiteral("`"), Qt::CaseInsensitive);
    return inlineText(text, false);
}

// Group 1 holds the attributes of the details tag, group 2 the raw summary. Both tags have to be
// in the same node, with nothing but blanks after the summary.
const Regex &detailsOpeningPattern()
{
    static const Regex pattern(
        QStringLiteral("^\\s*<details\\b([^>]*)>\\s*<summary\\b[^>]*>(.*?)</summary>\\s*$"),
        Regex::CaseInsensitive | Regex::DotMatchesLineSeparators);
    return pattern;
}

// Answers from the pattern alone, so the matching pass can recognise an opening without converting
// its summary.
bool isDetailsOpening(const MarkdownNode &node)
{
    return node.is(Type::htmlBlock) && coversWhole(detailsOpeningPattern().firstMatch(node.literal), node.literal);
}

std::optional<DetailsOpening> detailsOpening(const MarkdownNode &node)
{
    if (!node.is(Type::htmlBlock))
        return std::nullopt;
    const Regex &openingPattern = detailsOpeningPattern();
    // Presence is what counts, as in HTML: `open="false"` opens too. The blank or edge required on
    // both sides keeps `data-open` from matching.
    static const Regex openAttribute(
        QStringLiteral("(?:^|\\s)open(?:\\s*=\\s*(?:\"[^\"]*\"|'[^']*'|[^\\s>]+))?(?=\\s|$)"), Regex::CaseInsensitive);
    static const Regex paddingAttribute(
        QStringLiteral("(?:^|\\s)style\\s*=\\s*(?:\"\\s*padding-left:\\s*([0-9]+(?:\\.[0-9]+)?)px;?\\s*\"|'\\s*padding-left:\\s*([0-9]+(?:\\.[0-9]+)?)px;?\\s*')(?=\\s|$)"),
        Regex::CaseInsensitive);
    const auto match = openingPattern.firstMatch(node.literal);
    if (!coversWhole(match, node.literal))
        return std::nullopt;
    const QString attributes = match->captured(node.literal, 1);
    DetailsOpening opening;
    opening.openByDefault = openAttribute.firstMatch(attributes).has_value();
    if (const auto padding = paddingAttribute.firstMatch(attributes))
        opening.indent = clampedPoints(groupOf(*padding, attributes, 1, 2));
    opening.summary = summaryText(match->captured(node.literal, 2));
    return opening;
}

std::optional<qreal> indentedDivOpening(const MarkdownNode &node)
{
    if (!node.is(Type::htmlBlock))
        return std::nullopt;
    const auto match = indentedDivPattern().firstMatch(node.literal);
    if (!coversWhole(match, node.literal))
        return std::nullopt;
    return clampedPoints(groupOf(*match, node.literal, 1, 2));
}

// The node has to be the closing tag alone, apart from blanks and letter case; a tag followed by
// text closes nothing.
bool isClosing(const MarkdownNode &node, HtmlContainer container)
{
    return node.is(Type::htmlBlock)
        && node.literal.trimmed().toLower() == (container == HtmlContainer::details ? u"</details>" : u"</div>");
}

// Every container opening of one sibling list with its closing node, found in one pass. Searching
// forward from each opening instead costs the square of the list when many openings never close.
// A container's inner slice reuses the table of the list it sits in: a closing that lies beyond the
// slice's end does not close the opening there.
class ContainerMatches {
public:
    ContainerMatches(NodeIterator first, NodeIterator last) : m_first(first)
    {
        const qsizetype count = last - first;
        m_details.resize(count);
        m_divPaddings.resize(count);
        m_closes.assign(count, -1);
        std::vector<qsizetype> openDetails;
        std::vector<qsizetype> openDivs;
        std::vector<qsizetype> detailsOpenings;
        // Each kind has its own stack, so crossed tags pair by kind. For details, div, /details,
        // /div at 0 to 3, the details closes at 2 and the div at 3. The slice inside the details
        // ends at 2, so close() rejects the div there and it is rendered as written.
        for (qsizetype i = 0; i < count; ++i) {
            const MarkdownNode &node = first[i];
            if (!node.is(Type::htmlBlock))
                continue;
            if (isDetailsOpening(node)) {
                openDetails.push_back(i);
                detailsOpenings.push_back(i);
            } else if ((m_divPaddings[i] = indentedDivOpening(node))) {
                openDivs.push_back(i);
            } else if (isClosing(node, HtmlContainer::details)) {
                closeLast(openDetails, i);
            } else if (isClosing(node, HtmlContainer::div)) {
                closeLast(openDivs, i);
            }
        }
        // An opening that never closes is shown as written: its summary is never read, and reading
        // it (Markdown and links) would be most of the cost of a note full of such openings.
        for (const qsizetype i : detailsOpenings) {
            if (m_closes[i] >= 0)
                m_details[i] = detailsOpening(first[i]);
        }
    }

    // Set only for openings that have a closing somewhere in the list.
    const std::optional<DetailsOpening> &details(NodeIterator opening) const { return m_details[opening - m_first]; }
    // Set for a div opening whether or not it closes, so close() has to be asked before it is
    // treated as a container.
    const std::optional<qreal> &divPadding(NodeIterator opening) const { return m_divPaddings[opening - m_first]; }
    NodeIterator first() const { return m_first; }

    // The closing node of the container opened at `opening`, when it lies before `last`.
    std::optional<NodeIterator> close(NodeIterator opening, NodeIterator last) const
    {
        // `last` is exclusive: a closing exactly at the slice's end belongs to the enclosing list.
        const qsizetype index = m_closes[opening - m_first];
        if (index < 0 || m_first + index >= last)
            return std::nullopt;
        return m_first + index;
    }

private:
    // A closing tag pairs with the innermost opening still waiting; one with no opening is ignored
    // and later rendered like other nodes.
    void closeLast(std::vector<qsizetype> &open, qsizetype closing)
    {
        if (open.empty())
            return;
        m_closes[open.back()] = closing;
        open.pop_back();
    }

    NodeIterator m_first;
    // These three run parallel to the node list, indexed by the distance from m_first; -1 in
    // m_closes marks a node without a closing.
    std::vector<std::optional<DetailsOpening>> m_details;
    std::vector<std::optional<qreal>> m_divPaddings;
    std::vector<qsizetype> m_closes;
};

bool isBlank(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// The targets of a node that consists of nothing but empty anchors and blanks; absent as soon as
// anything else is in it, so that no visible content is swallowed.
std::optional<QList<AnchorTarget>> standaloneAnchors(const MarkdownNode &node, const QString &source)
{
    if (node.is(Type::paragraph)) {
        for (const MarkdownNode &child : node.children) {
            const bool allowed = (child.is(Type::text) && isBlank(child.literal)) || child.is(Type::softBreak)
                || child.is(Type::lineBreak) || child.is(Type::htmlInline);
            if (!allowed)
                return std::nullopt;
        }
    } else if (!node.is(Type::htmlBlock)) {
        return std::nullopt;
    }
    // The range is checked before the source is cut by it; a node without a usable position falls
    // back to normal rendering.
    if (node.range.location < 0 || node.range.end() > source.size())
        return std::nullopt;
    // Without an anchor's opening there is nothing to match: most HTML blocks are such.
    if (!QStringView(source).mid(node.range.location, node.range.length).contains(u"<a", Qt::CaseInsensitive))
        return std::nullopt;
    // Read from the source because a paragraph spreads one anchor over several child nodes, while
    // the pattern needs both tags together.
    const QString text = source.mid(node.range.location, node.range.length);
    static const Regex emptyAnchor(
        QStringLiteral("<a\\s+(id|name)\\s*=\\s*(?:\"([^\"<>]*)\"|'([^'<>]*)'|([^\\s\"'=<>`]+))\\s*>\\s*</a\\s*>"),
        Regex::CaseInsensitive);
    QList<AnchorTarget> anchors;
    qsizetype position = 0;
    while (position <= text.size()) {
        const auto match = emptyAnchor.firstMatch(text, TextRange::fromBounds(position, text.size()));
        if (!match)
            break;
        // Only blanks may stand between anchors: `<a id="x"></a> <a id="y"></a>` yields two
        // targets, the same with a word in between yields none.
        if (!isBlank(QStringView(text).mid(position, match->range().location - position)))
            return std::nullopt;
        const auto anchor = openingAnchorTarget(match->captured(text), true);
        if (!anchor)
            return std::nullopt;
        anchors.append(*anchor);
        position = match->range().end();
    }
    if (anchors.isEmpty() || !isBlank(QStringView(text).mid(position)))
        return std::nullopt;
    return anchors;
}

// Collects targets in document order, descending through nodes that are not inline HTML. An anchor
// comes from one node alone, or from an opening whose very next sibling closes it.
void inlineAnchors(const QList<MarkdownNode> &nodes, QList<AnchorTarget> &into)
{
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        const MarkdownNode &node = nodes[i];
        if (!node.is(Type::htmlInline)) {
            inlineAnchors(node.children, into);
        } else if (const auto anchor = openingAnchorTarget(node.literal, true)) {
            into.append(*anchor);
        } else if (const auto opening = openingAnchorTarget(node.literal, false);
                   opening && i + 1 < nodes.size() && nodes[i + 1].is(Type::htmlInline)
                   && isClosingAnchor(nodes[i + 1].literal)) {
            into.append(*opening);
            // The closing tag has been used up together with its opening.
            ++i;
        }
    }
}

// Has to run before blocksOf() takes the same list, which keeps the blocks and drops their anchors
// and locations.
QList<AnchorTarget> anchorsOf(const QList<RenderedBlock> &blocks)
{
    QList<AnchorTarget> anchors;
    for (const RenderedBlock &block : blocks)
        anchors += block.anchors;
    return anchors;
}

std::vector<Block> blocksOf(QList<RenderedBlock> rendered)
{
    std::vector<Block> blocks;
    for (RenderedBlock &block : rendered)
        blocks.push_back(std::move(block.block));
    return blocks;
}
} // namespace

namespace {
QList<RenderedBlock> renderedBlocks(NodeIterator first, NodeIterator last, const ContainerMatches &matches, const QString &source,
                                    bool relative, SourceLines &lines)
{
    QList<RenderedBlock> out;
    // Most nodes make one block: growing the list instead moves every block made so far again. Only
    // the outermost list is sized so: a slice's nodes are counted again by every container around it.
    if (first == matches.first())
        out.reserve(last - first);
    // Targets met since the last block was made; the next block takes them over.
    QList<AnchorTarget> pending;
    for (NodeIterator it = first; it != last;) {
        const MarkdownNode &node = *it;
        if (auto anchors = standaloneAnchors(node, source)) {
            pending += *anchors;
            ++it;
            continue;
        }
        // A details opening without a closing inside this slice falls through to the ordinary path
        // below, which renders the tag node itself.
        if (const auto &opening = matches.details(it)) {
            if (const auto close = matches.close(it, last)) {
                QList<RenderedBlock> inner = renderedBlocks(it + 1, *close, matches, source, relative, lines);
                const QList<AnchorTarget> innerAnchors = anchorsOf(inner);
                Block block = Details{opening->summary, blocksOf(std::move(inner)), opening->openByDefault};
                if (opening->indent)
                    block = Blocks::Indented{{std::move(block)}, *opening->indent};
                // The container carries its inner anchors after the pending ones, which keeps
                // document order, since the inner blocks lose theirs.
                out.append(RenderedBlock{std::move(block), pending + innerAnchors, node.range.location});
                pending.clear();
                // Steps over the closing tag, so it is not rendered as a node of its own.
                it = *close + 1;
                continue;
            }
        }
        if (const auto &padding = matches.divPadding(it)) {
            if (const auto close = matches.close(it, last)) {
                QList<RenderedBlock> inner = renderedBlocks(it + 1, *close, matches, source, relative, lines);
                const QList<AnchorTarget> innerAnchors = anchorsOf(inner);
                out.append(RenderedBlock{Blocks::Indented{blocksOf(std::move(inner)), *padding}, pending + innerAnchors,
                                         node.range.location});
                pending.clear();
                it = *close + 1;
                continue;
            }
        }
        Emitter emitter;
        emitter.lines = &lines;
        appendBlocks(node, emitter, 0, source, relative);
        QList<AnchorTarget> anchors = pending;
        inlineAnchors({node}, anchors);
        // One node can make several blocks. The anchors go to the first, so a jump lands at the
        // node's start; the locations run parallel to the blocks.
        for (std::size_t i = 0; i < emitter.blocks.size(); ++i) {
            out.append(RenderedBlock{std::move(emitter.blocks[i]), i == 0 ? anchors : QList<AnchorTarget>(),
                                     emitter.locations[qsizetype(i)]});
        }
        // A node that made no block leaves its anchors, added to the earlier ones, waiting for the
        // next.
        if (!emitter.blocks.empty())
            pending.clear();
        else
            pending = anchors;
        ++it;
    }
    // Anchors at the very end have no block after them, so an empty paragraph is added to hold
    // them.
    if (!pending.isEmpty())
        out.append(RenderedBlock{Blocks::Paragraph{}, pending, source.size()});
    return out;
}
} // namespace

QList<RenderedBlock> renderedBlocks(NodeIterator first, NodeIterator last, const QString &source, bool relative, SourceLines &lines)
{
    // The table is built here once and shared by the whole recursion, whose inner slices index it
    // from the start of this outermost list.
    return renderedBlocks(first, last, ContainerMatches(first, last), source, relative, lines);
}

} // namespace MarkdownRenderer
