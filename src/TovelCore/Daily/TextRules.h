#pragma once

#include <QString>
#include <QTextBoundaryFinder>

// Trimming and counting by the character classes that rules about user-visible text speak of.
namespace TextRules {

// Tab or a Unicode space separator (space, no-break space, em space, ideographic space, ...);
// line ends are not horizontal space.
inline bool isHorizontalSpace(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

inline QString trimmedHorizontally(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isHorizontalSpace(text[start]))
        ++start;
    while (end > start && isHorizontalSpace(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

// Only the ASCII space and the tab, as the import formats define their blanks.
inline QString trimmedSpacesAndTabs(QStringView text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && (text[start] == u' ' || text[start] == u'\t'))
        ++start;
    while (end > start && (text[end - 1] == u' ' || text[end - 1] == u'\t'))
        --end;
    return text.mid(start, end - start).toString();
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
