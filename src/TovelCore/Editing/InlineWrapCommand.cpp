/*
 * Computes the edit that puts inline marks around a selection or takes them away, without changing
 * the text itself. `apply` and `toggle` both begin with `wrapRange`, which narrows the selection
 * to the part to be marked; `toggle` then looks for the pair just inside and just outside that
 * range and falls back to `apply`. The edited range counts in the old text, the returned selection
 * in the new one.
 */
#include "TovelCore/Editing/InlineWrapCommand.h"

#include "TovelCore/Editing/BlockFormatCommand.h"
#include "TovelCore/Support/TextLines.h"

#include <ostream>

namespace InlineWrapCommand {

namespace {

bool isBlank(QChar c) { return !c.isSurrogate() && c.isSpace(); }

// A pair whose opening equals its closing and repeats one unit ("**", "`"): such marks are told
// apart by the length of the run they stand in.
bool isRepeatedUnit(const InlineMark &mark)
{
    if (mark.opening.isEmpty() || mark.opening != mark.closing)
        return false;
    const QChar unit = mark.opening.at(0);
    return std::all_of(mark.opening.begin(), mark.opening.end(), [unit](QChar c) { return c == unit; });
}

// True when the marks at `opening` and `closing` stand in runs of their own width (or of three,
// where bold and italic are written together).
bool runTestPasses(const InlineMark &mark, const QString &text, qsizetype opening, qsizetype closing)
{
    if (!isRepeatedUnit(mark))
        return true;
    const qsizetype width = mark.opening.size();
    const QChar unit = mark.opening.at(0);
    const qsizetype before = runLength(text, opening, unit);
    const qsizetype after = runLength(text, closing, unit);
    if (before != after)
        return false;
    // Italic on `**a**` finds a `*` at both ends, but the runs are 2 long, so bold is not taken
    // for italic; in `***a***` the runs are 3 and either pair can come off.
    return before == width || (width <= 2 && before == 3);
}

} // namespace

TextRange wrapRange(const QString &text, TextRange selection)
{
    const qsizetype length = text.size();
    const qsizetype a = std::min(std::max<qsizetype>(selection.location, 0), length);
    qsizetype e = std::min(std::max(a, selection.location + selection.length), length);
    const TextRange line = TextLines::lineRange(text, TextRange(a, 0));
    QString lineText = line.of(text);
    lineText.remove(u'\n');
    const qsizetype contentStart = line.location + BlockFormatCommand::prefixLength(lineText);
    // The start moves past the block prefix but stops at the end, so a selection lying wholly in
    // the prefix becomes an empty range at its own end.
    qsizetype s = std::min(std::max(a, contentStart), e);
    if (std::max(a, contentStart) < e) {
        while (s < e && isBlank(text.at(s)))
            ++s;
    }
    if (s < e) {
        while (e > s && isBlank(text.at(e - 1)))
            --e;
    }
    return TextRange::fromBounds(s, e);
}

Result apply(const InlineMark &mark, const QString &text, TextRange selection)
{
    const TextRange range = wrapRange(text, selection);
    const qsizetype opening = mark.opening.size();
    return {mark.opening + range.of(text) + mark.closing, range, TextRange(range.location + opening, range.length)};
}

Result apply(const QString &marker, const QString &text, TextRange selection)
{
    return apply(InlineMark(marker), text, selection);
}

Result toggle(const InlineMark &mark, const QString &text, TextRange selection)
{
    const TextRange range = wrapRange(text, selection);
    const qsizetype s = range.location;
    const qsizetype n = range.length;
    const qsizetype p = mark.opening.size();
    const qsizetype c = mark.closing.size();
    const QStringView view(text);
    // The length test keeps one mark from serving as both opening and closing: `**` alone has n =
    // 2, below 2 + 2.
    if (n >= p + c && view.mid(s, p) == mark.opening && view.mid(s + n - c, c) == mark.closing
        && runTestPasses(mark, text, s, s + n - c)) {
        return {text.mid(s + p, n - p - c), range, TextRange(s, n - p - c)};
    }
    // The marks stand outside the range: with `ab` selected at (2, 2) in `**ab**`, the edit covers
    // (0, 6) and the selection moves left to (0, 2).
    if (s >= p && s + n + c <= text.size() && view.mid(s - p, p) == mark.opening && view.mid(s + n, c) == mark.closing
        && runTestPasses(mark, text, s - p, s + n)) {
        return {text.mid(s, n), TextRange(s - p, n + p + c), TextRange(s - p, n)};
    }
    return apply(mark, text, selection);
}

qsizetype runLength(const QString &text, qsizetype containing, QChar unit)
{
    if (containing < 0 || containing >= text.size() || text.at(containing) != unit)
        return 0;
    // Counts in both directions, so every index within a run gives the same length.
    qsizetype start = containing;
    while (start > 0 && text.at(start - 1) == unit)
        --start;
    qsizetype end = containing + 1;
    while (end < text.size() && text.at(end) == unit)
        ++end;
    return end - start;
}

} // namespace InlineWrapCommand

void PrintTo(const InlineWrapCommand::Result &result, std::ostream *os)
{
    *os << "Result{\"" << result.replacement.toStdString() << "\" edited (" << result.editedRange.location << ", "
        << result.editedRange.length << ") sel (" << result.selection.location << ", " << result.selection.length
        << ")}";
}
