// The vim engine's text positions and motions.
#include "TovelEditorKit/VimEngine.h"

#include "TovelCore/Support/TextLines.h"
#include "TovelEditorKit/VimText.h"

#include <algorithm>
#include <limits>

using namespace VimText;

namespace {

// The desired column that "$" leaves behind, so that later "j" and "k" keep to the end of each
// line they reach, whatever its length.
constexpr qsizetype largestColumn = std::numeric_limits<qsizetype>::max();

// The last character of a line: where a block caret stands at the line's end.
qsizetype lastCharacter(const VimEngine::LineBounds &line, const QString &text)
{
    // A line without contents has no last character to stand on, so its start is given instead.
    return line.contentsEnd > line.start ? characterBefore(text, line.contentsEnd) : line.start;
}

// The line after `line`, when there is one (the empty line after a final terminator counts).
std::optional<VimEngine::LineBounds> lineBelow(const VimEngine::LineBounds &line, const QString &text)
{
    // In "a\n" the first line has contentsEnd 1 and end 2, which is the text's size, so the empty
    // line at 2 still follows. That empty line has end equal to contentsEnd, so nothing follows it
    // and the walk ends.
    if (line.end < text.size() || (line.end == text.size() && line.end > line.contentsEnd))
        return VimEngine::lineBounds(line.end, text);
    return std::nullopt;
}

std::optional<VimEngine::LineBounds> lineAbove(const VimEngine::LineBounds &line, const QString &text)
{
    // The offset just before a line's start lies in the terminator of the line above, which is
    // enough for lineBounds to find that line.
    if (line.start > 0)
        return VimEngine::lineBounds(line.start - 1, text);
    return std::nullopt;
}

// Down from the first line to line `number` (from 1), never onto the empty line after a final
// terminator; a number past the end gives the last line reached.
VimEngine::LineBounds numberedLine(int number, const QString &text)
{
    VimEngine::LineBounds line = VimEngine::lineBounds(0, text);
    // Stopping once a line's end reaches the text's size is what keeps this off the empty last
    // line: in "a\nb\n" number 9 stops at "b". A number below 2 leaves the first line.
    for (int i = 1; i < number && line.end < text.size(); ++i)
        line = VimEngine::lineBounds(line.end, text);
    return line;
}

// Steps back over blanks, then to the start of the run of one class found there. From 4 in "ab
// cd" it passes the two spaces, meets "b" at 1 and returns 0.
qsizetype wordBackward(qsizetype from, const QString &text)
{
    if (from <= 0)
        return 0;
    qsizetype i = std::min(from, text.size()) - 1;
    while (i > 0 && VimEngine::wordClass(i, text) == 0) {
        if (text.at(i) == u'\n' && text.at(i - 1) == u'\n')
            return i;
        --i;
    }
    const int cls = VimEngine::wordClass(i, text);
    // The loop above leaves a blank here just when it has run down to 0, so the text opens with
    // blanks and its start is the answer.
    if (cls == 0)
        return i;
    while (i > 0 && VimEngine::wordClass(i - 1, text) == cls)
        --i;
    return i;
}

} // namespace

// The clamp lets callers pass the text's size or an offset outside the text. The result keeps
// start <= contentsEnd <= end, with the terminator between the last two.
VimEngine::LineBounds VimEngine::lineBounds(qsizetype offset, const QString &text)
{
    const TextRange range = TextLines::lineRange(text, std::clamp<qsizetype>(offset, 0, text.size()));
    LineBounds line{range.location, range.end(), range.end()};
    if (line.end > line.start) {
        const QChar last = text.at(line.end - 1);
        // A "\r\n" pair is one terminator of two units: "ab\r\n" gives contentsEnd 2 and end 4.
        // The check against the start keeps the look back within this line.
        if (last == u'\n' && line.end - 2 >= line.start && text.at(line.end - 2) == u'\r')
            line.contentsEnd = line.end - 2;
        else if (TextLines::isLineSeparator(last))
            line.contentsEnd = line.end - 1;
    }
    return line;
}

// Moves an offset to where a block caret can stand: on the start of a character, or on an empty
// line.
qsizetype VimEngine::normalized(qsizetype offset, const QString &text)
{
    const qsizetype length = text.size();
    const qsizetype i = std::clamp<qsizetype>(offset, 0, length);
    if (i == length) {
        if (length == 0)
            return 0;
        // After a final "\n" the caret may stay on the empty last line; otherwise it steps back
        // onto a character, so 3 in "abc" becomes 2.
        return text.at(length - 1) == u'\n' ? length : characterBefore(text, length);
    }
    if (text.at(i) == u'\n') {
        const LineBounds line = lineBounds(i, text);
        // A break with contents before it gives way to the character before it: 2 in "ab\ncd"
        // becomes 1. On an empty line the break is the sole place to stand.
        return line.start < line.contentsEnd ? characterBefore(text, i) : i;
    }
    return characterStart(text, i);
}

qsizetype VimEngine::firstNonBlank(qsizetype offset, const QString &text)
{
    const LineBounds line = lineBounds(offset, text);
    qsizetype i = line.start;
    while (i < line.contentsEnd && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    // Stops at the first character that is neither space nor tab, or at the start of an empty
    // line. A line of blanks alone falls through to its last one: "   " gives 2.
    if (i < line.contentsEnd || line.contentsEnd == line.start)
        return i;
    return line.contentsEnd == 0 ? 0 : characterBefore(text, line.contentsEnd);
}

// Sorts a unit into 0 for blanks, 1 for word characters and 2 for the rest; the motions find word
// edges where neighbouring classes differ. An offset outside the text counts as blank.
int VimEngine::wordClass(qsizetype offset, const QString &text)
{
    if (offset < 0 || offset >= text.size())
        return 0;
    const QChar c = text.at(offset);
    if (c == u'\t' || c == u'\n' || c == u'\r' || c == u' ')
        return 0;
    // One unit is judged at a time, so both halves of a surrogate pair and combining marks are put
    // in the word class; otherwise a word could break inside a character.
    if (c == u'_' || c.isSurrogate() || c.isLetterOrNumber() || c.isMark())
        return 1;
    return 2;
}

// Leaves the rest of the current run, then skips blanks. In "foo, bar" it goes from 0 to the comma
// at 3, then to 5.
qsizetype VimEngine::wordForward(qsizetype from, const QString &text)
{
    const qsizetype length = text.size();
    if (from >= length)
        return length;
    qsizetype i = std::max<qsizetype>(0, from);
    if (const int cls = wordClass(i, text); cls != 0) {
        while (i < length && wordClass(i, text) == cls)
            ++i;
    }
    // The test against `from` below lets the caret leave an empty line it already stands on. In
    // "a\n\nb" the first step from 0 stops at 2 and the next goes on to 3.
    for (; i < length; ++i) {
        if (wordClass(i, text) != 0)
            return i;
        // An empty line counts as a word.
        if (i > from && text.at(i) == u'\n' && i > 0 && text.at(i - 1) == u'\n')
            return i;
    }
    return length;
}

// Gives the index of a word's last unit, not the offset after it. The search begins one past
// `from`, so a caret already at a word's end goes to the next: in "ab cd" 0 gives 1, and 1 gives
// 4.
qsizetype VimEngine::wordEnd(qsizetype from, const QString &text)
{
    const qsizetype length = text.size();
    if (length == 0)
        return 0;
    if (from >= length - 1)
        return length - 1;
    qsizetype i = std::max<qsizetype>(0, from) + 1;
    while (i < length && wordClass(i, text) == 0)
        ++i;
    if (i >= length)
        return length - 1;
    while (i + 1 < length && wordClass(i + 1, text) == wordClass(i, text))
        ++i;
    return i;
}

// Trims the common prefix and suffix and returns one replacement for what is left, or nothing for
// equal texts. The range counts in `from`; the new text is cut from `to`.
std::optional<VimEdit> VimEngine::diff(const QString &from, const QString &to)
{
    const qsizetype shorter = std::min(from.size(), to.size());
    qsizetype prefix = 0;
    while (prefix < shorter && from.at(prefix) == to.at(prefix))
        ++prefix;
    if (prefix == from.size() && prefix == to.size())
        return std::nullopt;
    qsizetype suffix = 0;
    // The limit keeps the suffix from overlapping the prefix. From "aa" to "aaa" the prefix takes
    // 2 and the suffix 0, so the edit inserts one "a" at 2.
    while (suffix < shorter - prefix && from.at(from.size() - 1 - suffix) == to.at(to.size() - 1 - suffix))
        ++suffix;
    return VimEdit{TextRange(prefix, from.size() - suffix - prefix), to.mid(prefix, to.size() - suffix - prefix)};
}

// Works out where a key leads without moving the cursor; perform or apply acts on the result. An
// unknown key, or a "j" or "k" that can't be carried out, gives nothing.
std::optional<VimEngine::Motion> VimEngine::motion(QChar key, std::optional<int> count, bool hasOperator,
                                                    const QString &text) const
{
    const int n = count.value_or(1);
    const qsizetype length = text.size();
    const LineBounds line = lineBounds(m_cursor, text);
    qsizetype position = std::clamp<qsizetype>(m_cursor, 0, length);

    switch (key.unicode()) {
    case u'h':
        // The walk stops at the line's start. Hidden characters are jumped within the same step,
        // so the count is spent on visible ones.
        for (int i = 0; i < n && position > line.start; ++i) {
            position = characterBefore(text, position);
            while (isHidden && position > line.start && isHidden(position))
                position = characterBefore(text, position);
        }
        return Motion{position, Kind::exclusive, std::nullopt, false};
    case u'l': {
        // An operator may go up to the line's end, so that "dl" on the "b" of "ab" covers 1 to 2.
        // A bare "l" stops on the last character.
        const qsizetype limit = hasOperator ? line.contentsEnd : lastCharacter(line, text);
        for (int i = 0; i < n && position < limit; ++i) {
            position = std::min(characterEnd(text, position), limit);
            while (isHidden && position < limit && isHidden(position))
                position = std::min(characterEnd(text, position), limit);
        }
        return Motion{position, Kind::exclusive, std::nullopt, false};
    }
    case u'j':
    case u'k': {
        // The remembered column outlives short lines: with column 8, a line of three plain
        // characters puts the caret on its third, and 8 is still handed on for the next step.
        const qsizetype column = m_desiredColumn.value_or(position - line.start);
        LineBounds reached = line;
        bool stopped = false;
        for (int i = 0; i < n; ++i) {
            const std::optional<LineBounds> next = key == u'j' ? lineBelow(reached, text) : lineAbove(reached, text);
            if (!next) {
                // A single step, or any operator, fails as a whole when there is no line to reach.
                // A bare larger count goes as far as it can.
                if (n == 1 || hasOperator)
                    return std::nullopt;
                stopped = true;
                break;
            }
            reached = *next;
        }
        // The end-of-line column is the largest integer; half of it cannot overflow the sum.
        const qsizetype reach = column == largestColumn ? largestColumn / 2 : column;
        const qsizetype target = std::min(lastCharacter(reached, text), reached.start + reach);
        // A vertical motion without a column tells perform to keep the desired column it has.
        return Motion{target, Kind::linewise, stopped ? std::nullopt : std::optional<qsizetype>(column), true};
    }
    case u'0':
        return Motion{line.start, Kind::exclusive, 0, false};
    case u'^':
        return Motion{firstNonBlank(m_cursor, text), Kind::exclusive, std::nullopt, false};
    case u'$': {
        LineBounds reached = line;
        // The count includes the current line, so "2$" ends on the next one.
        for (int i = 1; i < n && reached.end < length; ++i)
            reached = lineBounds(reached.end, text);
        // The end lies before the terminator, so "d$" keeps the line break.
        if (hasOperator)
            return Motion{reached.contentsEnd, Kind::exclusive, std::nullopt, false};
        return Motion{lastCharacter(reached, text), Kind::inclusive, largestColumn, false};
    }
    case u'w': {
        for (int i = 0; i < n; ++i) {
            const qsizetype next = wordForward(position, text);
            if (next == position)
                break;
            position = next;
        }
        // With "dw" on "ab" in "ab\ncd", the next word starts at 3; pulling back to 2 keeps the
        // line break. Larger counts may cross lines.
        if (hasOperator && n == 1 && position > line.contentsEnd)
            position = line.contentsEnd;
        // The step can end at the text's size, past the last character, which suits an operator
        // but not a block caret.
        if (!hasOperator)
            position = normalized(position, text);
        return Motion{position, Kind::exclusive, std::nullopt, false};
    }
    case u'b':
        for (int i = 0; i < n && position > 0; ++i)
            position = wordBackward(position, text);
        return Motion{position, Kind::exclusive, std::nullopt, false};
    case u'e':
        for (int i = 0; i < n; ++i) {
            const qsizetype next = wordEnd(position, text);
            if (next == position)
                break;
            position = next;
        }
        return Motion{position, Kind::inclusive, std::nullopt, false};
    case u'G': {
        // A bare "G" can land on the empty line after a final terminator; with a count,
        // numberedLine stops above it.
        const LineBounds target = count ? numberedLine(*count, text) : lineBounds(length, text);
        return Motion{firstNonBlank(target.start, text), Kind::linewise, std::nullopt, false};
    }
    case u'g': {
        const LineBounds target = count ? numberedLine(*count, text) : lineBounds(0, text);
        return Motion{firstNonBlank(target.start, text), Kind::linewise, std::nullopt, false};
    }
    default:
        return std::nullopt;
    }
}

VimOutcome VimEngine::perform(QChar key, const QString &text)
{
    const std::optional<int> count = combinedCount();
    // In the visual modes a motion moves the cursor even if an operator is pending.
    const bool hasOperator = m_pendingOperator && m_mode == Mode::normal;
    const std::optional<Motion> found = motion(key, count, hasOperator, text);
    if (!found) {
        resetPending();
        return shown(text);
    }
    if (hasOperator)
        return apply(*m_pendingOperator, *found, text);
    m_cursor = found->target;
    // Other motions overwrite the desired column, and those that carry none clear it, so the next
    // "j" or "k" measures from the caret.
    if (!(found->vertical && !found->column))
        m_desiredColumn = found->column;
    resetPending();
    return shown(text);
}
