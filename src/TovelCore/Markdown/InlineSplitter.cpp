/*
 * Cuts a parsed text node into plain text, wikilinks, embeds, highlights and tags, each piece
 * carrying its range in the source text. A quick test for marks comes first, and a node without
 * them passes through whole; otherwise nextInlineMatch() walks the literal and inlineNode() builds
 * a node from each match. Where the source holds backslash escapes that the literal lacks, the
 * same walk goes through an offset map, so that ranges still fit the source.
 * joiningSpanningHighlights() works on a list of sibling nodes instead and pairs "==" marks that
 * stand in different text nodes.
 */
#include "TovelCore/Markdown/InlineSplitter.h"

#include "TovelCore/Markdown/TagScanner.h"
#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextRules.h"

#include <QVarLengthArray>

#include <bit>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace InlineSplitter {

namespace {

using Type = MarkdownNode::Type;

// Line breaks do not count, so a trim or a tail check built on this stops at one.
bool isBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

QString trimmedBlanks(QStringView text)
{
    return TextRules::trimmedWhere(text, isBlank).toString();
}

// The ASCII punctuation that CommonMark lets a backslash escape.
bool isEscapable(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x21 && u <= 0x2F) || (u >= 0x3A && u <= 0x40) || (u >= 0x5B && u <= 0x60)
        || (u >= 0x7B && u <= 0x7E);
}

// Wider than isBlank(): QChar::isSpace() also takes line breaks and Unicode spaces such as the
// no-break space.
bool isSpaceOrBreak(QChar c)
{
    return c.isSpace();
}

MarkdownNode textNode(QString literal, TextRange range)
{
    return MarkdownNode(Type::text, std::move(literal), range);
}

// Expects a whole match as nextInlineMatch() delimits it and tells the kind by its first
// characters alone; whatever opens with neither brackets nor "==" is taken for a tag. The closing
// marks are cut off by length, without being checked again.
MarkdownNode inlineNode(QStringView match, TextRange range)
{
    if (match.startsWith(u"[[") || match.startsWith(u"![[")) {
        MarkdownNode::Wikilink link;
        link.isEmbed = match.startsWith(u'!');
        const qsizetype open = link.isEmbed ? 3 : 2;
        const QStringView inner = match.mid(open, match.size() - open - 2);
        // The first "|" parts target from display, and a "#" counts only before it:
        // "[[Note#Part|shown]]" gives target "Note", heading "Part", display "shown".
        const qsizetype bar = inner.indexOf(u'|');
        QStringView targetPart = bar >= 0 ? inner.left(bar) : inner;
        QStringView display = bar >= 0 ? inner.mid(bar + 1) : inner;
        const qsizetype hash = targetPart.indexOf(u'#');
        if (hash >= 0) {
            link.heading = trimmedBlanks(targetPart.mid(hash + 1));
            targetPart = targetPart.left(hash);
            // With no "|" the display drops the heading too, so "[[Note#Part]]" shows "Note". It
            // also makes both views the same stretch, which the comparison of their data pointers
            // below relies on.
            if (bar < 0)
                display = targetPart;
        }
        link.target = trimmedBlanks(targetPart);
        // Without a "|" the display text is the target's own text: one string serves both.
        const bool displayIsTarget = display.data() == targetPart.data() && display.size() == targetPart.size();
        link.display = displayIsTarget ? link.target : trimmedBlanks(display);
        return MarkdownNode(std::move(link), QString(), range);
    }
    if (match.startsWith(u"==")) {
        // Two marks of two units each go: "==ab==" is 6 long and leaves 2 units, starting 2 after
        // the match does.
        QString inner = match.mid(2, match.size() - 4).toString();
        const TextRange innerRange(range.location + 2, inner.size());
        return MarkdownNode(Type::highlight, QString(), range, {textNode(std::move(inner), innerRange)});
    }
    return MarkdownNode(MarkdownNode::Tag{match.mid(1).toString()}, QString(), range);
}

// The end of "[[target]]" whose brackets open at `open` (after the "!" of an embed), or nothing. What is
// between the brackets stops at the first bracket or line break, so no shorter choice can match.
std::optional<qsizetype> wikilinkEnd(QStringView text, qsizetype open)
{
    const qsizetype size = text.size();
    const qsizetype contentStart = open + 2;
    qsizetype p = contentStart;
    while (p < size && text[p] != u'[' && text[p] != u']' && text[p] != u'\n')
        ++p;
    // Empty brackets are refused, and both closing brackets must lie inside the text. For "[[a]]"
    // opened at 0 the scan stops at 3 and the end is 5, one past the last bracket.
    if (p == contentStart || p + 1 >= size || text[p] != u']' || text[p + 1] != u']')
        return std::nullopt;
    return p + 2;
}

// "==text==" from `start`, not "=={.": its end, or nothing.
std::optional<qsizetype> highlightEnd(QStringView text, qsizetype start)
{
    const qsizetype size = text.size();
    if (start + 3 < size && text[start + 2] == u'{' && text[start + 3] == u'.')
        return std::nullopt;
    const qsizetype contentStart = start + 2;
    qsizetype p = contentStart;
    while (p < size && text[p] != u'=' && text[p] != u'\n')
        ++p;
    // The content ends at the first "=", so a single one inside spoils the match: "==a=b==" gives
    // nothing. In "===a==" the first position fails on empty content, and the search then finds
    // "==a==" one unit later.
    if (p == contentStart || p + 1 >= size || text[p] != u'=' || text[p + 1] != u'=')
        return std::nullopt;
    return p + 2;
}

// Splits a node whose literal is not found as it stands in the source. Matches are sought in the
// literal, and every position is carried over to the source through the map from escapeOffsets().
// If the two cannot be aligned, the node comes back unsplit.
QList<MarkdownNode> splitMappingEscapes(const MarkdownNode &node, const QString &source)
{
    const std::optional<QList<qsizetype>> offsets = escapeOffsets(node, source);
    if (!offsets)
        return {node};
    const QList<qsizetype> &map = *offsets;
    const QString &literal = node.literal;
    const qsizetype base = node.range.location;
    // A unit that takes two units of source was written with a backslash. Reading the entry after
    // it is allowed for the last unit as well, since the map has one entry more than the literal
    // has units.
    auto escaped = [&](qsizetype unit) { return map[unit + 1] - map[unit] == 2; };

    QList<MarkdownNode> pieces;
    auto placeText = [&](qsizetype from, qsizetype to) {
        qsizetype runStart = from;
        auto flushRun = [&](qsizetype runEnd) {
            if (runEnd <= runStart)
                return;
            // A run that reaches the literal's end takes the node's own end, so blanks that the
            // source has there and the literal lacks stay within the range.
            const qsizetype end = runEnd == literal.size() ? node.range.end() : base + map[runEnd];
            pieces.append(textNode(literal.mid(runStart, runEnd - runStart),
                                   TextRange::fromBounds(base + map[runStart], end)));
        };
        // Each escaped character becomes a text node of its own, one unit of literal over two
        // units of source. The runs between them then have literals as long as the source they
        // cover, apart from such closing blanks.
        for (qsizetype unit = from; unit < to; ++unit) {
            if (!escaped(unit))
                continue;
            flushRun(unit);
            pieces.append(textNode(literal.mid(unit, 1), TextRange(base + map[unit], 2)));
            runStart = unit + 1;
        }
        flushRun(to);
    };

    qsizetype pending = 0;
    qsizetype searchFrom = 0;
    while (searchFrom <= literal.size()) {
        const std::optional<TextRange> match = nextInlineMatch(literal, searchFrom);
        if (!match)
            break;
        const TextRange found = *match;
        const qsizetype start = found.location;
        const qsizetype end = found.end();
        const TextRange span = TextRange::fromBounds(base + map[start], base + map[end]);
        const QString text = found.of(literal);
        // Equal lengths mean that no escape lies within the match, so offsets inside it are the
        // same in literal and source.
        const bool plain = span.length == found.length;
        // An escape inside a highlight's content leaves it a highlight, provided none of its four
        // marks is escaped. Links and tags with an escape in them stay text.
        const bool escapedHighlight = !plain && text.startsWith(QLatin1String("==")) && !escaped(start)
            && !escaped(start + 1) && !escaped(end - 2) && !escaped(end - 1);
        if (!plain && !escapedHighlight) {
            // Moves on by one unit, not past the refused match, because a good one may start
            // inside it: in the literal "==a==b==" whose first "=" was escaped, "==a==" is refused
            // but "==b==" starts at 3. The text skipped here is still placed, as pending has not
            // moved.
            searchFrom = start + 1;
            continue;
        }
        placeText(pending, start);
        if (plain) {
            pieces.append(inlineNode(text, span));
        } else {
            const QString inner = text.mid(2, text.size() - 4);
            pieces.append(MarkdownNode(
                Type::highlight, QString(), span,
                {textNode(inner, TextRange::fromBounds(base + map[start + 2], base + map[end - 2]))}));
        }
        pending = searchFrom = end;
    }
    placeText(pending, literal.size());
    // One text piece alone would only repeat the node, so the node itself is returned. Several
    // text pieces are kept even when nothing matched: they are what sets the escaped characters
    // apart.
    if (pieces.isEmpty() || (pieces.size() == 1 && pieces.first().is(Type::text)))
        return {node};
    return pieces;
}

} // namespace

namespace {

// The first unit at or after `from` that can open a construct ("!", "[", "=" or "#"), or `size`.
qsizetype nextOpeningCandidate(const char16_t *units, qsizetype from, qsizetype size)
{
    qsizetype i = from;
#if defined(__SSE2__)
    // Eight units at a time: the runs without any of the four are most of the text.
    const __m128i bang = _mm_set1_epi16('!');
    const __m128i bracket = _mm_set1_epi16('[');
    const __m128i equals = _mm_set1_epi16('=');
    const __m128i hash = _mm_set1_epi16('#');
    // A group is loaded only when all eight units lie inside the text; the loop below takes the
    // remainder, or the whole text where SSE2 is not available.
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(v, bang), _mm_cmpeq_epi16(v, bracket)),
                                         _mm_or_si128(_mm_cmpeq_epi16(v, equals), _mm_cmpeq_epi16(v, hash)));
        // The mask has two bits for each unit, so the lowest set bit is halved: a hit on unit 3
        // sets bits 6 and 7, and 6 / 2 is 3.
        if (const int mask = _mm_movemask_epi8(hit))
            return i + std::countr_zero(unsigned(mask)) / 2;
    }
#endif
    for (; i < size; ++i) {
        const char16_t c = units[i];
        if (c == u'!' || c == u'[' || c == u'=' || c == u'#')
            return i;
    }
    return size;
}

} // namespace

// Returns the leftmost construct that starts at or after the given position, which may be negative
// and then counts as 0. A candidate that fails costs one step, and the search resumes at the unit
// after it.
std::optional<TextRange> nextInlineMatch(QStringView text, qsizetype from)
{
    const qsizetype size = text.size();
    const char16_t *units = text.utf16();
    for (qsizetype i = nextOpeningCandidate(units, std::max<qsizetype>(from, 0), size); i < size;
         i = nextOpeningCandidate(units, i + 1, size)) {
        const char16_t c = units[i];
        std::optional<qsizetype> end;
        // An embed is taken from its "!" on, so the range includes it; a "!" before anything but
        // "[[" is passed over.
        if (c == u'!') {
            if (i + 2 < size && text[i + 1] == u'[' && text[i + 2] == u'[')
                end = wikilinkEnd(text, i + 1);
        } else if (c == u'[') {
            if (i + 1 < size && text[i + 1] == u'[')
                end = wikilinkEnd(text, i);
        } else if (c == u'=') {
            if (i + 1 < size && text[i + 1] == u'=')
                end = highlightEnd(text, i);
        } else if (c == u'#') {
            end = TovelParser::tagEnd(text, i);
        }
        if (end)
            return TextRange::fromBounds(i, *end);
    }
    return std::nullopt;
}

bool containsDoubleEquals(QStringView text)
{
    // An "=" in the last unit ends the search, since nothing can follow it to make a pair.
    for (qsizetype at = text.indexOf(u'='); at >= 0 && at + 1 < text.size(); at = text.indexOf(u'=', at + 1)) {
        if (text[at + 1] == u'=')
            return true;
    }
    return false;
}

// A cheap filter that may say yes where no construct follows, as with a lone "#", but must not say
// no where nextInlineMatch() would find one. "!" needs no test here: it opens a construct only
// together with "[[", which is looked for anyway.
bool containsInlineMarks(const QString &literal)
{
    const char16_t *units = reinterpret_cast<const char16_t *>(literal.constData());
    const qsizetype size = literal.size();
    // Whether a mark starts at one of the units from..to (a pair may end past `to`).
    const auto marksIn = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            const char16_t c = units[i];
            // All three marks sort at or below "[", so one comparison dismisses most units.
            if (c > u'[')
                continue; // lower-case letters and everything past ASCII: most of any text
            if (c == u'#')
                return true;
            // The bound is the size of the literal and not the end of the group, so a pair with
            // its first unit at 7 and its second at 8 is still seen.
            if ((c == u'[' || c == u'=') && i + 1 < size && units[i + 1] == c)
                return true;
        }
        return false;
    };
    qsizetype i = 0;
#if defined(__SSE2__)
    // Eight units at a time; only a group holding one of the three characters is looked at unit
    // by unit, and most text runs hold none.
    const __m128i hash = _mm_set1_epi16('#');
    const __m128i bracket = _mm_set1_epi16('[');
    const __m128i equals = _mm_set1_epi16('=');
    for (; i + 8 <= size; i += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(units + i));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi16(v, hash),
                                         _mm_or_si128(_mm_cmpeq_epi16(v, bracket), _mm_cmpeq_epi16(v, equals)));
        if (_mm_movemask_epi8(hit) != 0 && marksIn(i, i + 8))
            return true;
    }
#endif
    return marksIn(i, size);
}

// The three forms as one expression, a capture group for each: wikilink or embed, highlight, tag.
// A tag must stand at the start of a line or after whitespace. The expression is built at the
// first call and shared from then on.
const Regex &inlinePattern()
{
    static const Regex pattern(
        QStringLiteral(R"((!?\[\[[^\[\]\n]+\]\])|(==(?!\{\.)[^=\n]+==)|((?<=^|\s)#[\p{L}0-9_][\p{L}\p{M}0-9_/-]*))"),
        Regex::MultiLine);
    return pattern;
}

// True when the source under the node's range is the literal followed by nothing but blanks. An
// offset in the literal is then the same offset from the range's start, which lets callers compute
// ranges by plain addition.
bool sourceMatchesLiteral(const MarkdownNode &node, const QString &source)
{
    const TextRange range = node.range;
    if (range.location < 0 || range.length < 0 || range.end() > source.size())
        return false;
    const QStringView under = QStringView(source).mid(range.location, range.length);
    if (!under.startsWith(node.literal))
        return false;
    for (QChar c : under.mid(node.literal.size()))
        if (!isBlank(c))
            return false;
    return true;
}

// For each unit of the literal, gives the offset from the range's start at which its source
// begins, plus a closing entry. A source of a\*b with the literal a*b gives 0, 1, 3, 4. Nothing is
// returned when the two differ in any way other than backslash escapes and blanks at the end.
std::optional<QList<qsizetype>> escapeOffsets(const MarkdownNode &node, const QString &source)
{
    const QString &literal = node.literal;
    const qsizetype base = node.range.location;
    const qsizetype end = node.range.end();
    if (base < 0 || end > source.size())
        return std::nullopt;
    QList<qsizetype> map;
    map.reserve(literal.size() + 1);
    qsizetype at = base;
    for (QChar unit : literal) {
        map.append(at - base);
        // The escape is tried first: for an escaped backslash both branches fit, and taking one
        // unit would leave the second backslash to be compared with the next unit of the literal.
        if (at + 1 < end && source[at] == QLatin1Char('\\') && source[at + 1] == unit && isEscapable(unit))
            at += 2;
        else if (at < end && source[at] == unit)
            at += 1;
        else
            return std::nullopt;
    }
    // The closing entry gives the last unit an end and lets a match that ends with the literal be
    // mapped.
    map.append(at - base);
    for (; at < end; ++at)
        if (!isBlank(source[at]))
            return std::nullopt;
    return map;
}

QList<MarkdownNode> split(const MarkdownNode &node, const QString &source)
{
    QList<MarkdownNode> pieces;
    appendSplit(node, source, pieces);
    return pieces;
}

// Takes the node by value so that one without marks, the usual case, can be moved into the list
// untouched.
void appendSplit(MarkdownNode node, const QString &source, QList<MarkdownNode> &nodes)
{
    if (containsInlineMarks(node.literal))
        appendMarkedSplit(std::move(node), source, nodes);
    else
        nodes.append(std::move(node));
}

void appendMarkedSplit(MarkdownNode node, const QString &source, QList<MarkdownNode> &nodes)
{
    // The additions to base below hold only when literal and source agree, so any other node goes
    // through the offset map.
    if (!sourceMatchesLiteral(node, source)) {
        nodes.append(splitMappingEscapes(node, source));
        return;
    }
    const QString &literal = node.literal;
    QVarLengthArray<TextRange, 16> matches;
    // Each search starts where the last match ended, so matches are in order and do not overlap.
    for (auto match = nextInlineMatch(literal, 0); match; match = nextInlineMatch(literal, match->end()))
        matches.append(*match);
    if (matches.isEmpty()) {
        nodes.append(std::move(node));
        return;
    }
    // Room for every piece at once: growing the list piece by piece would move its nodes again
    // and again.
    const qsizetype needed = nodes.size() + 2 * matches.size() + 1;
    // Each match adds at most itself and the text before it, and one more piece may follow the
    // last. Asking for at least double the capacity keeps growth geometric when many nodes are
    // appended to the same list in turn; reserving the exact need each time could move the list at
    // every call.
    if (nodes.capacity() < needed)
        nodes.reserve(std::max(needed, 2 * nodes.capacity()));
    const qsizetype base = node.range.location;
    qsizetype cursor = 0;
    for (const TextRange &found : matches) {
        if (found.location > cursor)
            nodes.emplaceBack(Type::text, literal.mid(cursor, found.location - cursor),
                              TextRange(base + cursor, found.location - cursor));
        nodes.append(inlineNode(QStringView(literal).mid(found.location, found.length), found.shifted(base)));
        cursor = found.end();
    }
    if (cursor < literal.size())
        nodes.emplaceBack(Type::text, literal.mid(cursor), TextRange(base + cursor, literal.size() - cursor));
}

// Finds the "==" in a text node that could open a highlight ending in a later node, or close one
// begun in an earlier node, and gives its offset in the literal. The source must match the
// literal, because the caller adds this offset to the node's location.
std::optional<qsizetype> delimiter(const MarkdownNode &node, const QString &source, bool opening)
{
    const QString &literal = node.literal;
    if (!node.is(Type::text) || !containsDoubleEquals(literal) || !sourceMatchesLiteral(node, source))
        return std::nullopt;
    // Exactly two "=" count; a pair within a longer run is no delimiter. Callers keep p at most
    // size - 2, so p + 1 can be read, and containsDoubleEquals() has ensured that the literal is
    // at least that long.
    auto isDelimiter = [&](qsizetype p) {
        return literal[p] == QLatin1Char('=') && literal[p + 1] == QLatin1Char('=')
            && (p == 0 || literal[p - 1] != QLatin1Char('='))
            && (p + 2 >= literal.size() || literal[p + 2] != QLatin1Char('='));
    };
    const qsizetype last = literal.size() - 2;
    if (opening) {
        // Searched from the back, so the opening nearest to the following nodes wins.
        for (qsizetype p = last; p >= 0; --p) {
            if (!isDelimiter(p))
                continue;
            // At the literal's end the content begins in the next node, so there is no following
            // character to test.
            if (p + 2 == literal.size())
                return p;
            if (isSpaceOrBreak(literal[p + 2]) || QStringView(literal).mid(p + 2).startsWith(QLatin1String("{.")))
                continue;
            return p;
        }
        return std::nullopt;
    }
    // Searched from the front, so the highlight closes as early as it can. A mark at 0 has its
    // content in the node before and is accepted without looking at a character before it.
    for (qsizetype p = 0; p <= last; ++p) {
        if (isDelimiter(p) && (p == 0 || !isSpaceOrBreak(literal[p - 1])))
            return p;
    }
    return std::nullopt;
}

// Joins highlights whose marks lie in different nodes. "==a *b* c==" arrives as text "==a ", an
// emphasis and text " c==", and leaves as one highlight holding "a ", the emphasis and " c". Line
// breaks are not crossed.
QList<MarkdownNode> joiningSpanningHighlights(QList<MarkdownNode> nodes, const QString &source)
{
    const qsizetype count = nodes.size();
    if (count < 3)
        return nodes; // an opening, a closing and something between them at the least
    // Where the search for a closing delimiter from each node on stops: the first node at or after
    // it that is a line break or holds a closing delimiter (`count` when none). The nodes after
    // the one being looked at are always the input's own, so this is worked out once, and the
    // join stays linear however many highlights the list holds.
    std::vector<qsizetype> stop(static_cast<std::size_t>(count) + 1, count);
    std::vector<std::optional<qsizetype>> closing(static_cast<std::size_t>(count));
    // Runs backwards so that each node can take over the stop of the one after it; the extra last
    // entry stays at count and serves the final node.
    for (qsizetype j = count - 1; j >= 0; --j) {
        const MarkdownNode &node = nodes[j];
        // A break sets a stop but leaves its closing entry empty, which is how the join tells a
        // line end from a closing delimiter.
        if (node.is(Type::softBreak) || node.is(Type::lineBreak)) {
            stop[j] = j;
        } else if ((closing[j] = delimiter(node, source, false))) {
            stop[j] = j;
        } else {
            stop[j] = stop[j + 1];
        }
    }
    auto piece = [](const MarkdownNode &from, qsizetype start, qsizetype end) -> std::optional<MarkdownNode> {
        if (end <= start)
            return std::nullopt;
        return textNode(from.literal.mid(start, end - start), TextRange(from.range.location + start, end - start));
    };

    QList<MarkdownNode> joined;
    joined.reserve(count);
    MarkdownNode current = std::move(nodes[0]);
    qsizetype next = 1; // the input node after `current`
    for (;;) {
        const std::optional<qsizetype> open = next < count ? delimiter(current, source, true) : std::nullopt;
        const qsizetype closingIndex = open ? stop[next] : count;
        // The test against count must come before closing is indexed, as that list has no entry
        // there. A closing node directly after the opening one is left alone, because no node
        // stands between them.
        if (!open || closingIndex == count || !closing[closingIndex] || closingIndex == next) {
            joined.append(std::move(current));
            if (next == count)
                break;
            current = std::move(nodes[next++]);
            continue;
        }
        const MarkdownNode &opening = current;
        const MarkdownNode &closingNode = nodes[closingIndex];
        const qsizetype close = *closing[closingIndex];
        // All four pieces are copied out here, while current and the closing node are intact;
        // current is overwritten further down.
        const auto beforeOpen = piece(opening, 0, *open);
        const auto afterOpen = piece(opening, *open + 2, opening.literal.size());
        const auto beforeClose = piece(closingNode, 0, close);
        auto afterClose = piece(closingNode, close + 2, closingNode.literal.size());

        MarkdownNode highlight(Type::highlight, QString(),
                               TextRange::fromBounds(opening.range.location + *open, closingNode.range.location + close + 2));
        highlight.children.reserve(closingIndex - next + 2);
        if (afterOpen)
            highlight.children.append(*afterOpen);
        // Moving these nodes out is possible because next jumps past them and stop and closing
        // were worked out beforehand, so none of them is read again.
        for (qsizetype k = next; k < closingIndex; ++k)
            highlight.children.append(std::move(nodes[k]));
        if (beforeClose)
            highlight.children.append(*beforeClose);
        if (beforeOpen)
            joined.append(*beforeOpen);
        joined.append(std::move(highlight));
        // What follows the closing delimiter may open the next highlight.
        if (afterClose) {
            // The remainder is examined as an opening node with its own literal and range, so in a
            // text like "c== d ==e" the second mark can start another highlight.
            current = *std::move(afterClose);
            next = closingIndex + 1;
        } else if (closingIndex + 1 < count) {
            current = std::move(nodes[closingIndex + 1]);
            next = closingIndex + 2;
        } else {
            // The closing node was the last one and was used up whole, so no current node is left
            // to append.
            break;
        }
    }
    return joined;
}

} // namespace InlineSplitter
