#include "Shared/MarkdownSyntax/MarkdownMathSyntax.h"

#include "TovelCore/Support/LetterMarkOrNumber.h"
#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextRules.h"

#include <algorithm>
#include <map>
#include <optional>

namespace MarkdownMathSyntax {

namespace {

struct Pattern {
    Regex regex;
    bool isDisplay = false;
};

// Tried in this order: an earlier row's span blocks any later candidate over it.
const QList<Pattern> &patterns()
{
    static const QList<Pattern> table = [] {
        const Pattern rows[] = {
            {Regex(QStringLiteral("\\$\\$(.+?)\\$\\$"), Regex::DotMatchesLineSeparators), true},
            {Regex(QStringLiteral("\\\\\\[(.+?)\\\\\\]"), Regex::DotMatchesLineSeparators), true},
            {Regex(QStringLiteral("\\$([^\\$\\n]+?)\\$")), false},
            {Regex(QStringLiteral("\\\\\\((.+?)\\\\\\)")), false},
        };
        QList<Pattern> compiled;
        for (const Pattern &row : rows) {
            if (row.regex.isValid())
                compiled.append(row);
        }
        return compiled;
    }();
    return table;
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

QList<Span> spans(const QString &text)
{
    QList<Span> accepted;
    if (text.isEmpty())
        return accepted;
    TakenRanges taken;
    for (const Pattern &pattern : patterns()) {
        // The engine's ordinary matches: a candidate refused for its neighbours or its blank
        // content is not searched again inside. One that runs into an accepted span resumes the
        // search after that span, so the closing delimiter of "$$a$$" cannot swallow the opening
        // one of a following "$b$".
        qsizetype from = 0;
        while (from < text.size()) {
            std::optional<qsizetype> resume;
            pattern.regex.forEachMatch(text, TextRange(from, text.size() - from), Regex::WithTransparentBounds,
                                       [&](const Regex::Match &match) {
                const TextRange range = match.range();
                if (const std::optional<qsizetype> end = taken.overlapEnd(range)) {
                    resume = std::max(*end, range.location + 1);
                    return false;
                }
                if (!pattern.isDisplay && gluedToWord(text, range))
                    return true;
                const QString latex = TextRules::trimmedWhitespaceAndNewlines(match.captured(text, 1));
                if (latex.isEmpty())
                    return true;
                accepted.append({range, latex, pattern.isDisplay});
                taken.add(range);
                return true;
            });
            if (!resume)
                break;
            from = *resume;
        }
    }
    std::stable_sort(accepted.begin(), accepted.end(),
                     [](const Span &a, const Span &b) { return a.range.location < b.range.location; });
    return accepted;
}

} // namespace MarkdownMathSyntax
