/*
 * Finds a query's words in one note and turns the hits into short lines for display. matchRanges
 * takes the plain words from SearchQueryParser::washTokens, looks each up in a folded copy of the
 * text and maps accepted hits back to the original. scan adds line numbers from lineStarts and a
 * shortened line from context, and attributed splits such a line into plain and marked runs.
 */
#include "TovelCore/Search/SearchOccurrences.h"

#include "TovelCore/Markdown/TovelParser.h"
#include "TovelCore/Search/SearchQueryParser.h"
#include "TovelCore/Support/FoldedText.h"
#include "TovelCore/Support/Regex.h"
#include "TovelCore/Support/TextRules.h"

#include <algorithm>

namespace SearchOccurrences {

namespace {

constexpr qsizetype contextUnits = 60;
const QString cutMark = QString(QChar(0x2026));

QList<TextRange> imageSpans(const QString &text)
{
    static const Regex image(TovelParser::imagePatternSource);
    QList<TextRange> spans;
    // No spans means that no match is excluded; the substring test spares texts without images the
    // regex run.
    if (!text.contains(QLatin1String("![")) || !image.isValid())
        return spans;
    for (const Regex::Match &m : image.matches(text))
        spans.append(m.range());
    return spans;
}

bool isAlphanumeric(QChar c)
{
    return c.isLetterOrNumber() || c.isMark();
}

bool startsAWord(qsizetype location, const QString &text)
{
    if (location == 0)
        return true;
    const QChar before = text[location - 1];
    // Half of a surrogate pair cannot be classified alone, so whatever follows a character beyond
    // U+FFFF counts as a word start.
    if (before.isSurrogate())
        return true;
    return !isAlphanumeric(before);
}

// Wider than isLineTerminator by U+000B and U+000C: these do not break a line, but context strips
// them from its end.
bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isLineTerminator(QChar c)
{
    const char16_t u = c.unicode();
    return u == '\n' || u == '\r' || u == 0x85 || u == 0x2028 || u == 0x2029;
}

bool isBlank(QChar c)
{
    return TextRules::isHorizontalSpace(c);
}

// The starts of the lines, as the platform's line enumeration sees them (CR LF is one break).
QList<qsizetype> lineStarts(const QString &text)
{
    QList<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isLineTerminator(text[i]))
            continue;
        // Stepping over the LF keeps CR LF one break: "a\r\nb" gives the starts 0 and 3.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        starts.append(i + 1);
    }
    return starts;
}

std::pair<QString, TextRange> context(TextRange range, const QString &text)
{
    qsizetype lineStart = range.location;
    while (lineStart > 0 && !isLineTerminator(text[lineStart - 1]))
        --lineStart;
    qsizetype lineEnd = range.location;
    while (lineEnd < text.size() && !isLineTerminator(text[lineEnd]))
        ++lineEnd;
    while (lineEnd > lineStart && isNewline(text[lineEnd - 1]) && !text[lineEnd - 1].isSurrogate())
        --lineEnd;

    qsizetype start = lineStart;
    QString prefix;
    // Up to 60 units before the match stay whole; from 61 on they are cut. A match at 100 in a
    // line starting at 0 gives start 40 and a cut mark.
    if (range.location - lineStart >= contextUnits + 1) {
        start = range.location - contextUnits;
        prefix = cutMark;
    }
    qsizetype end = std::max(lineEnd, start);
    QString suffix;
    if (lineEnd - range.end() >= contextUnits + 1) {
        end = range.end() + contextUnits;
        suffix = cutMark;
    }
    const QString piece = text.mid(start, end - start);
    qsizetype leading = 0;
    while (leading < piece.size() && isBlank(piece[leading]))
        ++leading;
    qsizetype trailing = piece.size();
    while (trailing > leading && isBlank(piece[trailing - 1]))
        --trailing;
    const QString line = prefix + piece.mid(leading, trailing - leading) + suffix;
    // Rebases the match onto the shortened line: location 100, start 40, no blanks trimmed and a
    // one-unit cut mark give 61.
    return {line, TextRange(range.location - start - leading + prefix.size(), range.length)};
}

} // namespace

QList<TextRange> matchRanges(const QString &query, const QString &text, int limit)
{
    limit = std::max(0, limit);
    QList<TextRange> ranges;
    const QStringList words = SearchQueryParser::washTokens(query);
    if (words.isEmpty() || limit == 0)
        return ranges;
    // Matching runs on a folded copy (canonical composition, full case folding); ranges are
    // mapped back, so they stay exact in the text also where folding changes lengths.
    const FoldedText folded(text);
    const QList<TextRange> images = imageSpans(text);
    for (const QString &queryWord : words) {
        const QString word = FoldedText::folded(queryWord);
        qsizetype position = 0;
        while (position < folded.text().size()) {
            const std::optional<TextRange> found = folded.find(word, position);
            if (!found)
                break;
            // Advancing before the checks below keeps a rejected hit from being found again
            // without end.
            position = found->end();
            const TextRange range = folded.originalRange(*found);
            // Images are spans of the original text, so they are tested against the mapped range,
            // while the word-start test needs the folded offset.
            if (std::any_of(images.begin(), images.end(), [&](TextRange image) { return image.intersects(range); }))
                continue;
            if (!startsAWord(found->location, folded.text()))
                continue;
            ranges.append(range);
            if (ranges.size() >= limit)
                break;
        }
        if (ranges.size() >= limit)
            break;
    }
    // Hits were gathered word by word. For the query "note notes" two ranges can share a location,
    // and the stable sort keeps those in query order.
    std::stable_sort(ranges.begin(), ranges.end(), [](TextRange a, TextRange b) { return a.location < b.location; });
    return ranges;
}

QList<Occurrence> scan(const QString &query, const QString &text, int limit)
{
    limit = std::max(0, limit);
    const QList<TextRange> ranges = matchRanges(query, text, limit * 2);
    const QList<qsizetype> starts = lineStarts(text);
    QList<Occurrence> occurrences;
    for (qsizetype j = 0; j < std::min<qsizetype>(limit, ranges.size()); ++j) {
        const TextRange range = ranges[j];
        // The number of starts at or before the match is its line number: with starts 0 and 3,
        // location 3 gives 2.
        const auto after = std::upper_bound(starts.begin(), starts.end(), range.location);
        const int lineNumber = int(after - starts.begin());
        auto [line, inLine] = context(range, text);
        occurrences.append({int(j), lineNumber, std::move(line), inLine});
    }
    return occurrences;
}

QList<SnippetMarkup::Run> attributed(const Occurrence &occurrence)
{
    const TextRange match = occurrence.matchInLine;
    const QString &line = occurrence.line;
    if (match.location < 0 || match.end() > line.size() || match.length < 0)
        return {{line, false}};
    // Empty parts are left out, and the runs joined give the line again: "see note here" with a
    // match at 4, length 4, gives "see ", "note" and " here".
    QList<SnippetMarkup::Run> runs;
    if (match.location > 0)
        runs.append({line.left(match.location), false});
    if (match.length > 0)
        runs.append({line.mid(match.location, match.length), true});
    if (match.end() < line.size())
        runs.append({line.mid(match.end()), false});
    return runs;
}

} // namespace SearchOccurrences
