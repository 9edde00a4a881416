/*
 * Decides whether a just typed quote or hyphen turns into a typographic mark, and builds the edit
 * that does it. The main path checks the trigger and the empty selection, reads the character
 * before the caret, asks whether the Markdown around the spot allows a change, and picks the mark
 * from that preceding character. Front matter and fences are tested with the whole text, inline
 * syntax with the caret's line up to the caret. Nothing is kept between calls.
 */
#include "TovelCore/Editing/SmartPunctuation.h"

#include "TovelCore/Markdown/MarkdownEditingContext.h"
#include "TovelCore/Support/TextLines.h"

#include <QTextBoundaryFinder>

namespace SmartPunctuation {

namespace {

// Joins a surrogate pair into one code point, so that a letter outside the Basic Multilingual
// Plane is classified as a letter. Empty text gives 0, and a lone surrogate is returned as it is.
char32_t firstCodePoint(QStringView text)
{
    if (text.isEmpty())
        return 0;
    if (text.at(0).isHighSurrogate() && text.size() > 1 && text.at(1).isLowSurrogate())
        return QChar::surrogateToUcs4(text.at(0), text.at(1));
    return text.at(0).unicode();
}

// The user-perceived character that ends at `offset`; absent at the start.
std::optional<QString> characterBefore(const QString &text, qsizetype offset)
{
    if (offset <= 0)
        return std::nullopt;
    // Characters are short: a window before the offset is enough to find where this one starts.
    const qsizetype windowStart = std::max<qsizetype>(0, offset - 64);
    const QString window = text.mid(windowStart, offset - windowStart);
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, window);
    characters.toEnd();
    const qsizetype start = characters.toPreviousBoundary();
    return window.mid(start < 0 ? 0 : start);
}

bool isLetterOrNumber(const QString &character)
{
    const char32_t cp = firstCodePoint(character);
    return QChar::isLetter(cp) || QChar::isNumber(cp);
}

TextRange lineAround(const QString &text, qsizetype offset)
{
    return TextLines::lineRange(text, offset);
}

// The text from the start of the offset's line to the offset.
QStringView lineBefore(const QString &text, qsizetype offset)
{
    const qsizetype start = lineAround(text, offset).location;
    return QStringView(text).mid(start, std::max<qsizetype>(offset - start, 0));
}

// True when `before` has `open` and no `close` after its last `open`.
bool isInsideUnclosed(QStringView before, QLatin1String open, QLatin1String close)
{
    // Only the last opener counts: in "[a](b) c" a closer follows it, so the span is finished,
    // while "[a](b" is still open.
    const qsizetype at = before.lastIndexOf(open);
    return at >= 0 && !before.mid(at + open.size()).contains(close);
}

QString lineContents(const QString &text, TextRange line)
{
    qsizetype end = line.end();
    while (end > line.location && TextLines::isLineSeparator(text.at(end - 1)))
        --end;
    return text.mid(line.location, end - line.location);
}

} // namespace

bool isTrigger(const QString &typed)
{
    return typed == QLatin1String("\"") || typed == QLatin1String("'") || typed == QLatin1String("-");
}

bool opens(const std::optional<QString> &previous)
{
    if (!previous)
        return true;
    const char32_t cp = firstCodePoint(*previous);
    if (QChar::isSpace(cp) || (cp >= 0x0A && cp <= 0x0D) || cp == 0x85 || cp == 0x2028 || cp == 0x2029)
        return true;
    static const QString openers = QStringLiteral("([{<\u201C\u2018-\u2013\u2014/");
    // The size test keeps a bracket followed by a combining mark, which is one character of two
    // UTF-16 units, from counting as an opener.
    return previous->size() == 1 && openers.contains(previous->at(0));
}

bool isInFrontmatter(const QString &text, qsizetype caret)
{
    if (text.size() < 3 || !text.startsWith(QLatin1String("---")))
        return false;
    TextRange line = lineAround(text, 0);
    if (lineContents(text, line).trimmed() != QLatin1String("---"))
        return false;
    while (line.end() < text.size()) {
        line = lineAround(text, line.end());
        const QString trimmed = lineContents(text, line).trimmed();
        if (trimmed == QLatin1String("---") || trimmed == QLatin1String("..."))
            return caret < line.end();
        // An empty line range would not move line.end() forward, so the loop has to stop here.
        if (line.isEmpty())
            break;
    }
    // No closing line: the block runs to the end of the text.
    return true;
}

bool allowsSubstitution(const QString &text, qsizetype offset)
{
    const qsizetype at = std::clamp<qsizetype>(offset, 0, text.size());
    if (isInFrontmatter(text, at) || MarkdownEditingContext::isInsideFence(text, at))
        return false;
    const QStringView before = lineBefore(text, at);
    // An odd number of backticks before the caret on this line means a code span is open: "a `b"
    // has one, "a `b` c" has two.
    if (before.count(u'`') % 2 == 1)
        return false;
    return !isInsideUnclosed(before, QLatin1String("]("), QLatin1String(")"))
        && !isInsideUnclosed(before, QLatin1String("[["), QLatin1String("]]"))
        && !isInsideUnclosed(before, QLatin1String("<"), QLatin1String(">"));
}

bool allowsDash(const QString &text, qsizetype offset)
{
    if (!allowsSubstitution(text, offset))
        return false;
    const qsizetype at = std::clamp<qsizetype>(offset, 0, text.size());
    if (lineAround(text, at).of(text).contains(u'|'))
        return false;
    // List markers, rules, setext underlines and frontmatter fences keep their hyphens.
    for (QChar c : lineBefore(text, at)) {
        // One other character before the hyphen is enough: the hyphen in "a-" may become a dash,
        // while the last one in a line "- -" may not.
        if (c != u'-' && c != u' ' && c != u'\t')
            return true;
    }
    return false;
}

std::optional<EditorEdit> edit(const QString &typed, TextRange selection, const QString &text)
{
    if (!isTrigger(typed) || !selection.isEmpty())
        return std::nullopt;
    const qsizetype p = std::clamp<qsizetype>(selection.location, 0, text.size());
    const std::optional<QString> prev = characterBefore(text, p);
    // Each mark is one UTF-16 unit, so the caret goes to p + 1.
    const auto insert = [p](QChar mark) { return EditorEdit{{p, 0}, QString(mark), {p + 1, 0}}; };

    if (typed == QLatin1String("\"")) {
        if (!allowsSubstitution(text, p))
            return std::nullopt;
        return insert(opens(prev) ? QChar(0x201C) : QChar(0x201D));
    }
    if (typed == QLatin1String("'")) {
        if (!allowsSubstitution(text, p))
            return std::nullopt;
        if (prev && isLetterOrNumber(*prev))
            return insert(QChar(0x2019));
        return insert(opens(prev) ? QChar(0x2018) : QChar(0x2019));
    }
    // A hyphen after a hyphen: the one before the caret becomes the dash, and a third stays a hyphen.
    if (prev != QStringLiteral("-") || !allowsDash(text, p - 1) || (p >= 2 && text.at(p - 2) == u'-'))
        return std::nullopt;
    // The second hyphen is not inserted but absorbed by the replacement. With "a-" and p = 2 the
    // range is {1, 1}, the text becomes "a—" and the caret stays at 2, since one unit replaces
    // one.
    return EditorEdit{{p - 1, 1}, QStringLiteral("\u2014"), {p, 0}};
}

} // namespace SmartPunctuation
