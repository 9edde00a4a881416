/*
 * Finds line and paragraph bounds by scanning for terminators, keeping no state between calls. The
 * "\n" functions search for that character directly, while paragraphRange() and lineRange() share
 * enclosing(), which relies on terminatorLength() to tell what breaks. Positions outside the text
 * are clamped, or give 0 in terminatorLength().
 */
#include "TovelCore/Support/TextLines.h"

namespace TextLines {

QStringList split(const QString &text)
{
    return text.split(QLatin1Char('\n'));
}

QList<TextRange> ranges(const QString &text)
{
    QList<TextRange> result;
    qsizetype start = 0;
    for (;;) {
        const qsizetype feed = text.indexOf(QLatin1Char('\n'), start);
        if (feed < 0) {
            // What follows the last feed is a range even when empty: "a\n" gives {0, 1} and {2,
            // 0}.
            result.append(TextRange::fromBounds(start, text.size()));
            return result;
        }
        result.append(TextRange::fromBounds(start, feed));
        start = feed + 1;
    }
}

qsizetype lineIndex(const QString &text, qsizetype position)
{
    const qsizetype stop = std::clamp<qsizetype>(position, 0, text.size());
    return QStringView(text).left(stop).count(QLatin1Char('\n'));
}

TextRange lineAt(const QString &text, qsizetype position, bool withTerminator)
{
    const qsizetype at = std::clamp<qsizetype>(position, 0, text.size());
    // Searching from at - 1 skips a feed at the position itself. Position 0 is handled apart
    // because lastIndexOf() reads -1 as the last character. With no feed found, -1 + 1 gives 0.
    const qsizetype start = at == 0 ? 0 : text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1;
    qsizetype stop = text.indexOf(QLatin1Char('\n'), at);
    if (stop < 0)
        stop = text.size();
    else if (withTerminator)
        stop += 1;
    return TextRange::fromBounds(start, stop);
}

bool isParagraphSeparator(QChar c)
{
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r' || u == 0x2029 || u == 0x0085;
}

bool isLineSeparator(QChar c)
{
    return isParagraphSeparator(c) || c.unicode() == 0x2028;
}

qsizetype terminatorLength(const QString &text, qsizetype index, bool lineSeparatorBreaks)
{
    if (index < 0 || index >= text.size())
        return 0;
    const QChar c = text.at(index);
    // Only the CR looks ahead, so asking at the LF of a CRLF gives 1.
    if (c == QLatin1Char('\r'))
        return index + 1 < text.size() && text.at(index + 1) == QLatin1Char('\n') ? 2 : 1;
    if (isParagraphSeparator(c) || (lineSeparatorBreaks && c.unicode() == 0x2028))
        return 1;
    return 0;
}

static TextRange enclosing(const QString &text, TextRange range, bool lineSeparatorBreaks)
{
    const TextRange r = range.clamped(text.size());
    auto breaks = [&](qsizetype i) { return terminatorLength(text, i, lineSeparatorBreaks) > 0; };
    qsizetype start = r.location;
    // A position between CR and LF belongs to the paragraph that the CRLF ends.
    if (start > 0 && start < text.size() && text.at(start - 1) == QLatin1Char('\r') && text.at(start) == QLatin1Char('\n'))
        --start;
    while (start > 0 && !breaks(start - 1))
        --start;
    // The end is that of the paragraph holding the last unit covered (an empty range: its location).
    qsizetype stop = r.isEmpty() ? r.location : r.end() - 1;
    while (stop < text.size() && !breaks(stop))
        ++stop;
    // For "ab\r\ncd" and an empty range at 3, start steps back to 2 and then walks to 0, while
    // stop rests on the LF and moves to 4, giving {0, 4}.
    stop += terminatorLength(text, stop, lineSeparatorBreaks);
    return TextRange::fromBounds(start, std::max(stop, r.end()));
}

TextRange paragraphRange(const QString &text, TextRange range)
{
    return enclosing(text, range, false);
}

TextRange lineRange(const QString &text, TextRange range)
{
    return enclosing(text, range, true);
}

qsizetype paragraphContentsEnd(const QString &text, qsizetype start)
{
    qsizetype i = std::clamp<qsizetype>(start, 0, text.size());
    // A start that is already on a terminator is returned unchanged, as the paragraph is empty.
    while (i < text.size() && !isParagraphSeparator(text.at(i)))
        ++i;
    return i;
}

} // namespace TextLines
