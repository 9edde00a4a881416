#pragma once

#include <QString>
#include <QStringView>
#include <QTextBoundaryFinder>

// Trimming and counting by the character classes that rules about user-visible text speak of.
namespace TextRules {

// Tab or a Unicode space separator (space, no-break space, em space, ideographic space, ...);
// line ends are not horizontal space.
inline bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

// `text` without the characters at either end for which `isTrimmed` holds.
template <typename Predicate> QStringView trimmedWhere(QStringView text, Predicate isTrimmed)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isTrimmed(text[start]))
        ++start;
    while (end > start && isTrimmed(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// `text` without `character` at either end.
inline QString trimmedOf(QStringView text, QChar character)
{
    return trimmedWhere(text, [character](QChar c) { return c == character; }).toString();
}

inline QString trimmedHorizontally(QStringView text)
{
    return trimmedWhere(text, isHorizontalSpace).toString();
}

// Only the ASCII space and the tab, as the import formats define their blanks.
inline QString trimmedSpacesAndTabs(QStringView text)
{
    return trimmedWhere(text, [](QChar c) { return c == u' ' || c == u'\t'; }).toString();
}

// White space and line ends of every kind (QChar::isSpace: tab to carriage return, NEL, and the
// Unicode space, line and paragraph separators).
inline QString trimmedWhitespaceAndNewlines(const QString &text)
{
    return text.trimmed();
}

// The number of characters as a reader sees them (extended grapheme clusters): an emoji with its
// modifiers is one.
inline qsizetype characterCount(QStringView text)
{
    qsizetype count = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.constData(), text.size());
    while (graphemes.toNextBoundary() > 0)
        ++count;
    return count;
}

} // namespace TextRules
