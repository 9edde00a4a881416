#include "Shared/MarkdownSyntax/MarkdownMathSyntax.h"

#include "TovelCore/Support/LetterMarkOrNumber.h"
#include "TovelCore/Support/TextRules.h"

#include <algorithm>
#include <map>
#include <optional>

namespace MarkdownMathSyntax {

namespace {

// The four kinds of span, tried in this order: an earlier row's span blocks any later candidate
// over it. Each row is the regular expression of its comment; the search below finds exactly that
// pattern's matches, jumping from one opening delimiter to the next instead of trying every
// position of a long note with the engine.
enum class Row {
    dollars,  // \$\$(.+?)\$\$ with the dot matching line ends
    brackets, // \\\[(.+?)\\\] with the dot matching line ends
    dollar,   // \$([^\$\n]+?)\$
    parens,   // \\\((.+?)\\\) with the dot stopping at line ends
};
constexpr Row rows[] = {Row::dollars, Row::brackets, Row::dollar, Row::parens};

bool isDisplay(Row row) { return row == Row::dollars || row == Row::brackets; }

// What the engine's dot does not match without the option that makes it match line ends.
bool isLineTerminator(char16_t c) { return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029; }

// The first `first` followed by `second` at or after `from`. Searching for the rarer single
// character runs at memory speed, where a two-character search runs several times slower; on a
// note of megabytes that difference is the cost of a keystroke.
qsizetype indexOfPair(QStringView text, char16_t first, char16_t second, qsizetype from)
{
    for (qsizetype p = text.indexOf(QChar(first), from); p >= 0 && p + 1 < text.size(); p = text.indexOf(QChar(first), p + 1)) {
        if (text[p + 1] == second)
            return p;
    }
    return -1;
}

struct Candidate {
    TextRange range;
    TextRange content;
};

// The first match of the row's pattern starting at or after `from`, as the engine's search over
// the rest of the text finds it. The content is at least one character and ends at the first
// closing delimiter after it (the lazy quantifier); a delimiter cannot sit inside a surrogate pair,
// so counting in UTF-16 units finds the same ends as counting in code points.
std::optional<Candidate> nextCandidate(QStringView text, Row row, qsizetype from)
{
    const qsizetype n = text.size();
    switch (row) {
    case Row::dollars:
    case Row::brackets: {
        const char16_t lead = row == Row::dollars ? u'$' : u'\\';
        const char16_t open = row == Row::dollars ? u'$' : u'[';
        const char16_t close = row == Row::dollars ? u'$' : u']';
        const qsizetype p = indexOfPair(text, lead, open, from);
        if (p < 0)
            return std::nullopt;
        // Any later opening needs a closing further on still: none here means none at all.
        const qsizetype q = p + 3 <= n ? indexOfPair(text, lead, close, p + 3) : -1;
        if (q < 0)
            return std::nullopt;
        return Candidate{TextRange::fromBounds(p, q + 2), TextRange::fromBounds(p + 2, q)};
    }
    case Row::dollar:
        for (qsizetype p = text.indexOf(u'$', from); p >= 0; p = text.indexOf(u'$', p + 1)) {
            qsizetype q = p + 1;
            while (q < n && text[q] != u'$' && text[q] != u'\n')
                ++q;
            if (q > p + 1 && q < n && text[q] == u'$')
                return Candidate{TextRange::fromBounds(p, q + 1), TextRange::fromBounds(p + 1, q)};
        }
        return std::nullopt;
    case Row::parens:
        for (qsizetype p = indexOfPair(text, u'\\', u'(', from); p >= 0; p = indexOfPair(text, u'\\', u'(', p + 1)) {
            if (p + 2 >= n || isLineTerminator(text[p + 2].unicode()))
                continue;
            for (qsizetype q = p + 3; q + 1 < n; ++q) {
                if (isLineTerminator(text[q - 1].unicode()))
                    break;
                if (text[q] == u'\\' && text[q + 1] == u')')
                    return Candidate{TextRange::fromBounds(p, q + 2), TextRange::fromBounds(p + 2, q)};
            }
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// The accepted ranges by location. They never overlap, so their ends are ordered too, and the
// ranges a candidate overlaps are neighbours.
class TakenRanges {
public:
    // The end of the last accepted range that shares a unit with `range`; nothing when none does.
    std::optional<qsizetype> overlapEnd(TextRange range) const
    {
        if (range.isEmpty())
            return std::nullopt;
        auto after = m_ranges.lower_bound(range.end());
        if (after == m_ranges.begin())
            return std::nullopt;
        const auto last = std::prev(after);
        return last->second > range.location ? std::optional(last->second) : std::nullopt;
    }
    void add(TextRange range) { m_ranges.emplace(range.location, range.end()); }

private:
    std::map<qsizetype, qsizetype> m_ranges; // location → end
};

// A unit on either side that is half of a surrogate pair never refuses a span.
bool gluedToWord(const QString &text, TextRange range)
{
    if (range.location > 0) {
        const QChar before = text.at(range.location - 1);
        if (!before.isSurrogate() && isLetterMarkOrNumber(before.unicode()))
            return true;
    }
    if (range.end() < text.size()) {
        const QChar after = text.at(range.end());
        if (!after.isSurrogate() && after.category() == QChar::Number_DecimalDigit)
            return true;
    }
    return false;
}

} // namespace

namespace {

QList<Span> scan(const QString &text)
{
    QList<Span> accepted;
    if (text.isEmpty())
        return accepted;
    TakenRanges taken;
    for (const Row row : rows) {
        // The engine's ordinary matches: a candidate refused for its neighbours or its blank
        // content is not searched again inside. One that runs into an accepted span resumes the
        // search after that span, so the closing delimiter of "$$a$$" cannot swallow the opening
        // one of a following "$b$".
        const bool display = isDisplay(row);
        qsizetype from = 0;
        while (from < text.size()) {
            const std::optional<Candidate> candidate = nextCandidate(text, row, from);
            if (!candidate)
                break;
            const TextRange range = candidate->range;
            if (const std::optional<qsizetype> end = taken.overlapEnd(range)) {
                from = std::max(*end, range.location + 1);
                continue;
            }
            from = range.end();
            if (!display && gluedToWord(text, range))
                continue;
            const QString latex = TextRules::trimmedWhitespaceAndNewlines(candidate->content.of(text));
            if (latex.isEmpty())
                continue;
            accepted.append({range, latex, display});
            taken.add(range);
        }
    }
    std::stable_sort(accepted.begin(), accepted.end(),
                     [](const Span &a, const Span &b) { return a.range.location < b.range.location; });
    return accepted;
}

} // namespace

QList<Span> spans(const QString &text)
{
    // No memo of the last text asked: holding it kept the editor's text shared, so that the next
    // key copied the whole note. The editor hands the spans it found on to the passes that draw
    // them instead of asking again.
    return scan(text);
}

std::optional<Span> spanAt(const QString &text, TextRange range)
{
    if (range.location < 0 || range.end() > text.size() || range.length < 3)
        return std::nullopt;
    const QStringView whole = QStringView(text).mid(range.location, range.length);
    // Display delimiters first, as the search tries them: an inline "$" span never holds a "$" at
    // either side of its content, so a range opened by "$$" is display math.
    qsizetype delimiter = 0;
    bool display = false;
    if (whole.startsWith(u"$$") && whole.endsWith(u"$$")) {
        delimiter = 2;
        display = true;
    } else if (whole.startsWith(u"\\[") && whole.endsWith(u"\\]")) {
        delimiter = 2;
        display = true;
    } else if (whole.startsWith(u"\\(") && whole.endsWith(u"\\)")) {
        delimiter = 2;
    } else if (whole.startsWith(u'$') && whole.endsWith(u'$')) {
        delimiter = 1;
    } else {
        return std::nullopt;
    }
    if (range.length < 2 * delimiter + 1)
        return std::nullopt;
    const QString latex = TextRules::trimmedWhitespaceAndNewlines(TextRange(range.location + delimiter, range.length - 2 * delimiter).of(text));
    if (latex.isEmpty())
        return std::nullopt;
    return Span{range, latex, display};
}

} // namespace MarkdownMathSyntax
