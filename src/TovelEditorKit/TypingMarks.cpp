/*
 * Remembers inline marks switched on at a caret until text is typed there. toggle gathers them for
 * one location, applies tells whether an insertion should take them, and wrapping builds the
 * marked text. The last two change nothing, so the marks stay until clear or a further toggle. An
 * empty list goes with a location of notFound.
 */
#include "TovelEditorKit/TypingMarks.h"

#include <QStringView>

void TypingMarks::toggle(const InlineMark &mark, qsizetype at)
{
    if (at != location) {
        marks.clear();
        location = at;
    }
    if (const qsizetype index = marks.indexOf(mark); index >= 0)
        marks.removeAt(index);
    else
        marks.append(mark);
    if (marks.isEmpty())
        location = notFound;
}

void TypingMarks::clear()
{
    marks.clear();
    location = notFound;
}

bool TypingMarks::applies(TextRange range, const QString &typed) const
{
    if (range.length != 0 || range.location != location || marks.isEmpty() || typed.isEmpty())
        return false;
    // Decoded to UTF-32 so that a surrogate pair counts as one character. The first one alone
    // decides: "a b" is wrapped, " a" is not.
    const char32_t first = QStringView(typed).toUcs4().value(0);
    return !QChar::isSpace(first) && first != U'\u0085' && first != U'\u2028' && first != U'\u2029';
}

TypingMarks::Wrapped TypingMarks::wrapping(const QString &text) const
{
    QString openings;
    QString closings;
    for (const InlineMark &mark : marks) {
        openings += mark.opening;
        // Prepending nests the marks: A then B gives A's opening, B's opening, the text, B's
        // closing, A's closing. The returned offset lies just after the text, before the closings.
        closings.prepend(mark.closing);
    }
    return {openings + text + closings, openings.size() + text.size()};
}

namespace {

bool isWordUnit(QChar c)
{
    if (c.isSurrogate())
        return false;
    return c.isLetterOrNumber() || c == u'\'' || c == QChar(0x2019);
}

} // namespace

std::optional<TextRange> TypingMarks::wordRange(qsizetype offset, const QString &text)
{
    if (offset <= 0 || offset >= text.size())
        return std::nullopt;
    // Both neighbours must belong to a word, so a caret at a word's edge gives nothing: in
    // "don't", offset 3 gives 0 to 5.
    if (!isWordUnit(text.at(offset - 1)) || !isWordUnit(text.at(offset)))
        return std::nullopt;
    qsizetype start = offset - 1;
    while (start > 0 && isWordUnit(text.at(start - 1)))
        --start;
    qsizetype end = offset + 1;
    while (end < text.size() && isWordUnit(text.at(end)))
        ++end;
    return TextRange::fromBounds(start, end);
}

std::optional<InlineMark> TypingMarks::emptyPair(const QString &text, qsizetype caretOffset)
{
    for (const InlineMark &mark : {InlineMark::bold, InlineMark::italic, InlineMark::strikethrough, InlineMark::highlight,
                                   InlineMark::code, InlineMark::underline}) {
        // The text must be exactly one opening and closing with the caret between them; the first
        // match in the list wins.
        if (mark.opening + mark.closing == text && mark.opening.size() == caretOffset)
            return mark;
    }
    return std::nullopt;
}
