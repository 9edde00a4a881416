#include "TovelCore/Markdown/MarkdownSourceRanges.h"

#include <cmark-gfm.h>

#include <QHash>
#include <QScopeGuard>
#include <algorithm>
#include <QVarLengthArray>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

using Type = MarkdownNode::Type;

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\t';
}

bool isLineEnd(char16_t c)
{
    return c == u'\n' || c == u'\r';
}

// The ASCII punctuation that CommonMark lets a backslash escape.
bool isEscapable(char16_t u)
{
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
}

bool isAsciiAlphanumeric(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool isInline(Type type)
{
    switch (type) {
    case Type::text:
    case Type::softBreak:
    case Type::lineBreak:
    case Type::code:
    case Type::htmlInline:
    case Type::customInline:
    case Type::emphasis:
    case Type::strong:
    case Type::strikethrough:
    case Type::link:
    case Type::image:
    case Type::footnoteReference: return true;
    default: return false;
    }
}

bool holdsInlines(Type type)
{
    return type == Type::paragraph || type == Type::heading || type == Type::tableCell;
}

// Character references as cmark-gfm resolves them in text. Numeric ones are decoded here; a named
// one is handed to cmark-gfm itself once per parse, so that both agree on the whole HTML name table.
class EntityDecoder {
public:
    struct Reference {
        qsizetype length = 0; // in the source, "&" to ";"
        QString decoded;
    };

    std::optional<Reference> at(const char16_t *s, qsizetype pos, qsizetype end)
    {
        qsizetype p = pos + 1;
        if (p < end && s[p] == u'#') {
            ++p;
            const bool hex = p < end && (s[p] == u'x' || s[p] == u'X');
            if (hex)
                ++p;
            const qsizetype digitsStart = p;
            char32_t value = 0;
            while (p < end && p - digitsStart < (hex ? 6 : 7)) {
                const char16_t c = s[p];
                int digit = -1;
                if (c >= u'0' && c <= u'9')
                    digit = c - u'0';
                else if (hex && c >= u'a' && c <= u'f')
                    digit = c - u'a' + 10;
                else if (hex && c >= u'A' && c <= u'F')
                    digit = c - u'A' + 10;
                if (digit < 0)
                    break;
                value = value * (hex ? 16 : 10) + char32_t(digit);
                ++p;
            }
            if (p == digitsStart || p >= end || s[p] != u';')
                return std::nullopt;
            if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                value = 0xFFFD;
            return Reference{p + 1 - pos, QString::fromUcs4(&value, 1)};
        }
        const qsizetype nameStart = p;
        while (p < end && p - nameStart < 32 && isAsciiAlphanumeric(s[p]))
            ++p;
        if (p == nameStart || p >= end || s[p] != u';')
            return std::nullopt;
        const QString reference = QString::fromUtf16(s + pos, p + 1 - pos);
        auto found = m_named.constFind(reference);
        if (found == m_named.constEnd())
            found = m_named.insert(reference, decodedByLibrary(reference));
        if (found->isEmpty())
            return std::nullopt;
        return Reference{p + 1 - pos, *found};
    }

private:
    // The text cmark-gfm makes of the reference alone; empty when it is no known name.
    static QString decodedByLibrary(const QString &reference)
    {
        const QByteArray utf8 = reference.toUtf8();
        cmark_node *document = cmark_parse_document(utf8.constData(), std::size_t(utf8.size()), CMARK_OPT_DEFAULT);
        if (!document)
            return QString();
        QString decoded;
        cmark_node *paragraph = cmark_node_first_child(document);
        cmark_node *text = paragraph ? cmark_node_first_child(paragraph) : nullptr;
        if (text && cmark_node_get_type(text) == CMARK_NODE_TEXT && !cmark_node_next(text))
            decoded = QString::fromUtf8(cmark_node_get_literal(text));
        cmark_node_free(document);
        return decoded == reference ? QString() : decoded;
    }

    QHash<QString, QString> m_named;
};

// Follows the inlines of one block through the source. Every match function moves `pos` past
// what it matched and records the ranges of the nodes it visited in `ranges`, in forEachNode()
// order; false means the tree and the source disagree, and nothing recorded counts.
struct InlineMatcher {
    const char16_t *s;
    qsizetype limit; // nothing of the block lies at or past this offset
    int quotes;      // block quotes around the block: the "> " marks a line may start with
    int depthLimit;  // below this depth the tree holds whole subtrees
    EntityDecoder &entities;
    std::vector<TextRange> ranges;
    qsizetype furthest = 0; // the end of the last node matched
    bool raw = false;       // text is matched as written, without escapes or references

    qsizetype skipBlanks(qsizetype p) const
    {
        while (p < limit && isBlank(s[p]))
            ++p;
        return p;
    }

    // The offset after the line break at `p` (CR, LF or CRLF), or `p` when there is none.
    qsizetype afterLineEnd(qsizetype p) const
    {
        if (p < limit && s[p] == u'\r')
            return p + 1 < limit && s[p + 1] == u'\n' ? p + 2 : p + 1;
        return p < limit && s[p] == u'\n' ? p + 1 : p;
    }

    // Where the content of a continuation line begins. Its prefix is white space (list and
    // footnote indentation, the line's own indentation) and at most one quote mark per quote
    // around the block; a lazy line carries fewer marks. Content that itself begins with ">" is
    // told from a mark by the text that has to follow.
    qsizetype contentStart(qsizetype lineStart, const MarkdownNode *next)
    {
        QVarLengthArray<qsizetype, 8> candidates;
        qsizetype p = skipBlanks(lineStart);
        candidates.append(p);
        for (int q = 0; q < quotes && p < limit && s[p] == u'>'; ++q) {
            p = skipBlanks(p + 1);
            candidates.append(p);
        }
        if (candidates.size() > 1 && next && next->is(Type::text) && next->literal.startsWith(QLatin1Char('>'))) {
            for (qsizetype i = candidates.size() - 1; i >= 0; --i) {
                qsizetype at = candidates[i];
                if (matchLiteral(next->literal, at))
                    return candidates[i];
            }
        }
        // After a backslash break a lazy line keeps its indentation in the text.
        qsizetype start = candidates.last();
        if (next && next->is(Type::text)) {
            for (qsizetype k = 0; k < next->literal.size() && isBlank(next->literal[k].unicode()) && start > lineStart
                 && isBlank(s[start - 1]);
                 ++k)
                --start;
        }
        return start;
    }

    // Whether the `length` source units at `written` are the literal's own and, unless text is
    // matched raw, none of them is a backslash or "&", which could have stood for something else.
    // One pass over both, eight units at a time.
    bool writtenAsIs(const char16_t *written, const char16_t *literal, qsizetype length) const
    {
        qsizetype i = 0;
#if defined(__SSE2__)
        const __m128i backslash = _mm_set1_epi16('\\');
        const __m128i ampersand = _mm_set1_epi16('&');
        const int specialMask = raw ? 0 : 0xFFFF;
        for (; i + 8 <= length; i += 8) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(written + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(literal + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(a, b)) != 0xFFFF)
                return false;
            const __m128i special = _mm_or_si128(_mm_cmpeq_epi16(a, backslash), _mm_cmpeq_epi16(a, ampersand));
            if ((_mm_movemask_epi8(special) & specialMask) != 0)
                return false;
        }
#endif
        for (; i < length; ++i) {
            const char16_t c = written[i];
            if (c != literal[i] || (!raw && (c == u'\\' || c == u'&')))
                return false;
        }
        return true;
    }

    // A text literal: escapes take two source units, character references their whole length;
    // cmark-gfm reads NUL and lone surrogates as U+FFFD.
    bool matchLiteral(const QString &literal, qsizetype &pos)
    {
        const char16_t *l = reinterpret_cast<const char16_t *>(literal.constData());
        const qsizetype length = literal.size();
        // Most text stands in the source as it is: compared whole, it needs no walk unit by unit
        // as long as no backslash or "&" in it could have stood for something else.
        if (length <= limit - pos && writtenAsIs(s + pos, l, length)) {
            pos += length;
            return true;
        }
        qsizetype i = 0;
        qsizetype p = pos;
        while (i < length) {
            if (p >= limit)
                return false;
            const char16_t c = s[p];
            if (raw) {
                if (c != l[i])
                    return false;
                ++p;
                ++i;
                continue;
            }
            if (c == u'\\' && p + 1 < limit && s[p + 1] == l[i] && isEscapable(l[i])) {
                p += 2;
                ++i;
                continue;
            }
            if (c == u'&') {
                if (const auto reference = entities.at(s, p, limit)) {
                    if (QStringView(l + i, length - i).startsWith(reference->decoded)) {
                        p += reference->length;
                        i += reference->decoded.size();
                        continue;
                    }
                }
            }
            if (c == l[i] || (l[i] == 0xFFFD && (c == 0 || QChar::isSurrogate(c)))) {
                ++p;
                ++i;
                continue;
            }
            return false;
        }
        pos = p;
        return true;
    }

    // Raw HTML as written, except that each of its line breaks stands for a break, the next
    // line's prefix and its indentation.
    bool matchHtml(const QString &literal, qsizetype &pos)
    {
        const qsizetype length = literal.size();
        qsizetype i = 0;
        qsizetype p = pos;
        while (i < length) {
            const QChar l = literal[i];
            if (isLineEnd(l.unicode())) {
                i += (l == u'\r' && i + 1 < length && literal[i + 1] == u'\n') ? 2 : 1;
                p = skipBlanks(p);
                if (p >= limit || !isLineEnd(s[p]))
                    return false;
                p = contentStart(afterLineEnd(p), nullptr);
                while (i < length && isBlank(literal[i].unicode()))
                    ++i;
                continue;
            }
            if (p >= limit || (s[p] != l.unicode() && !(l == QChar(0xFFFD) && (s[p] == 0 || QChar::isSurrogate(s[p])))))
                return false;
            ++p;
            ++i;
        }
        pos = p;
        return true;
    }

    // Skips white space, line breaks with the next line's prefix included.
    qsizetype skipSpace(qsizetype p)
    {
        for (;;) {
            while (p < limit && (isBlank(s[p]) || s[p] == u'\v' || s[p] == u'\f'))
                ++p;
            if (p >= limit || !isLineEnd(s[p]))
                return p;
            p = contentStart(afterLineEnd(p), nullptr);
        }
    }

    // "(destination "title")" after a link's text, read as the library reads it (a bare
    // destination may leave a parenthesis open); the offset after the ")" or nothing.
    std::optional<qsizetype> inlineLinkTail(qsizetype p)
    {
        if (p >= limit || s[p] != u'(')
            return std::nullopt;
        p = skipSpace(p + 1);
        if (p < limit && s[p] == u'<') {
            ++p;
            while (p < limit && s[p] != u'>') {
                if (s[p] == u'<' || s[p] == u'\n')
                    return std::nullopt;
                p += s[p] == u'\\' ? 2 : 1;
            }
            if (p >= limit)
                return std::nullopt;
            ++p;
        } else {
            int depth = 0;
            while (p < limit) {
                const char16_t c = s[p];
                if (c == u'\\' && p + 1 < limit && isEscapable(s[p + 1])) {
                    p += 2;
                    continue;
                }
                if (c == u' ' || c == u'\t' || c == u'\v' || c == u'\f' || isLineEnd(c))
                    break;
                if (c == u'(') {
                    if (++depth > 32)
                        return std::nullopt;
                } else if (c == u')') {
                    if (depth == 0)
                        break;
                    --depth;
                }
                ++p;
            }
        }
        const qsizetype beforeTitle = p;
        p = skipSpace(p);
        if (p > beforeTitle && p < limit && (s[p] == u'"' || s[p] == u'\'' || s[p] == u'(')) {
            const char16_t opener = s[p];
            const char16_t closer = opener == u'(' ? u')' : opener;
            qsizetype q = p + 1;
            bool closed = false;
            while (q < limit) {
                if (s[q] == closer) {
                    closed = true;
                    break;
                }
                if (opener == u'(' && s[q] == u'(')
                    break;
                q += (s[q] == u'\\' && q + 1 < limit && isEscapable(s[q + 1])) ? 2 : 1;
            }
            // Without a title the library looks for the ")" right after the destination's space.
            if (closed)
                p = skipSpace(q + 1);
        }
        if (p >= limit || s[p] != u')')
            return std::nullopt;
        return p + 1;
    }

    // "[label]" (or "[]"); the offset after the "]" or nothing.
    std::optional<qsizetype> linkLabel(qsizetype p) const
    {
        if (p >= limit || s[p] != u'[')
            return std::nullopt;
        for (++p; p < limit; ++p) {
            if (s[p] == u'\\' && p + 1 < limit && isEscapable(s[p + 1]))
                ++p;
            else if (s[p] == u'[')
                return std::nullopt;
            else if (s[p] == u']')
                return p + 1;
        }
        return std::nullopt;
    }

    bool matchChildren(const MarkdownNode &node, qsizetype &pos, int depth)
    {
        if (depth >= depthLimit && !node.children.isEmpty())
            return false; // the subtree was cut: its marks no longer have nodes to follow
        const qsizetype count = node.children.size();
        for (qsizetype i = 0; i < count; ++i) {
            const MarkdownNode *next = i + 1 < count ? &node.children[i + 1] : nullptr;
            if (!matchNode(node.children[i], pos, next, depth + 1))
                return false;
        }
        return true;
    }

    bool matchMarks(char16_t mark, qsizetype width, qsizetype &pos) const
    {
        if (pos + width > limit)
            return false;
        for (qsizetype k = 0; k < width; ++k)
            if (s[pos + k] != mark)
                return false;
        pos += width;
        return true;
    }

    bool matchNode(const MarkdownNode &node, qsizetype &pos, const MarkdownNode *next, int depth)
    {
        const qsizetype start = pos;
        const std::size_t slot = ranges.size();
        ranges.emplace_back();
        auto done = [&] {
            ranges[slot] = TextRange::fromBounds(start, pos);
            furthest = std::max(furthest, pos);
            return true;
        };
        switch (node.type()) {
        case Type::text:
            return matchLiteral(node.literal, pos) && done();
        case Type::softBreak:
        case Type::lineBreak: {
            qsizetype p = skipBlanks(pos);
            if (node.is(Type::lineBreak) && p < limit && s[p] == u'\\')
                ++p;
            if (p >= limit || !isLineEnd(s[p]))
                return false;
            pos = contentStart(afterLineEnd(p), next);
            return done();
        }
        case Type::code: {
            qsizetype p = pos;
            while (p < limit && s[p] == u'`')
                ++p;
            const qsizetype width = p - pos;
            if (width == 0)
                return false;
            while (p < limit) {
                if (s[p] != u'`') {
                    ++p;
                    continue;
                }
                const qsizetype run = p;
                while (p < limit && s[p] == u'`')
                    ++p;
                if (p - run == width) {
                    pos = p;
                    return done();
                }
            }
            return false;
        }
        case Type::htmlInline:
            return matchHtml(node.literal, pos) && done();
        case Type::emphasis:
        case Type::strong:
        case Type::strikethrough: {
            if (pos >= limit)
                return false;
            const char16_t mark = s[pos];
            qsizetype width = node.is(Type::strong) ? 2 : 1;
            if (node.is(Type::strikethrough)) {
                if (mark != u'~')
                    return false;
                if (pos + 1 < limit && s[pos + 1] == u'~')
                    width = 2;
            } else if (mark != u'*' && mark != u'_') {
                return false;
            }
            return matchMarks(mark, width, pos) && matchChildren(node, pos, depth) && matchMarks(mark, width, pos)
                && done();
        }
        case Type::link:
        case Type::image: {
            if (pos >= limit)
                return false;
            if (node.is(Type::link) && s[pos] == u'<') {
                // An autolink in angle brackets: its text is what the brackets hold, unresolved.
                qsizetype close = pos + 1;
                while (close < limit && s[close] != u'>' && !isLineEnd(s[close]))
                    ++close;
                if (close >= limit || s[close] != u'>' || node.children.size() != 1 || !node.children.first().is(Type::text)
                    || !node.children.first().children.isEmpty())
                    return false;
                ranges.push_back(TextRange::fromBounds(pos + 1, close));
                pos = close + 1;
                return done();
            }
            if (node.is(Type::link) && s[pos] != u'[') {
                // An address the autolink extension found in text: nothing but its text, which
                // the extension mostly takes as written, escapes and references included.
                if (node.children.isEmpty())
                    return false;
                const qsizetype from = pos;
                raw = true;
                const bool asWritten = matchChildren(node, pos, depth);
                raw = false;
                if (!asWritten) {
                    pos = from;
                    ranges.resize(slot + 1);
                    if (!matchChildren(node, pos, depth))
                        return false;
                }
                return done();
            }
            if (node.is(Type::image) && !matchMarks(u'!', 1, pos))
                return false;
            if (!matchMarks(u'[', 1, pos) || !matchChildren(node, pos, depth) || !matchMarks(u']', 1, pos))
                return false;
            if (const auto end = inlineLinkTail(pos))
                pos = *end;
            else if (const auto label = linkLabel(pos))
                pos = *label;
            return done();
        }
        case Type::footnoteReference: {
            if (pos + 1 >= limit || s[pos] != u'[' || s[pos + 1] != u'^')
                return false;
            const auto end = linkLabel(pos);
            if (!end)
                return false;
            pos = *end;
            return done();
        }
        default:
            return false;
        }
    }

    // Matches the block's inlines from `start`; on success `pos` is where they end.
    bool matchAll(const MarkdownNode &block, qsizetype start, qsizetype &pos, int depth)
    {
        ranges.clear();
        furthest = start;
        pos = start;
        return matchChildren(block, pos, depth);
    }
};

void applyRanges(QList<MarkdownNode> &nodes, const std::vector<TextRange> &ranges, std::size_t &next)
{
    if (nodes.isEmpty()) // walking a list for writing detaches it, a cost even when empty
        return;
    for (MarkdownNode &node : nodes) {
        node.range = ranges[next++];
        applyRanges(node.children, ranges, next);
    }
}

// The fallback for inlines that could not be followed: each range inside its parent's, and each
// sibling starting where the one before it ends at the earliest.
void nest(QList<MarkdownNode> &nodes, TextRange parent)
{
    if (nodes.isEmpty())
        return;
    qsizetype reached = parent.location;
    for (MarkdownNode &node : nodes) {
        const qsizetype start = std::clamp(node.range.location, reached, parent.end());
        const qsizetype end = std::clamp(node.range.end(), start, parent.end());
        node.range = TextRange::fromBounds(start, end);
        reached = end;
        nest(node.children, node.range);
    }
}

struct BlockRepair {
    const QString &text;
    const char16_t *s;
    int maximumDepth;
    EntityDecoder entities;
    std::vector<TextRange> rangeStorage;

    qsizetype trimmedEnd(qsizetype start, qsizetype end) const
    {
        while (end > start && isLineEnd(s[end - 1]))
            --end;
        return end;
    }

    // The start of the line after the one that holds `p`, or `limit`.
    qsizetype nextLine(qsizetype p, qsizetype limit) const
    {
        while (p < limit && !isLineEnd(s[p]))
            ++p;
        if (p < limit && s[p] == u'\r' && p + 1 < limit && s[p + 1] == u'\n')
            return p + 2;
        return p < limit ? p + 1 : limit;
    }

    // The leaves of a subtree cut at the nesting limit, which no longer has the nodes whose marks
    // lie between them: each is looked for after the one before it, within a window, so that a
    // leaf that cannot be found (an escape in its text) costs no pass over the rest of the note.
    void placeLeaves(QList<MarkdownNode> &leaves, TextRange parent) const
    {
        constexpr qsizetype window = 1024;
        qsizetype reached = parent.location;
        for (MarkdownNode &leaf : leaves) {
            const QStringView view(s, std::min(parent.end(), reached + leaf.literal.size() + window));
            std::optional<TextRange> found;
            if (leaf.is(Type::text) && !leaf.literal.isEmpty()) {
                const qsizetype at = view.indexOf(leaf.literal, reached);
                if (at >= 0)
                    found = TextRange(at, leaf.literal.size());
            } else if (leaf.is(Type::softBreak) || leaf.is(Type::lineBreak)) {
                qsizetype end = reached;
                while (end < view.size() && !isLineEnd(s[end]))
                    ++end;
                if (end < view.size()) {
                    qsizetype start = end;
                    while (start > reached && (isBlank(s[start - 1]) || s[start - 1] == u'\\'))
                        --start;
                    end += (s[end] == u'\r' && end + 1 < parent.end() && s[end + 1] == u'\n') ? 2 : 1;
                    while (end < parent.end() && (isBlank(s[end]) || s[end] == u'>'))
                        ++end;
                    found = TextRange::fromBounds(start, end);
                }
            } else if (leaf.is(Type::code)) {
                const qsizetype open = view.indexOf(u'`', reached);
                if (open >= 0) {
                    qsizetype p = open;
                    while (p < view.size() && s[p] == u'`')
                        ++p;
                    const QString run(p - open, QLatin1Char('`'));
                    for (qsizetype close = view.indexOf(run, p); close >= 0; close = view.indexOf(run, close + run.size())) {
                        const qsizetype after = close + run.size();
                        if ((after >= view.size() || s[after] != u'`') && s[close - 1] != u'`') {
                            found = TextRange::fromBounds(open, after);
                            break;
                        }
                    }
                }
            }
            if (!found) {
                const qsizetype start = std::clamp(leaf.range.location, reached, parent.end());
                found = TextRange::fromBounds(start, std::clamp(leaf.range.end(), start, parent.end()));
            }
            leaf.range = *found;
            reached = found->end();
            nest(leaf.children, leaf.range);
        }
    }

    // The start of the line before the one that starts at `lineStart`, or nothing at `floor`.
    std::optional<qsizetype> previousLine(qsizetype lineStart, qsizetype floor) const
    {
        if (lineStart <= floor)
            return std::nullopt;
        qsizetype p = lineStart - 1; // on the previous line's break
        if (s[p] == u'\n' && p > floor && s[p - 1] == u'\r')
            --p;
        while (p > floor && !isLineEnd(s[p - 1]))
            --p;
        return p;
    }

    qsizetype lineStartOf(qsizetype p, qsizetype floor) const
    {
        while (p > floor && !isLineEnd(s[p - 1]))
            --p;
        return p;
    }

    // A table is one row per line: the header, the delimiter row, then the body rows up to the
    // table's last line. The library places rows and cells by the table's first line, which is
    // wrong when the table started out as the end of a paragraph, so each row is read from its
    // own line and split at its unescaped pipes.
    bool repairTable(MarkdownNode &table, TextRange parent, int depth, int quotes)
    {
        const TextRange bounds = table.range;
        const qsizetype rows = table.children.size();
        if (rows == 0 || bounds.isEmpty())
            return false;
        InlineMatcher lines{s, bounds.end(), quotes, maximumDepth, entities, {}};
        const qsizetype floor = lineStartOf(parent.location, 0);
        QVarLengthArray<qsizetype, 16> starts(rows);
        qsizetype line = lineStartOf(bounds.end() - 1, floor);
        for (qsizetype row = rows - 1; row >= 0; --row) {
            starts[row] = line;
            if (row == 0)
                break;
            auto above = previousLine(line, floor);
            if (above && row == 1)
                above = previousLine(*above, floor); // the delimiter row
            if (!above)
                return false;
            line = *above;
        }
        if (lines.contentStart(starts[0], nullptr) < parent.location)
            return false;
        for (qsizetype row = 0; row < rows; ++row) {
            MarkdownNode &node = table.children[row];
            const qsizetype start = lines.contentStart(starts[row], nullptr);
            qsizetype end = start;
            while (end < bounds.end() && !isLineEnd(s[end]))
                ++end;
            while (end > start && isBlank(s[end - 1]))
                --end;
            node.range = TextRange::fromBounds(start, end);
            qsizetype cellStart = start < end && s[start] == u'|' ? start + 1 : start;
            for (MarkdownNode &cell : node.children) {
                qsizetype p = cellStart;
                while (p < end && s[p] != u'|')
                    p += (s[p] == u'\\' && p + 1 < end) ? 2 : 1;
                p = std::min(p, end);
                cell.range = TextRange::fromBounds(cellStart, p);
                cellStart = std::min(p + 1, end);
                repairInlines(cell, node.range, depth + 2, quotes);
            }
        }
        table.range = TextRange::fromBounds(table.children.first().range.location, bounds.end());
        return true;
    }

    // A footnote definition starts at its "[^label]:", which the library leaves out.
    void includeFootnoteLabel(MarkdownNode &node) const
    {
        qsizetype p = node.range.location;
        while (p > 0 && isBlank(s[p - 1]))
            --p;
        if (p < 2 || s[p - 1] != u':' || s[p - 2] != u']')
            return;
        for (qsizetype q = p - 3; q > 0 && !isLineEnd(s[q]); --q) {
            if (s[q] == u'^' && s[q - 1] == u'[') {
                node.range = TextRange::fromBounds(q - 1, node.range.end());
                return;
            }
        }
    }

    // Where an ATX heading's text starts: after its "#" marks and blanks. A setext heading's text
    // starts where the heading does, even with a "#".
    qsizetype atxContentStart(qsizetype start, qsizetype limit) const
    {
        qsizetype p = start;
        while (p < limit && s[p] == u'#')
            ++p;
        const qsizetype marks = p - start;
        if (marks < 1 || marks > 6 || (p < limit && !isBlank(s[p]) && !isLineEnd(s[p])))
            return start;
        while (p < limit && isBlank(s[p]))
            ++p;
        return p;
    }

    void repairInlines(MarkdownNode &block, TextRange parent, int depth, int quotes)
    {
        if (block.children.isEmpty())
            return;
        // The ranges' storage passes from block to block rather than being made for each.
        InlineMatcher matcher{s, parent.end(), quotes, maximumDepth, entities, std::move(rangeStorage)};
        const auto keepStorage = qScopeGuard([&] { rangeStorage = std::move(matcher.ranges); });
        qsizetype start = block.range.location;
        qsizetype pos = start;
        bool matched = false;
        if (block.is(Type::tableCell)) {
            start = matcher.skipBlanks(start);
            matched = matcher.matchAll(block, start, pos, depth);
        } else {
            if (block.is(Type::heading))
                start = atxContentStart(start, parent.end());
            // Link reference definitions at a paragraph's start are inside the library's range
            // but have no node: the content starts on the first line that the inlines match.
            // Only a failure on the line tried moves on to the next, so the search stays linear.
            qsizetype line = start;
            while (!(matched = matcher.matchAll(block, line, pos, depth))) {
                const qsizetype following = nextLine(line, block.range.end());
                if (following >= block.range.end() || matcher.furthest >= following)
                    break;
                line = matcher.contentStart(following, &block.children.first());
            }
            if (matched && line != start)
                block.range = TextRange::fromBounds(line, std::max(block.range.end(), pos));
        }
        if (!matched) {
            nest(block.children, block.range);
            return;
        }
        std::size_t next = 0;
        applyRanges(block.children, matcher.ranges, next);
        if (pos > block.range.end())
            block.range = TextRange::fromBounds(block.range.location, pos);
    }

    void repairBlock(MarkdownNode &node, TextRange parent, int depth, int quotes)
    {
        if (depth > 0) {
            const qsizetype start = std::clamp(node.range.location, parent.location, parent.end());
            const qsizetype end = std::clamp(node.range.end(), start, parent.end());
            node.range = TextRange::fromBounds(start, trimmedEnd(start, end));
            if (node.is(Type::footnoteDefinition))
                includeFootnoteLabel(node);
        }
        if (holdsInlines(node.type())) {
            repairInlines(node, parent, depth, quotes);
            return;
        }
        if (node.is(Type::table) && depth + 2 < maximumDepth && repairTable(node, parent, depth, quotes))
            return;
        const bool cut = depth >= maximumDepth
            || std::any_of(node.children.cbegin(), node.children.cend(),
                           [](const MarkdownNode &child) { return isInline(child.type()); });
        if (cut) {
            placeLeaves(node.children, node.range);
            return;
        }
        const int inner = quotes + (node.is(Type::blockQuote) ? 1 : 0);
        QVarLengthArray<qsizetype, 4> unplaced;
        for (qsizetype i = 0; i < node.children.size(); ++i) {
            MarkdownNode &child = node.children[i];
            if (holdsInlines(child.type()) && child.range.isEmpty() && !child.children.isEmpty())
                unplaced.append(i);
            else
                repairBlock(child, node.range, depth + 1, inner);
        }
        // The library gives no position to a paragraph whose last line became a table's header:
        // it lies between its neighbours, from the line after the block before it.
        for (const qsizetype i : unplaced) {
            const qsizetype to = i + 1 < node.children.size() ? node.children[i + 1].range.location : node.range.end();
            qsizetype from = node.range.location;
            InlineMatcher lines{s, to, inner, maximumDepth, entities, {}};
            if (i > 0)
                from = lines.contentStart(nextLine(node.children[i - 1].range.end(), to), nullptr);
            else
                from = lines.contentStart(lineStartOf(from, 0), nullptr);
            MarkdownNode &child = node.children[i];
            child.range = TextRange::fromBounds(std::min(from, to), to);
            repairBlock(child, node.range, depth + 1, inner);
        }
    }
};

} // namespace

namespace MarkdownSourceRanges {

void repair(MarkdownNode &tree, const QString &text, int maximumDepth)
{
    BlockRepair repair{text, reinterpret_cast<const char16_t *>(text.constData()), maximumDepth, {}, {}};
    tree.range = tree.range.clamped(text.size());
    repair.repairBlock(tree, tree.range, 0, 0);
}

} // namespace MarkdownSourceRanges
