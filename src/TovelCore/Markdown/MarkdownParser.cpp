#include "TovelCore/Markdown/MarkdownParser.h"

#include "TovelCore/Markdown/CmarkArena.h"
#include "TovelCore/Markdown/MarkdownSourceRanges.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>
// The walk over the document reads each node's fields from the library's own node header, shipped
// with it: a call per field, and a copy of every literal made only to end it with a NUL, cost more
// than the rest of the walk.
#include <cmark-gfm/node.h>

#include <QByteArray>
#include <QVarLengthArray>
#include <QtEndian>
#include <bit>
#include <cstring>
#include <dlfcn.h>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// What converting cmark-gfm's (line, byte column) positions into UTF-16 ranges needs about one
// text. The UTF-8 bytes are made here rather than by QString::toUtf8() so that the byte-to-unit
// mapping matches the bytes cmark-gfm reads exactly: a lone surrogate and a NUL are both fed as
// U+FFFD (three bytes for one unit), which is also what cmark-gfm would turn a NUL into.
//
// A byte offset maps to the first UTF-16 unit of the character it falls in. Rather than a table
// entry per byte, the map keeps the unit offset at every `blockBytes`-th byte and counts the
// characters from there: a lead byte of four bytes stands for two units (a surrogate pair), any
// other lead byte for one, a continuation byte for none.
struct SourceMap {
    static constexpr qsizetype blockBytes = 16;

    const QString &text;
    QByteArray utf8;
    std::vector<qsizetype> lineStarts;
    qsizetype byteCount = 0;
    qsizetype utf16Count = 0;
    bool ascii = true;
    std::vector<qsizetype> blockUnits; // the unit offset at byte k * blockBytes; empty for ASCII text

    explicit SourceMap(const QString &text) : text(text)
    {
        utf16Count = text.size();
        const char16_t *units = reinterpret_cast<const char16_t *>(text.constData());
        const qsizetype firstWide = asciiRunEnd(units, 0, utf16Count);
        ascii = firstWide == utf16Count;
        if (ascii) {
            utf8 = text.toLatin1();
        } else if (encodesAsQtDoes(units, firstWide, utf16Count)) {
            // Qt's own encoder is faster than ours, and for such text the units of the blocks
            // follow from the bytes alone.
            utf8 = text.toUtf8();
            countBlockUnits();
        } else {
            encode(units, firstWide);
        }
        byteCount = utf8.size();
        findLineStarts();
    }

    // The first NUL or surrogate at or after `from`, or `count`.
    static qsizetype nextNulOrSurrogate(const char16_t *units, qsizetype from, qsizetype count)
    {
        qsizetype i = from;
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        const __m128i topFive = _mm_set1_epi16(short(0xF800));
        const __m128i surrogate = _mm_set1_epi16(short(0xD800));
        for (; i + 8 <= count; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
            const __m128i hit =
                _mm_or_si128(_mm_cmpeq_epi16(_mm_and_si128(v, topFive), surrogate), _mm_cmpeq_epi16(v, zero));
            if (const int mask = _mm_movemask_epi8(hit))
                return i + std::countr_zero(unsigned(mask)) / 2;
        }
#endif
        for (; i < count; ++i)
            if (units[i] == 0 || (units[i] & 0xF800) == 0xD800)
                return i;
        return count;
    }

    // Whether QString::toUtf8() writes the bytes cmark-gfm must read: it does for any text but one
    // with a NUL or a lone surrogate, which the parse feeds as U+FFFD and Qt does not.
    static bool encodesAsQtDoes(const char16_t *units, qsizetype from, qsizetype count)
    {
        for (qsizetype i = nextNulOrSurrogate(units, from, count); i < count; i = nextNulOrSurrogate(units, i, count)) {
            if (!QChar::isHighSurrogate(units[i]) || i + 1 >= count || !QChar::isLowSurrogate(units[i + 1]))
                return false;
            i += 2;
        }
        return true;
    }

    // The unit offset at every block's first byte, from the bytes: the units of the characters
    // whose lead bytes come before it. A block that starts inside a character so gets the offset
    // after it, as encode() gives it.
    void countBlockUnits()
    {
        const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.constData());
        const qsizetype count = utf8.size();
        blockUnits.resize(std::size_t(count / blockBytes + 1));
        std::size_t block = 0;
        qsizetype unit = 0;
        static_assert(blockBytes == 16, "a block is read as two words");
        for (qsizetype b = blockBytes; b < count; b += blockBytes) {
            unit += unitsIn(qFromLittleEndian<quint64>(bytes + b - 16), 8)
                + unitsIn(qFromLittleEndian<quint64>(bytes + b - 8), 8);
            blockUnits[++block] = unit;
        }
        blockUnits.resize(block + 1);
    }

    // Where the run of ASCII units (NUL excepted) that starts at `from` ends. Four units are
    // tested at a time: none has a bit at or above 0x80, and none is zero.
    static qsizetype asciiRunEnd(const char16_t *units, qsizetype from, qsizetype count)
    {
        qsizetype i = from;
        for (; i + 4 <= count; i += 4) {
            quint64 word;
            std::memcpy(&word, units + i, sizeof word);
            const bool wide = (word & 0xFF80FF80FF80FF80ull) != 0;
            const bool hasZero = ((word - 0x0001000100010001ull) & ~word & 0x8000800080008000ull) != 0;
            if (wide || hasZero)
                break;
        }
        while (i < count && units[i] < 0x80 && units[i] != 0)
            ++i;
        return i;
    }

    // Copies the run of ASCII units (NUL excepted) that starts at `from` to `out`, one byte each,
    // and returns where the run ends. `out` has room for three bytes a unit.
    static qsizetype copyAsciiRun(const char16_t *units, qsizetype from, qsizetype count, char *out)
    {
        qsizetype i = from;
#if defined(__SSE2__)
        // Eight units tested and narrowed at a time: the runs between accented letters are short,
        // and a unit at a time would cost a branch a byte.
        const __m128i zero = _mm_setzero_si128();
        const __m128i wideBits = _mm_set1_epi16(short(0xFF80));
        for (; i + 8 <= count; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
            const __m128i narrow = _mm_cmpeq_epi16(_mm_and_si128(v, wideBits), zero);
            const __m128i nul = _mm_cmpeq_epi16(v, zero);
            if (_mm_movemask_epi8(_mm_andnot_si128(nul, narrow)) != 0xFFFF)
                break;
            _mm_storel_epi64(reinterpret_cast<__m128i *>(out + (i - from)), _mm_packus_epi16(v, v));
        }
#endif
        for (; i < count && units[i] < 0x80 && units[i] != 0; ++i)
            out[i - from] = char(units[i]);
        return i;
    }

    // UTF-8 from the first non-ASCII unit on (the ASCII before it copied as it is), recording the
    // unit offset at every block's first byte as the bytes are written. A block that starts inside
    // a character gets the offset after it: its lead byte, before the block, counted already.
    void encode(const char16_t *units, qsizetype firstWide)
    {
        utf8.resize(utf16Count * 3);
        char *out = utf8.data();
        for (qsizetype i = 0; i < firstWide; ++i)
            out[i] = char(units[i]);
        qsizetype n = firstWide;
        blockUnits.reserve(std::size_t(utf16Count * 3 / blockBytes) + 2);
        for (qsizetype b = 0; b < firstWide; b += blockBytes)
            blockUnits.push_back(b);
        qsizetype nextBlock = qsizetype(blockUnits.size()) * blockBytes;
        for (qsizetype i = firstWide; i < utf16Count; ++i) {
            const qsizetype unitBefore = i;
            char32_t c = units[i];
            if (c < 0x80 && c != 0) {
                // A run of ASCII, one byte per unit: a block that starts inside it starts at its
                // own unit.
                const qsizetype runEnd = copyAsciiRun(units, i, utf16Count, out + n);
                const qsizetype runBytes = runEnd - i;
                for (; nextBlock < n + runBytes; nextBlock += blockBytes)
                    blockUnits.push_back(i + (nextBlock - n));
                n += runBytes;
                i = runEnd - 1;
                continue;
            }
            if (QChar::isHighSurrogate(c) && i + 1 < utf16Count && QChar::isLowSurrogate(units[i + 1])) {
                c = QChar::surrogateToUcs4(char16_t(c), units[i + 1]);
                ++i;
            } else if (QChar::isSurrogate(c) || c == 0) {
                c = 0xFFFD;
            }
            const qsizetype start = n;
            if (c < 0x80) {
                out[n++] = char(c);
            } else if (c < 0x800) {
                out[n++] = char(0xC0 | (c >> 6));
                out[n++] = char(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                out[n++] = char(0xE0 | (c >> 12));
                out[n++] = char(0x80 | ((c >> 6) & 0x3F));
                out[n++] = char(0x80 | (c & 0x3F));
            } else {
                out[n++] = char(0xF0 | (c >> 18));
                out[n++] = char(0x80 | ((c >> 12) & 0x3F));
                out[n++] = char(0x80 | ((c >> 6) & 0x3F));
                out[n++] = char(0x80 | (c & 0x3F));
            }
            while (nextBlock < n) {
                blockUnits.push_back(nextBlock == start ? unitBefore : i + 1);
                nextBlock += blockBytes;
            }
        }
        utf8.truncate(n);
    }

    void findLineStarts()
    {
        lineStarts.push_back(0);
        const char *bytes = utf8.constData();
        const char *end = bytes + byteCount;
        if (!std::memchr(bytes, '\r', std::size_t(byteCount))) {
            for (const char *p = bytes; (p = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p))));)
                lineStarts.push_back(++p - bytes);
            return;
        }
        for (qsizetype i = 0; i < byteCount; ++i) {
            if (bytes[i] == '\n') {
                lineStarts.push_back(i + 1);
            } else if (bytes[i] == '\r') {
                if (i + 1 < byteCount && bytes[i + 1] == '\n')
                    ++i;
                lineStarts.push_back(i + 1);
            }
        }
    }

    // The UTF-16 units the character led by this byte takes; 0 for a continuation byte.
    static qsizetype unitsOf(unsigned char byte)
    {
        if ((byte & 0xC0) == 0x80)
            return 0;
        return byte >= 0xF0 ? 2 : 1;
    }

    // unitsOf() summed over the first `count` bytes of `word` (the bytes after them zero): every
    // byte that is no continuation byte (10xxxxxx) starts a character, and a lead byte of four
    // (11110xxx) starts a surrogate pair. Shifting a byte's lower bits into its top bit tests all
    // eight bytes at once.
    static qsizetype unitsIn(quint64 word, qsizetype count)
    {
        constexpr quint64 topBits = 0x8080808080808080ull;
        const quint64 continuation = word & ~(word << 1) & topBits;
        const quint64 fourByteLead = word & (word << 1) & (word << 2) & (word << 3) & topBits;
        return count - qsizetype(topBitCount(continuation)) + qsizetype(topBitCount(fourByteLead));
    }

    // How many bytes of `word` have their top bit set, when no other bit is: the multiplication
    // adds every byte's bit up into the highest byte (at most 8, so nothing carries over).
    static quint64 topBitCount(quint64 topBitsOnly) { return ((topBitsOnly >> 7) * 0x0101010101010101ull) >> 56; }

    // The first UTF-16 unit of the character that holds byte `b` (0 <= b <= byteCount).
    qsizetype unitAt(qsizetype b) const
    {
        if (b >= byteCount)
            return utf16Count;
        const auto *bytes = reinterpret_cast<const unsigned char *>(utf8.constData());
        while (b > 0 && (bytes[b] & 0xC0) == 0x80)
            --b;
        const qsizetype block = b / blockBytes;
        qsizetype unit = blockUnits[std::size_t(block)];
        qsizetype k = block * blockBytes;
        // Little-endian words: the first byte lowest, so that a mask keeps the first bytes.
        for (; k + 8 <= b; k += 8)
            unit += unitsIn(qFromLittleEndian<quint64>(bytes + k), 8);
        const qsizetype rest = b - k;
        if (rest > 0 && k + 8 <= byteCount) {
            const quint64 word = qFromLittleEndian<quint64>(bytes + k);
            unit += unitsIn(word & ((quint64(1) << (8 * rest)) - 1), rest);
        } else {
            for (; k < b; ++k)
                unit += unitsOf(bytes[k]);
        }
        return unit;
    }

    qsizetype byteOffset(int line, int column, bool isEnd) const
    {
        if (line <= 0)
            return 0;
        if (std::size_t(line) > lineStarts.size())
            return byteCount;
        const qsizetype columnBytes = isEnd ? std::max(column, 0) : std::max(column, 1) - 1;
        return std::clamp<qsizetype>(lineStarts[line - 1] + columnBytes, 0, byteCount);
    }

    TextRange range(cmark_node *node) const
    {
        qsizetype start = byteOffset(node->start_line, node->start_column, false);
        qsizetype end = byteOffset(node->end_line, node->end_column, true);
        if (end < start)
            std::swap(start, end);
        if (ascii)
            return TextRange::fromBounds(std::min(start, utf16Count), std::min(end, utf16Count));
        return TextRange::fromBounds(unitAt(start), unitAt(end));
    }
};

// A literal as cmark_node_get_literal() would give it: never null, empty when there is none.
QString fromChunk(const cmark_chunk &chunk)
{
    return chunk.len > 0 ? QString::fromUtf8(reinterpret_cast<const char *>(chunk.data), chunk.len)
                         : QString::fromUtf8("", 0);
}

QList<MarkdownNode::TableAlignment> tableAlignments(cmark_node *node, int columns)
{
    QList<MarkdownNode::TableAlignment> alignments;
    const uint8_t *bytes = cmark_gfm_extensions_get_table_alignments(node);
    if (columns <= 0 || !bytes)
        return alignments;
    alignments.reserve(columns);
    for (int i = 0; i < columns; ++i) {
        switch (bytes[i]) {
        case 'l': alignments.append(MarkdownNode::TableAlignment::left); break;
        case 'c': alignments.append(MarkdownNode::TableAlignment::center); break;
        case 'r': alignments.append(MarkdownNode::TableAlignment::right); break;
        default: alignments.append(MarkdownNode::TableAlignment::none); break;
        }
    }
    return alignments;
}

// The extensions' node types are numbered at registration; their names are what stays fixed.
enum class ExtensionKind : unsigned char { table, tableRow, tableCell, strikethrough, other };

ExtensionKind extensionKindNamed(const char *typeName)
{
    if (!typeName)
        return ExtensionKind::other;
    if (std::strcmp(typeName, "table") == 0)
        return ExtensionKind::table;
    if (std::strcmp(typeName, "table_row") == 0 || std::strcmp(typeName, "table_header") == 0)
        return ExtensionKind::tableRow;
    if (std::strcmp(typeName, "table_cell") == 0)
        return ExtensionKind::tableCell;
    if (std::strcmp(typeName, "strikethrough") == 0)
        return ExtensionKind::strikethrough;
    return ExtensionKind::other;
}

// A parse meets few extension types, each in many nodes (a wide table's cells): each type's name
// is looked at once.
struct ExtensionKinds {
    QVarLengthArray<std::pair<quint16, ExtensionKind>, 8> known;

    ExtensionKind of(cmark_node *node)
    {
        for (const auto &[type, kind] : known)
            if (type == node->type)
                return kind;
        const ExtensionKind kind = extensionKindNamed(cmark_node_get_type_string(node));
        known.append({node->type, kind});
        return kind;
    }
};

MarkdownNode::Kind kindOf(cmark_node *node, cmark_node_type type, ExtensionKinds &extensionKinds)
{
    using N = MarkdownNode;
    switch (type) {
    case CMARK_NODE_DOCUMENT: return N::Type::document;
    case CMARK_NODE_BLOCK_QUOTE: return N::Type::blockQuote;
    case CMARK_NODE_LIST:
        return N::List{cmark_node_get_list_type(node) == CMARK_ORDERED_LIST, cmark_node_get_list_start(node),
                       cmark_node_get_list_tight(node) != 0};
    case CMARK_NODE_ITEM:
        if (node->extension)
            return N::TaskItem{cmark_gfm_extensions_get_tasklist_item_checked(node)};
        return N::Type::item;
    case CMARK_NODE_CODE_BLOCK: return N::CodeBlock{fromChunk(node->as.code.info)};
    case CMARK_NODE_HTML_BLOCK: return N::Type::htmlBlock;
    case CMARK_NODE_CUSTOM_BLOCK: return N::Type::customBlock;
    case CMARK_NODE_PARAGRAPH: return N::Type::paragraph;
    case CMARK_NODE_HEADING: return N::Heading{cmark_node_get_heading_level(node)};
    case CMARK_NODE_THEMATIC_BREAK: return N::Type::thematicBreak;
    case CMARK_NODE_FOOTNOTE_DEFINITION: return N::Type::footnoteDefinition;
    case CMARK_NODE_TEXT: return N::Type::text;
    case CMARK_NODE_SOFTBREAK: return N::Type::softBreak;
    case CMARK_NODE_LINEBREAK: return N::Type::lineBreak;
    case CMARK_NODE_CODE: return N::Type::code;
    case CMARK_NODE_HTML_INLINE: return N::Type::htmlInline;
    case CMARK_NODE_CUSTOM_INLINE: return N::Type::customInline;
    case CMARK_NODE_EMPH: return N::Type::emphasis;
    case CMARK_NODE_STRONG: return N::Type::strong;
    case CMARK_NODE_LINK: return N::Link{fromChunk(node->as.link.url), fromChunk(node->as.link.title)};
    case CMARK_NODE_IMAGE: return N::Image{fromChunk(node->as.link.url), fromChunk(node->as.link.title)};
    case CMARK_NODE_FOOTNOTE_REFERENCE: return N::Type::footnoteReference;
    default: break;
    }
    switch (extensionKinds.of(node)) {
    case ExtensionKind::table: {
        const int columns = cmark_gfm_extensions_get_table_columns(node);
        return N::Table{columns, tableAlignments(node, columns)};
    }
    case ExtensionKind::tableRow: return N::TableRow{cmark_gfm_extensions_get_table_row_is_header(node) != 0};
    case ExtensionKind::tableCell: return N::Type::tableCell;
    case ExtensionKind::strikethrough: return N::Type::strikethrough;
    case ExtensionKind::other: break;
    }
    const char *typeName = cmark_node_get_type_string(node);
    if (!typeName)
        return N::Unknown{};
    return N::Unknown{QString::fromUtf8(typeName)};
}

// The node's literal, where its type has one, as cmark_node_get_literal() reads it (which gives a
// footnote definition none: its label is no literal).
QString literalOf(cmark_node *node, cmark_node_type type)
{
    switch (type) {
    case CMARK_NODE_CODE_BLOCK: return fromChunk(node->as.code.literal);
    case CMARK_NODE_HTML_BLOCK:
    case CMARK_NODE_TEXT:
    case CMARK_NODE_CODE:
    case CMARK_NODE_HTML_INLINE:
    case CMARK_NODE_FOOTNOTE_REFERENCE: return fromChunk(node->as.literal);
    default: return QString();
    }
}

cmark_node_type typeOf(const cmark_node *node)
{
    return cmark_node_type(node->type);
}

// What the repairs after a node's children are made need to know of each child.
enum ChildTrait : unsigned char {
    // cmark-gfm gives line breaks no position at all (line 0), which would put them at the start
    // of the text.
    unplacedBreak = 1,
    block = 2,
    // The paragraph left before a table that took its last line as the header: the library gives
    // it no position either, and the source ranges' repair places it later.
    unplacedBlock = 4,
};

unsigned char childTraits(cmark_node *child, cmark_node_type type)
{
    unsigned char traits = (type & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK ? block : 0;
    if ((type == CMARK_NODE_SOFTBREAK || type == CMARK_NODE_LINEBREAK) && child->start_line <= 0)
        traits |= unplacedBreak;
    else if ((traits & block) && child->start_line <= 0)
        traits |= unplacedBlock;
    return traits;
}

// What the repairs after the build may skip: set as the tree is built when a repair has work.
struct BuildFacts {
    bool emphasisInEmphasis = false; // an emphasis or strong node right inside another
    ExtensionKinds extensionKinds;
};

bool isEmphasis(cmark_node_type type)
{
    return type == CMARK_NODE_EMPH || type == CMARK_NODE_STRONG;
}

bool isEmphasis(const MarkdownNode &node)
{
    return node.is(MarkdownNode::Type::emphasis) || node.is(MarkdownNode::Type::strong);
}

void buildChildren(MarkdownNode &result, cmark_node *node, const SourceMap &map, BuildFacts &facts, int depth);

// A node made whole in the list it belongs to, so that it is never moved after it is made.
MarkdownNode &appendNode(QList<MarkdownNode> &nodes, cmark_node *node, cmark_node_type type, const SourceMap &map,
                         BuildFacts &facts)
{
    return nodes.emplaceBack(kindOf(node, type, facts.extensionKinds), literalOf(node, type), map.range(node));
}

// At the nesting limit a node gets the leaves of its subtree (text, code, breaks...) as direct
// children, so the text survives for reading while every walk over the tree stays far from the
// stack's end.
void appendLeaves(MarkdownNode &result, cmark_node *node, const SourceMap &map, BuildFacts &facts, int depth)
{
    cmark_iter *iter = cmark_iter_new(node);
    cmark_event_type event;
    while ((event = cmark_iter_next(iter)) != CMARK_EVENT_DONE) {
        cmark_node *current = cmark_iter_get_node(iter);
        if (event == CMARK_EVENT_ENTER && current != node && !current->first_child) {
            const cmark_node_type type = typeOf(current);
            facts.emphasisInEmphasis = facts.emphasisInEmphasis || (isEmphasis(type) && isEmphasis(result));
            buildChildren(appendNode(result.children, current, type, map, facts), current, map, facts, depth + 1);
        }
    }
    cmark_iter_free(iter);
}

// Fills in the children of `result`, the node already made for `node`. What the repairs below
// need to know of each child is noted as it is made, so that cmark-gfm's children are walked once.
void buildChildren(MarkdownNode &result, cmark_node *node, const SourceMap &map, BuildFacts &facts, int depth)
{
    if (depth >= MarkdownParser::maximumDepth) {
        appendLeaves(result, node, map, facts, depth);
        return;
    }
    qsizetype count = 0;
    for (const cmark_node *child = node->first_child; child; child = child->next)
        ++count;
    if (count == 0) // reserving nothing would still allocate a header for a leaf
        return;
    result.children.reserve(count);
    QVarLengthArray<unsigned char, 32> traits(count);
    bool anyUnplacedBreak = false;
    const bool inEmphasis = isEmphasis(result);
    qsizetype index = 0;
    for (cmark_node *child = node->first_child; child; child = child->next, ++index) {
        const cmark_node_type type = typeOf(child);
        traits[index] = childTraits(child, type);
        anyUnplacedBreak = anyUnplacedBreak || (traits[index] & unplacedBreak);
        facts.emphasisInEmphasis = facts.emphasisInEmphasis || (inEmphasis && isEmphasis(type));
        buildChildren(appendNode(result.children, child, type, map, facts), child, map, facts, depth + 1);
    }

    // Each line break goes between its neighbours, on the break it stands for.
    for (index = 0; anyUnplacedBreak && index < count; ++index) {
        if (!(traits[index] & unplacedBreak))
            continue;
        const qsizetype start = index > 0 ? result.children[index - 1].range.end() : result.range.location;
        qsizetype end = index + 1 < count ? result.children[index + 1].range.location : result.range.end();
        end = std::max(start, end);
        result.children[index].range = TextRange::fromBounds(start, end).clamped(map.utf16Count);
    }

    // cmark-gfm can let a block run on over the blocks after it (a setext heading followed by
    // another block ends where that block ends); a block ends, at the latest, on the line before
    // its next sibling. Siblings out of text order (footnote definitions, moved to the end) are
    // left as they are, and so are blocks before an unplaced one, which stands at the text's start
    // until it is placed: cut there, a list or quote on the first line would lose its whole range.
    for (index = 0; index + 1 < count; ++index) {
        if (!(traits[index] & block) || (traits[index + 1] & unplacedBlock))
            continue;
        TextRange &range = result.children[index].range;
        const qsizetype next = result.children[index + 1].range.location;
        if (next < range.location || range.end() <= next)
            continue;
        qsizetype end = next;
        while (end > range.location && (map.text[end - 1] == QLatin1Char('\n') || map.text[end - 1] == QLatin1Char('\r')))
            --end;
        range = TextRange::fromBounds(range.location, end);
    }
}

MarkdownNode build(cmark_node *document, const SourceMap &map, BuildFacts &facts)
{
    MarkdownNode result(kindOf(document, typeOf(document), facts.extensionKinds), QString(), map.range(document));
    buildChildren(result, document, map, facts, 0);
    return result;
}

struct ParagraphRepair {
    const QString &text;
    TextRange paragraph;
    qsizetype cursor;

    void repair(MarkdownNode &node)
    {
        if (!node.is(MarkdownNode::Type::link)) {
            if (!node.children.isEmpty())
                for (MarkdownNode &child : node.children)
                    repair(child);
            return;
        }
        // A link mostly holds one text node, whose literal is shared rather than copied.
        QString linkText;
        if (node.children.size() == 1) {
            linkText = node.children.first().literal;
        } else {
            for (const MarkdownNode &child : node.children)
                linkText += child.literal;
        }
        const QStringView visible = node.range.end() <= text.size() ? QStringView(text).mid(node.range.location, node.range.length)
                                                                   : QStringView();
        if (!linkText.isEmpty() && linkText != visible && !visible.startsWith(QLatin1Char('['))
            && !visible.startsWith(QLatin1Char('<'))) {
            if (text.size() >= paragraph.end() && cursor >= paragraph.location && cursor <= paragraph.end()) {
                const qsizetype found = QStringView(text).mid(cursor, paragraph.end() - cursor).indexOf(linkText);
                if (found >= 0) {
                    const qsizetype location = cursor + found;
                    node = node.shifted(location - node.range.location);
                    node.range = TextRange(location, linkText.size());
                }
            }
        }
        if (node.children.size() == 1 && node.children.first().is(MarkdownNode::Type::text)
            && node.children.first().literal == linkText && node.range.end() <= text.size()
            && QStringView(text).mid(node.range.location, node.range.length) == linkText)
            node.children.first().range = node.range;
        if (node.range.end() <= paragraph.end())
            cursor = std::max(cursor, node.range.end());
    }
};

void repairTree(MarkdownNode &node, const QString &text)
{
    if (node.is(MarkdownNode::Type::paragraph)) {
        ParagraphRepair repair{text, node.range, node.range.location};
        for (MarkdownNode &child : node.children)
            repair.repair(child);
        return;
    }
    // A table's cells hold inlines only, never a paragraph: a wide table's thousands of cells are
    // not walked for none.
    if (node.children.isEmpty() || node.is(MarkdownNode::Type::table))
        return;
    for (MarkdownNode &child : node.children)
        repairTree(child, text);
}

// The repair moves whole subtrees by the distance its link moved, and a descendant that cmark-gfm
// had placed wrongly can end up before the text's start; every range stays inside the text.
// The width of the delimiters that open and close an emphasis node, or 0 for other nodes.
qsizetype emphasisMarkWidth(const MarkdownNode &node)
{
    if (node.is(MarkdownNode::Type::emphasis))
        return 1;
    if (node.is(MarkdownNode::Type::strong))
        return 2;
    return 0;
}

// When emphasis nodes share one run of delimiters ("***x***", "**a *b***"), cmark-gfm gives the
// inner node the whole run on the shared side. The inner node starts after, and ends before, the
// marks of the node around it; parents are fixed first, so deeper nesting follows.
void repairNestedEmphasis(MarkdownNode &node)
{
    // Walking a list for writing detaches it, which costs a call even for a leaf's empty list.
    if (node.children.isEmpty())
        return;
    const qsizetype width = emphasisMarkWidth(node);
    for (MarkdownNode &child : node.children) {
        if (width > 0 && emphasisMarkWidth(child) > 0) {
            const qsizetype start = std::max(child.range.location, node.range.location + width);
            const qsizetype end = std::min(child.range.end(), node.range.end() - width);
            if (start <= end)
                child.range = TextRange::fromBounds(start, end);
        }
        repairNestedEmphasis(child);
    }
}

void clampRanges(MarkdownNode &node, qsizetype length)
{
    if (node.range.location < 0 || node.range.end() > length)
        node.range = node.range.clamped(length);
    if (node.children.isEmpty())
        return;
    for (MarkdownNode &child : node.children)
        clampRanges(child, length);
}

MarkdownNode emptyDocument()
{
    return MarkdownNode(MarkdownNode::Type::document, QString(), TextRange(0, 0));
}

} // namespace

namespace MarkdownParser {

const QStringList &gfmExtensions()
{
    static const QStringList names{QStringLiteral("table"), QStringLiteral("strikethrough"),
                                   QStringLiteral("tasklist"), QStringLiteral("autolink")};
    return names;
}

MarkdownNode parse(const QString &text, const QStringList &extensions, bool footnotes)
{
    // cmark-gfm's extension registry is process-wide; fill it once, under the static-init guard.
    static const bool registered = (cmark_gfm_core_extensions_ensure_registered(), true);
    Q_UNUSED(registered);

    int options = CMARK_OPT_SOURCEPOS;
    if (footnotes)
        options |= CMARK_OPT_FOOTNOTES;
    const SourceMap map(text);
    MarkdownNode tree = emptyDocument();
    BuildFacts facts;
    {
        // Everything cmark-gfm allocates lives in the arena and goes with it once the tree is
        // built: neither the parser nor the document is freed node by node.
        CmarkArena arena;
        const CmarkArena::Scope scope(arena);
        cmark_parser *parser = cmark_parser_new_with_mem(options, CmarkArena::cmarkMemory());
        if (!parser)
            return tree;
        for (const QString &name : extensions) {
            if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name.toUtf8().constData()))
                cmark_parser_attach_syntax_extension(parser, extension);
        }
        cmark_parser_feed(parser, map.utf8.constData(), std::size_t(map.byteCount));
        cmark_node *document = cmark_parser_finish(parser);
        if (!document)
            return tree;
        tree = build(document, map, facts);
    }
    if (facts.emphasisInEmphasis) // the walk finds nothing to do in a tree without
        repairNestedEmphasis(tree);
    repairTree(tree, text);
    MarkdownSourceRanges::repair(tree, text, MarkdownParser::maximumDepth);
    clampRanges(tree, text.size());
    return tree;
}

MarkdownNode repairAutolinkRanges(const MarkdownNode &tree, const QString &text)
{
    MarkdownNode repaired = tree;
    repairTree(repaired, text);
    clampRanges(repaired, text.size());
    return repaired;
}

} // namespace MarkdownParser

// cmark-gfm keeps the characters its inline extensions answer to ("~", ":", "w"...) in one table
// for the whole process: a parse marks its extensions' characters when it starts on inlines and
// clears them when it is done, while parses on other threads may still be reading them, which
// then lose their strikethrough and autolinks. The library calls this function through its own
// symbol table, so this definition takes the place of its own: it marks characters as the library
// does and never clears them. A character marked without its extension attached only splits a
// text run that the parse joins again before it returns, so no tree changes.
extern "C" void cmark_manage_extensions_special_characters(cmark_parser *parser, int add)
{
    if (!add)
        return;
    using Manage = void (*)(cmark_parser *, int);
    static const auto libraryManage =
        reinterpret_cast<Manage>(dlsym(RTLD_NEXT, "cmark_manage_extensions_special_characters"));
    if (libraryManage)
        libraryManage(parser, add);
}
