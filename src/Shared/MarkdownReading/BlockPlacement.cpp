/*
 * Turns Markdown text into a flat list of blocks, each with an id, its anchors and the source
 * offset it came from. `placedBlocks` answers from a small shared cache; on a miss `place` parses
 * the text and passes the top-level nodes to `renderedBlocks`. `append` maps one node to blocks
 * and recurses through lists, quotes and containers, writing everything to an `Emitter` that
 * carries the current source offset along. The cache may only be touched with its lock held, while
 * parsing runs outside that lock.
 */
#include "MarkdownRenderer.h"

#include "BlockEmitter.h"
#include "ReadingInline.h"

#include "Shared/MarkdownRichContent/MarkdownRichContent.h"
#include "TovelCore/Html/CalloutPalette.h"
#include "TovelCore/Html/MarkdownHTMLRenderer.h"
#include "TovelCore/Markdown/TovelMarkdown.h"

#include <QHash>
#include <QMutex>
#include <atomic>

namespace MarkdownRenderer {

bool operator==(const Details &a, const Details &b)
{
    return a.summary == b.summary && a.children == b.children && a.openByDefault == b.openByDefault;
}
namespace Blocks {
bool operator==(const Quote &a, const Quote &b) { return a.blocks == b.blocks; }
bool operator==(const Indented &a, const Indented &b) { return a.blocks == b.blocks && a.points == b.points; }
} // namespace Blocks
// A quote holds blocks itself, so this comparison descends through all nested content.
bool operator==(const Block &a, const Block &b) { return a.value == b.value; }
// Position counts as well as content: a paragraph inserted above shifts the ids and offsets below
// it, so unchanged blocks further down then compare unequal.
bool operator==(const PlacedBlock &a, const PlacedBlock &b)
{
    return a.id == b.id && a.block == b.block && a.anchors == b.anchors && a.location == b.location;
}

int SourceLines::lineOf(qsizetype offset)
{
    // Keeps the slice below inside the text: a negative offset counts as the start, one past the
    // end as the end.
    offset = std::clamp<qsizetype>(offset, 0, m_source.size());
    // The running count only goes forward, so an earlier offset starts again from the top. The
    // answer stays right but costs a recount.
    if (offset < m_offset) {
        m_offset = 0;
        m_line = 0;
    }
    m_line += int(QStringView(m_source).mid(m_offset, offset - m_offset).count(u'\n'));
    m_offset = offset;
    return m_line;
}

namespace {
using Type = MarkdownNode::Type;

// Drops one line feed at most, so "a\n\n" becomes "a\n" and blank lines at the end of a code block
// survive.
QString withoutFinalLineFeed(const QString &text)
{
    return text.endsWith(u'\n') ? text.chopped(1) : text;
}

// Counts from the start of the text on every call, which makes the cost grow with the offset.
int lineOf(qsizetype offset, const QString &source)
{
    if (offset <= 0 || source.isEmpty())
        return 0;
    return int(QStringView(source).left(std::min(offset, source.size())).count(u'\n'));
}

// Uses the emitter's running counter when it has one. Both ways give the same zero-based line;
// only the cost differs.
int lineOf(qsizetype offset, const QString &source, const Emitter &emitter)
{
    return emitter.lines ? emitter.lines->lineOf(offset) : lineOf(offset, source);
}

// Reads a zero-based page from an embed's heading: "page=3" gives 2, in any letter case. "page=",
// "page=0" and "page=2a" give none.
std::optional<int> pdfPage(const QString &heading)
{
    const QString part = trimmedBlanks(heading).toLower();
    if (!part.startsWith(u"page="))
        return std::nullopt;
    const QString rest = part.mid(5);
    // `isDigit` alone would also accept digits of other scripts, and `toInt` would accept a sign,
    // so "page=+3" has to be turned away here.
    if (rest.isEmpty() || !std::all_of(rest.begin(), rest.end(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return std::nullopt;
    bool ok = false;
    const int page = rest.toInt(&ok);
    // `ok` is false when the digits don't fit an int, so an enormous page number gives none.
    return ok && page >= 1 ? std::optional(page - 1) : std::nullopt;
}

// Finds the block for a paragraph that holds nothing but one image or one embed. In every other
// case it returns none and the caller keeps the paragraph as text.
std::optional<Block> imageBlock(const MarkdownNode &paragraph)
{
    QList<const MarkdownNode *> kept;
    for (const MarkdownNode &child : paragraph.children) {
        // Blank text and soft breaks around an image don't count as content, so they can't stop it
        // from becoming a block.
        if (child.is(Type::softBreak) || (child.is(Type::text) && trimmedBlanks(child.literal).isEmpty()))
            continue;
        kept.append(&child);
    }
    // Two images side by side, or an image with words next to it, stay an ordinary paragraph, as
    // does an empty one.
    if (kept.size() != 1)
        return std::nullopt;
    const MarkdownNode &node = *kept.first();
    if (const auto *image = node.kind.as<MarkdownNode::Image>()) {
        const auto [alt, size] = splitSize(node.plainText());
        return Blocks::Image{image->url, alt, size.width, size.height};
    }
    const auto *embed = node.kind.as<MarkdownNode::Wikilink>();
    if (!embed || !embed->isEmbed)
        return std::nullopt;
    // Tested before the heading, because a PDF's heading names a page; the next test would make
    // any target with a heading a transclusion.
    if (embed->target.toLower().endsWith(u".pdf"))
        return Blocks::Pdf{embed->target, pdfPage(embed->heading)};
    if (!embed->heading.isEmpty() || !MarkdownHTMLRenderer::looksLikeImage(embed->target))
        return Blocks::Transclusion{embed->target, embed->heading};
    // Puts the embed back into its "target|display" form for `splitEmbed`: target "a.png" with
    // display "200" becomes "a.png|200". A display equal to the target adds nothing and is left
    // out.
    const QString text =
        embed->display.isEmpty() || embed->display == embed->target ? embed->target : embed->target + u'|' + embed->display;
    const auto [path, alt, size] = splitEmbed(text);
    return Blocks::Image{path, alt, size.width, size.height};
}

// Converts the parsed table to the one the block holds, with cells kept as Markdown. The result is
// none when there is no table or no header row, and `append` then emits nothing for the node.
std::optional<MarkdownTable> tableOf(const MarkdownNode &node, const QString &source)
{
    const std::optional<MarkdownRichContent::Table> table = MarkdownRichContent::table(node, source);
    if (!table)
        return std::nullopt;
    std::optional<QStringList> header;
    QList<QStringList> rows;
    for (const MarkdownRichContent::Table::Row &row : table->rows) {
        QStringList cells;
        for (const MarkdownRichContent::Table::Cell &cell : row.cells)
            cells.append(cell.markdown);
        if (!row.isHeader)
            rows.append(cells);
        else if (!header)
            header = cells;
    }
    if (!header)
        return std::nullopt;
    QList<MarkdownTable::Alignment> alignments;
    for (const auto alignment : table->alignments) {
        switch (alignment) {
        case MarkdownRichContent::Table::Alignment::none: alignments.append(MarkdownTable::Alignment::none); break;
        case MarkdownRichContent::Table::Alignment::left: alignments.append(MarkdownTable::Alignment::left); break;
        case MarkdownRichContent::Table::Alignment::center: alignments.append(MarkdownTable::Alignment::centre); break;
        case MarkdownRichContent::Table::Alignment::right: alignments.append(MarkdownTable::Alignment::right); break;
        }
    }
    // A table without alignments gets one `none` for each header cell.
    if (alignments.isEmpty())
        alignments = QList<MarkdownTable::Alignment>(header->size(), MarkdownTable::Alignment::none);
    return MarkdownTable(*header, alignments, rows);
}

void append(const MarkdownNode &node, Emitter &emitter, int indent, const QString &source, bool relative);

// Where an item stands in its list. `position` starts at 0, so in a list starting at 3 the third
// item is numbered 3 + 2 = 5.
struct ListContext {
    bool ordered = false;
    int start = 1;
    int position = 0;
};

// Emits the item itself first and then its other children one indent deeper. Only the first
// paragraph becomes the item's text; later paragraphs, nested lists and code are set aside. An
// item without a paragraph still gets a block, with empty text.
void appendItem(const MarkdownNode &item, Emitter &emitter, int indent, const QString &source, bool relative,
                std::optional<ListContext> list)
{
    AttributedString text;
    bool haveText = false;
    QList<const MarkdownNode *> setAside;
    for (const MarkdownNode &child : item.children) {
        if (!haveText && child.is(Type::paragraph)) {
            text = inlineText(child.children, relative);
            haveText = true;
        } else {
            setAside.append(&child);
        }
    }
    // Must come before the `add` below, which records the emitter's current offset.
    emitter.at(item);
    // The task test comes first, so a task in an ordered list shows its checkbox and no number.
    // The caller still advances the position, and the next plain item skips that number.
    if (const auto *task = item.kind.as<MarkdownNode::TaskItem>())
        emitter.add(Blocks::Task{text, task->checked, lineOf(item.range.location, source, emitter), indent});
    else if (list && list->ordered)
        emitter.add(Blocks::OrderedItem{text, list->start + list->position, indent});
    else
        emitter.add(Blocks::ListItem{text, indent});
    for (const MarkdownNode *child : setAside)
        append(*child, emitter, indent + 1, source, relative);
}

// Emits the blocks of one node at the given indent. Nodes that only group others emit nothing
// themselves and pass their children through.
void append(const MarkdownNode &node, Emitter &emitter, int indent, const QString &source, bool relative)
{
    // A node with a negative location leaves the previous offset in force, so its blocks are
    // placed at the last known one.
    emitter.at(node);
    switch (node.type()) {
    case Type::list: {
        const auto *list = node.kind.as<MarkdownNode::List>();
        ListContext context{list && list->ordered, list ? list->start : 1, 0};
        for (const MarkdownNode &item : node.children) {
            appendItem(item, emitter, indent, source, relative, context);
            ++context.position;
        }
        break;
    }
    // An item reached directly, not through its list, has no number to show, so it comes out as a
    // bullet or a task.
    case Type::item:
    case Type::taskItem:
        appendItem(node, emitter, indent, source, relative, std::nullopt);
        break;
    case Type::heading:
        emitter.add(Blocks::Heading{node.kind.as<MarkdownNode::Heading>()->level, inlineText(node.children, relative)});
        break;
    case Type::paragraph:
        if (auto image = imageBlock(node))
            emitter.add(std::move(*image));
        else
            emitter.add(Blocks::Paragraph{inlineText(node.children, relative)});
        break;
    case Type::codeBlock:
        emitter.add(Blocks::CodeBlock{withoutFinalLineFeed(node.literal), node.kind.as<MarkdownNode::CodeBlock>()->info});
        break;
    case Type::query:
        emitter.add(Blocks::Query{NoteQuery::parse(withoutFinalLineFeed(node.kind.as<MarkdownNode::Query>()->source))});
        break;
    case Type::callout: {
        const auto *callout = node.kind.as<MarkdownNode::Callout>();
        // A callout word without a known kind is shown as a note. The body becomes one attributed
        // text instead of nested blocks.
        emitter.add(Callout{CalloutKind::named(callout->kind).value_or(CalloutKind::note), callout->title,
                            blockText(node.children, relative), callout->folded});
        break;
    }
    // The quote's blocks are gathered in an emitter of their own, with the indent starting again
    // at 0. Their separate offsets are dropped, and the quote's own offset stands for them all.
    // The line counter is shared, so tasks inside still get lines of the whole note.
    case Type::blockQuote: {
        Emitter inner;
        inner.lines = emitter.lines;
        for (const MarkdownNode &child : node.children)
            append(child, inner, 0, source, relative);
        emitter.add(Blocks::Quote{std::move(inner.blocks)});
        break;
    }
    case Type::table:
        if (auto table = tableOf(node, source))
            emitter.add(Blocks::Table{std::move(*table)});
        break;
    // The HTML is shown as its source text, not interpreted.
    case Type::htmlBlock:
        emitter.add(Blocks::Paragraph{AttributedString(withoutFinalLineFeed(node.literal))});
        break;
    case Type::thematicBreak:
        emitter.add(Blocks::Divider{});
        break;
    case Type::definitionTerm:
        emitter.add(Blocks::DefinitionTerm{inlineText(node.children, relative)});
        break;
    case Type::definitionDescription:
        emitter.add(Blocks::DefinitionDescription{inlineText(node.children, relative)});
        break;
    case Type::document:
    case Type::customBlock:
    case Type::footnoteDefinition:
    case Type::definitionList:
        for (const MarkdownNode &child : node.children)
            append(child, emitter, indent, source, relative);
        break;
    default:
        emitter.add(Blocks::Paragraph{inlineText({node}, relative)});
        break;
    }
}

// Ids are positions in the result, counted from 0: unique within one text, but not stable when
// blocks are added above. One `SourceLines` serves the whole pass and refers to `text`, which must
// outlive it.
QList<PlacedBlock> place(const QString &text, bool relative)
{
    const MarkdownNode document = TovelMarkdown::parse(text);
    QList<PlacedBlock> placed;
    int id = 0;
    SourceLines lines(text);
    QList<RenderedBlock> blocks = renderedBlocks(document.children.cbegin(), document.children.cend(), text, relative, lines);
    placed.reserve(blocks.size());
    for (RenderedBlock &rendered : blocks)
        placed.append(PlacedBlock{id++, std::move(rendered.block), std::move(rendered.anchors), rendered.location});
    return placed;
}

// One cached result. The link setting is part of the key because it is passed into the rendering.
// The hash dismisses most other texts cheaply, and the full comparison comes last to rule out a
// collision.
struct CacheEntry {
    size_t hash;
    QString text;
    bool relative;
    QList<PlacedBlock> placed;

    bool matches(size_t h, const QString &t, bool r) const { return hash == h && relative == r && text == t; }
};

QMutex &placedCacheLock()
{
    static QMutex lock;
    return lock;
}
// Ordered by use, with the most recent entry at the end. Hold `placedCacheLock` for as long as the
// reference is in use.
QList<CacheEntry> &placedCache()
{
    static QList<CacheEntry> cache;
    return cache;
}
// Atomic because it is raised and read without the cache lock.
std::atomic<quint64> placements{0};
} // namespace

void appendBlocks(const MarkdownNode &node, Emitter &emitter, int indent, const QString &source, bool allowsRelativeLinks)
{
    append(node, emitter, indent, source, allowsRelativeLinks);
}

QList<PlacedBlock> placedBlocks(const QString &text, bool allowsRelativeLinks)
{
    const size_t hash = qHash(text);
    {
        // The lock covers only the lookup, so a long parse doesn't hold up other threads. Two
        // threads may therefore miss on the same text and both parse it.
        QMutexLocker locker(&placedCacheLock());
        auto &cache = placedCache();
        for (qsizetype i = cache.size() - 1; i >= 0; --i) {
            if (cache[i].matches(hash, text, allowsRelativeLinks)) {
                // Taking the entry out and appending it marks it as the most recently used. The
                // loop ends here, so its index is not used on the changed list.
                CacheEntry entry = cache.takeAt(i);
                QList<PlacedBlock> placed = entry.placed;
                cache.append(std::move(entry));
                return placed;
            }
        }
    }
    QList<PlacedBlock> placed = place(text, allowsRelativeLinks);
    ++placements;
    QMutexLocker locker(&placedCacheLock());
    auto &cache = placedCache();
    // Another thread may have stored the same text during the parse; without this, duplicates
    // would fill the cache.
    cache.removeIf([&](const CacheEntry &entry) { return entry.matches(hash, text, allowsRelativeLinks); });
    cache.append(CacheEntry{hash, text, allowsRelativeLinks, placed});
    // Keeps the two most recently used entries: after A, B, A, C the cache holds A and C.
    while (cache.size() > 2)
        cache.removeFirst();
    return placed;
}

// Copies the blocks without their ids, anchors and offsets, going through the same cache.
std::vector<Block> blocks(const QString &text, bool allowsRelativeLinks)
{
    std::vector<Block> result;
    for (const PlacedBlock &placed : placedBlocks(text, allowsRelativeLinks))
        result.push_back(placed.block);
    return result;
}

// Drops the entries but leaves the placement count as it is.
void emptyPlacedCache()
{
    QMutexLocker locker(&placedCacheLock());
    placedCache().clear();
}

// Counts the parses and not the calls: an answer from the cache doesn't raise it.
quint64 placementCount() { return placements.load(); }

} // namespace MarkdownRenderer
