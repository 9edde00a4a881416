// The vim engine's edits: operators over motions, lines and visual selections, replacing,
// putting and opening lines.
#include "TovelEditorKit/VimEngine.h"

#include "TovelEditorKit/VimText.h"

#include <algorithm>
#include <climits>

using namespace VimText;

namespace {

// "\n" once more at the end of a linewise text that lacks it.
QString asLines(QString text)
{
    // The text's last line may lack a break; "ab" is stored as "ab\n" so that putting it gives a
    // whole line.
    if (!text.endsWith(u'\n'))
        text.append(u'\n');
    return text;
}

// The count of "r" and "p": 1 when absent or below 2.
int simpleCount(std::optional<int> count)
{
    return count && *count >= 2 ? *count : 1;
}

} // namespace

// A change that has entered insert mode is still going on, so it just raises the flag. One
// finished in another mode becomes the last change at once.
void VimEngine::recordChange()
{
    if (m_mode == Mode::insert)
        m_insertRecording = true;
    else
        m_lastChange = m_recording;
}

VimOutcome VimEngine::operate(QChar op, QChar motionKey, const QString &text)
{
    // Passing true asks for the operator form of the motion, as "l", "w" and "$" end differently
    // for a bare caret.
    const std::optional<Motion> found = motion(motionKey, m_count1, true, text);
    if (!found) {
        resetPending();
        return shown(text);
    }
    return apply(op, *found, text);
}

// Turns the motion into a range from low to high, fills the register from it, then yanks, deletes
// or changes. An operator other than "y" and "d" is treated as a change.
VimOutcome VimEngine::apply(QChar op, Motion m, const QString &text)
{
    const qsizetype length = text.size();
    const qsizetype cursor = std::clamp<qsizetype>(m_cursor, 0, length);

    // "cw" on a word changes to the word's end, as vim has always done.
    if (op == u'c' && m.kind == Kind::exclusive && cursor < length && wordClass(cursor, text) != 0
        && !m_recording.isEmpty() && m_recording.last().characters == u"w") {
        // The two counts multiply, in 64 bits because the product of two ints can overflow an int.
        qint64 n = qint64(m_count1.value_or(1)) * m_count2.value_or(1);
        // On a word's last unit "e" would run to the next word, so one step is already done. From
        // the "b" of "ab cd", "cw" leaves n at 0 and takes "b" alone, while "2cw" leaves 1 and
        // reaches the "d".
        if (cursor + 1 >= length || wordClass(cursor + 1, text) != wordClass(cursor, text))
            --n;
        if (n < 1) {
            m = Motion{cursor, Kind::inclusive, std::nullopt, false};
        } else if (const std::optional<Motion> end = motion(u'e', int(std::min<qint64>(n, INT_MAX)), true, text)) {
            m = *end;
        }
    }

    // A motion such as "b" or "k" leads backwards, so the two ends are put in order first.
    qsizetype low = std::min(cursor, m.target);
    qsizetype high = std::max(cursor, m.target);
    // An inclusive target is the start of a character that belongs to the range, so the end moves
    // past the whole composed character.
    if (m.kind == Kind::inclusive)
        high = characterEnd(text, high);
    if (m.kind == Kind::linewise) {
        low = lineBounds(low, text).start;
        high = lineBounds(high, text).end;
    }
    const bool lines = m.kind == Kind::linewise;
    // An empty range has nothing to act on, except for a linewise "c", which still enters insert
    // mode on an empty last line.
    if (low >= high && !(lines && op == u'c')) {
        resetPending();
        return shown(text);
    }
    // An empty range leaves the register as it was. For lines the register may end with a break
    // that the text itself lacks.
    if (low < high) {
        const QString taken = text.mid(low, high - low);
        m_register = Register{lines ? asLines(taken) : taken, lines};
    }
    const std::optional<QString> yanked = low < high ? std::optional<QString>(m_register.text) : std::nullopt;

    if (op == u'y') {
        // "yj" leaves the caret where it is; "yk" moves it to the start of the upper line.
        if (!(lines && m.target >= cursor))
            m_cursor = low;
        resetPending();
        VimEffect effect;
        effect.yanked = yanked;
        return shown(text, effect);
    }
    if (op == u'd') {
        resetPending();
        recordChange();
        return deleteRange(text, low, high, lines, yanked);
    }
    // "c": emptied lines keep their break so that the new text goes on the same line.
    if (lines && high > low && text.at(high - 1) == u'\n')
        --high;
    m_cursor = low;
    m_mode = Mode::insert;
    resetPending();
    m_insertRecording = true;
    // A linewise change of an empty line has nothing left to remove once its break is kept. The
    // mode has changed all the same, and the yanked break is still reported.
    if (low == high)
        return shown(text, VimEffect{std::nullopt, {}, yanked});
    return edited(text, {TextRange::fromBounds(low, high), {}}, yanked);
}

VimOutcome VimEngine::linewise(QChar op, const QString &text)
{
    const qint64 n = qint64(m_count1.value_or(1)) * m_count2.value_or(1);
    LineBounds line = lineBounds(m_cursor, text);
    // Goes down n - 1 lines and stops at the last one, so a count of 5 on "a\nb" takes both lines
    // and a huge count costs no more than the text has lines.
    for (qint64 i = 1; i < n; ++i) {
        if (!(line.end < text.size() || (line.end == text.size() && line.end > line.contentsEnd)))
            break;
        line = lineBounds(line.end, text);
    }
    // The start of the last line is enough of a target: apply widens both it and the cursor to
    // whole lines.
    return apply(op, Motion{line.start, Kind::linewise, std::nullopt, false}, text);
}

VimOutcome VimEngine::visualOperator(QChar op, const QString &text)
{
    const qsizetype length = text.size();
    // Read before the mode goes back to normal below, since the mode alone tells lines from
    // characters.
    const bool lines = m_mode == Mode::visualLine;
    qsizetype low = std::clamp<qsizetype>(std::min(m_anchor, m_cursor), 0, length);
    qsizetype high = std::clamp<qsizetype>(std::max(m_anchor, m_cursor), 0, length);
    if (lines) {
        low = lineBounds(low, text).start;
        high = lineBounds(high, text).end;
    } else {
        // The character under the later end is part of the selection: anchor 1 and cursor 3 in
        // "abcdef" give 1 to 4, "bcd".
        high = characterEnd(text, high);
    }
    m_mode = Mode::normal;
    resetPending();
    if (low >= high)
        return shown(text);
    const QString taken = text.mid(low, high - low);
    m_register = Register{lines ? asLines(taken) : taken, lines};
    const QString yanked = m_register.text;

    if (op == u'y') {
        m_cursor = low;
        VimEffect effect;
        effect.yanked = yanked;
        return shown(text, effect);
    }
    if (op == u'd')
        return deleteRange(text, low, high, lines, yanked);
    // A change of whole lines keeps the last break, so typing goes on in a line of its own.
    if (lines && text.at(high - 1) == u'\n')
        --high;
    m_cursor = low;
    m_mode = Mode::insert;
    if (low == high)
        return shown(text, VimEffect{std::nullopt, {}, yanked});
    return edited(text, {TextRange::fromBounds(low, high), {}}, yanked);
}

VimOutcome VimEngine::replaceCharacters(const QString &with, const QString &text)
{
    const int n = simpleCount(m_count1);
    const qsizetype cursor = std::clamp<qsizetype>(m_cursor, 0, text.size());
    const LineBounds line = lineBounds(cursor, text);
    qsizetype end = cursor;
    int replaced = 0;
    // Counts what was really passed over, as the line may end first. In "abc" at 1 with a count of
    // 5, two characters are replaced and the caret ends on the second, at 2.
    for (; replaced < n && end < line.contentsEnd; ++replaced)
        end = std::min(characterEnd(text, end), line.contentsEnd);
    resetPending();
    // Escape as the replacement cancels the command, and a caret at the line's end has nothing to
    // replace.
    if (end <= cursor || with == QString(QChar(0x1B)))
        return shown(text);
    const QString replacement = with.repeated(replaced);
    m_cursor = cursor + replacement.size() - with.size();
    recordChange();
    return edited(text, {TextRange::fromBounds(cursor, end), replacement});
}

VimOutcome VimEngine::paste(bool after, const QString &text)
{
    const int n = simpleCount(m_count1);
    resetPending();
    if (m_register.text.isEmpty())
        return shown(text);
    // A count that would make the text enormous is refused rather than exhausting memory.
    if (qint64(n) * m_register.text.size() > maximumPutLength)
        return shown(text);
    QString put = m_register.text.repeated(n);
    const qsizetype cursor = std::clamp<qsizetype>(m_cursor, 0, text.size());
    const LineBounds line = lineBounds(cursor, text);
    qsizetype at = cursor;

    if (m_register.linewise) {
        qsizetype target = line.start;
        if (after) {
            // The break moves from the back of the copy to its front: putting "b\n" after "a"
            // inserts "\nb" at 1, and the caret's line starts at 2.
            if (line.contentsEnd == line.end && line.end == text.size()) {
                // Below a last line without a break: the copy still gets a line of its own.
                if (put.endsWith(u'\n'))
                    put.chop(1);
                put.prepend(u'\n');
                at = text.size();
                target = at + 1;
            } else {
                at = line.end;
                target = at;
            }
        } else {
            at = line.start;
        }
        recordChange();
        // The caret's line is part of the copy, so its first non-blank has to be looked up in the
        // text as it will be after the insertion.
        QString afterText = text;
        afterText.insert(at, put);
        m_cursor = firstNonBlank(target, afterText);
        VimEffect effect;
        effect.edit = VimEdit{TextRange(at, 0), put};
        return shown(afterText, effect);
    }
    // On an empty line, stepping past the character at the caret would cross the break and put the
    // text on the next line.
    if (after && line.start < line.contentsEnd && cursor < line.contentsEnd)
        at = characterEnd(text, cursor);
    // The caret ends on the last unit put: "xy" after the "a" of "abc" goes in at 1 and leaves it
    // at 2.
    m_cursor = at + put.size() - 1;
    recordChange();
    return edited(text, {TextRange(at, 0), put});
}

VimOutcome VimEngine::openLine(bool below, const QString &text)
{
    const LineBounds line = lineBounds(m_cursor, text);
    qsizetype at = line.start;
    qsizetype caret = line.start;
    if (below) {
        // Without a break at the line's end the new one goes last and the caret follows it: for
        // "ab", break at 2 and caret at 3. With one, the new break goes in at line.end and the
        // caret shares its offset.
        if (line.end == line.contentsEnd) {
            at = text.size();
            caret = at + 1;
        } else {
            at = line.end;
            caret = at;
        }
    }
    m_cursor = caret;
    m_mode = Mode::insert;
    resetPending();
    m_insertRecording = true;
    return edited(text, {TextRange(at, 0), QStringLiteral("\n")});
}

// Changes the mode and caret but not the text. `at` is stored without clamping, so the caller must
// pass an offset within the text.
VimOutcome VimEngine::enterInsert(qsizetype at, const QString &text)
{
    m_cursor = at;
    m_mode = Mode::insert;
    resetPending();
    m_insertRecording = true;
    return shown(text);
}

// Removes the range and places the caret; apply and visualOperator both end here for "d". For the
// last line of "a\nb" the range 2 to 3 grows to 1 to 3, which leaves "a".
VimOutcome VimEngine::deleteRange(const QString &text, qsizetype low, qsizetype high, bool lines,
                                  const std::optional<QString> &yanked)
{
    // Deleting the last lines takes the line break before them too, leaving no empty line.
    if (lines && high == text.size() && low > 0 && text.at(low - 1) == u'\n')
        --low;
    if (!lines) {
        m_cursor = low;
        return edited(text, {TextRange::fromBounds(low, high), {}}, yanked);
    }
    QString after = text;
    after.remove(low, high - low);
    // The caret goes to the line that moved up into the gap, or to the new last line when the end
    // of the text was removed.
    m_cursor = firstNonBlank(std::min(low, after.size()), after);
    VimEffect effect;
    effect.edit = VimEdit{TextRange::fromBounds(low, high), {}};
    effect.yanked = yanked;
    return shown(after, effect);
}
