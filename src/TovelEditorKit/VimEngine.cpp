// The vim engine's modes, key tables, counts and repetition of the last change.
#include "TovelEditorKit/VimEngine.h"

#include "TovelEditorKit/VimText.h"

#include <algorithm>
#include <limits>

using namespace VimText;

namespace {

constexpr int largestCount = std::numeric_limits<int>::max();
const QString escapeCharacters = QString(QChar(0x1B));
const QString deleteCharacters = QString(QChar(0x7F));

// Ctrl+[ counts as Escape in insert mode as well as in the command modes, since both key paths ask
// here.
bool isEscape(const VimKey &key)
{
    return key.characters == escapeCharacters || (key.control && key.characters == u"[");
}

// Arrow, function and page keys arrive as characters of this private-use range.
bool isFunctionKey(const QString &characters)
{
    if (characters.isEmpty())
        return false;
    const char32_t first = characters.at(0).isHighSurrogate() && characters.size() > 1
                               ? QChar::surrogateToUcs4(characters.at(0), characters.at(1))
                               : characters.at(0).unicode();
    return first >= 0xF700 && first <= 0xF8FF;
}

// A character may take several UTF-16 units, so the test compares its end with the string's length
// instead of requiring a length of 1. An empty string is not a character.
bool isOneCharacter(const QString &characters)
{
    return !characters.isEmpty() && characterEnd(characters, 0) == characters.size();
}

// A count never wraps round: a long run of digits stays at the largest count.
int saturated(qint64 value)
{
    return int(std::min<qint64>(value, largestCount));
}

} // namespace

// Forgetting the expected selection makes the next key take its position from the view. Ending the
// insert recording keeps a half-typed insertion from becoming the last change.
void VimEngine::reset()
{
    m_mode = Mode::normal;
    resetPending();
    m_expectedSelection.reset();
    m_insertRecording = false;
}

// Clearing these together also makes the next command key start a fresh recording, because
// `commandKey` tests them to see whether a command is under way.
void VimEngine::resetPending()
{
    m_count1.reset();
    m_count2.reset();
    m_pendingOperator.reset();
    m_gPending = false;
    m_replacePending = false;
}

// The counts before and after an operator multiply: "2d3w" gives 6. No count at all stays distinct
// from a count of 1. The product of two ints fits in 64 bits, so it can be limited after
// multiplying.
std::optional<int> VimEngine::combinedCount() const
{
    if (!m_count1 && !m_count2)
        return std::nullopt;
    return saturated(qint64(m_count1.value_or(1)) * m_count2.value_or(1));
}

// Command keys return before synchronising, so they leave the cursor, counts and pending operator
// as they were. `repeatLastChange` runs the same two steps on its own copy of the engine.
VimOutcome VimEngine::handle(const VimKey &key, const QString &text, TextRange selection)
{
    if (key.command)
        return VimOutcome::passThrough();
    synchronise(text, selection);
    return dispatch(key, text);
}

void VimEngine::synchronise(const QString &text, TextRange selection)
{
    // While inserting, the view does the typing and moves the caret, so the cursor is taken from
    // it at each key.
    if (m_mode == Mode::insert) {
        m_cursor = std::min(selection.location, text.size());
        m_expectedSelection.reset();
        return;
    }
    // An unchanged selection means the engine's own state still holds, including the visual anchor
    // and a half-entered command. An empty expectation equals no selection and falls through.
    if (m_expectedSelection == selection)
        return;
    // Moved by other means (the mouse, arrow keys, undo): follow the view.
    m_cursor = normalized(selection.location, text);
    // The anchor no longer describes what the view shows, so a visual mode cannot continue.
    // Likewise, an operator typed before a mouse click must not act at the clicked place.
    if (m_mode == Mode::visual || m_mode == Mode::visualLine)
        m_mode = Mode::normal;
    resetPending();
}

VimOutcome VimEngine::dispatch(const VimKey &key, const QString &text)
{
    VimOutcome outcome = m_mode == Mode::insert ? insertKey(key, text) : commandKey(key, text);
    // A key passed on leaves the old expectation in place. When the view then moves the caret, for
    // instance for an arrow key, the next `synchronise` sees the difference and follows.
    if (outcome.isHandled()) {
        if (m_mode == Mode::insert)
            m_expectedSelection.reset();
        else
            m_expectedSelection = outcome.effect->selection;
    }
    return outcome;
}

// Live typing is only recorded here and then passed on for the view to insert. During a replay no
// view types, so the same keys have to be turned into edits below.
VimOutcome VimEngine::insertKey(const VimKey &key, const QString &text)
{
    if (isEscape(key)) {
        if (m_insertRecording) {
            // The Escape is stored too, so that a replay of the recording leaves insert mode by
            // itself.
            m_recording.append(key);
            m_lastChange = m_recording;
            m_insertRecording = false;
        }
        m_mode = Mode::normal;
        const qsizetype at = std::min(m_cursor, text.size());
        // Leaving insert mode steps one character back, but not onto the previous line. In
        // "ab\ncd" a caret at 5 goes to 4, while one at 3, the start of the second line, stays.
        m_cursor = at > lineBounds(at, text).start ? characterBefore(text, at) : at;
        return shown(text);
    }
    if (m_insertRecording)
        m_recording.append(key);
    if (!m_replaying)
        return VimOutcome::passThrough();

    const qsizetype at = std::min(m_cursor, text.size());
    if (key.characters == deleteCharacters) {
        if (at == 0)
            return shown(text);
        const qsizetype start = characterBefore(text, at);
        // The cursor must be moved before `edited` is called, which derives the selection from it
        // in the changed text.
        m_cursor = start;
        return edited(text, {TextRange::fromBounds(start, at), {}});
    }
    if (!key.control && !key.characters.isEmpty() && !isFunctionKey(key.characters)) {
        QString typed = key.characters;
        // Return arrives as "\r", but lines in the text end with "\n".
        typed.replace(u'\r', u'\n');
        m_cursor = at + typed.size();
        return edited(text, {TextRange(at, 0), typed});
    }
    return shown(text);
}

VimOutcome VimEngine::commandKey(const VimKey &key, const QString &text)
{
    // Tested before anything is recorded or cleared, so an arrow key leaves both the recording and
    // a pending command untouched at this point.
    if (isFunctionKey(key.characters))
        return VimOutcome::passThrough();
    // In "2dw" the "2" finds nothing pending and starts the recording; "d" finds the count and "w"
    // the operator, so all three keys are kept. The second count needs no test, as it is filled
    // only while an operator is pending.
    if (!m_pendingOperator && !m_count1 && !m_gPending && !m_replacePending)
        m_recording.clear();
    m_recording.append(key);

    // Comes before the pending replacement, so that Escape cancels "r" instead of being written
    // into the text.
    if (isEscape(key)) {
        resetPending();
        if (m_mode == Mode::visual || m_mode == Mode::visualLine)
            m_mode = Mode::normal;
        return shown(text);
    }
    if (key.control) {
        resetPending();
        VimEffect effect;
        effect.redo = key.characters == u"r";
        return shown(text, effect);
    }
    if (key.option) {
        resetPending();
        return shown(text);
    }
    // The key after "r" is taken literally, which is why this precedes the aliases, digits and key
    // table: "r5" writes a 5 and "r" with Space writes a space.
    if (m_replacePending) {
        m_replacePending = false;
        if (!isOneCharacter(key.characters))
            return shown(text);
        QString with = key.characters;
        with.replace(u'\r', u'\n');
        return replaceCharacters(with, text);
    }

    // Return, Backspace and Space act as the motions "j", "h" and "l", also after an operator or a
    // count.
    QString characters = key.characters;
    if (characters == u"\r")
        characters = QStringLiteral("j");
    else if (characters == deleteCharacters)
        characters = QStringLiteral("h");
    else if (characters == u" ")
        characters = QStringLiteral("l");
    // Every key of the table is a single UTF-16 unit; any other single character is not in it.
    if (!isOneCharacter(characters) || characters.size() != 1) {
        resetPending();
        return shown(text);
    }
    const QChar ch = characters.at(0);

    // Only "gg" is known. A pending operator and the counts survive up to `perform`, so they apply
    // to it; any other second key drops them.
    if (m_gPending) {
        m_gPending = false;
        if (ch == u'g')
            return perform(ch, text);
        resetPending();
        return shown(text);
    }
    if (ch >= u'0' && ch <= u'9') {
        std::optional<int> &count = m_pendingOperator ? m_count2 : m_count1;
        // A "0" is a digit only after another digit. In "10j" it turns 1 into 10, while in "d0"
        // the second count is still empty and "0" goes on to the table as a motion. Digits typed
        // after an operator go to the second count.
        if (ch != u'0' || count) {
            count = saturated(qint64(count.value_or(0)) * 10 + (ch.unicode() - u'0'));
            return shown(text);
        }
    }
    return tableKey(ch, text);
}

VimOutcome VimEngine::tableKey(QChar key, const QString &text)
{
    const bool visual = m_mode == Mode::visual || m_mode == Mode::visualLine;
    switch (key.unicode()) {
    case u'd':
    case u'c':
    case u'y':
        if (visual)
            return visualOperator(key, text);
        // The first press waits for a motion and the same key again means whole lines, as in "dd".
        // Two different operators, as in "dy", cancel each other.
        if (!m_pendingOperator) {
            m_pendingOperator = key;
            return shown(text);
        }
        if (*m_pendingOperator == key)
            return linewise(key, text);
        resetPending();
        return shown(text);
    case u'g':
        m_gPending = true;
        return shown(text);
    case u'h':
    case u'j':
    case u'k':
    case u'l':
    case u'0':
    case u'^':
    case u'$':
    case u'w':
    case u'b':
    case u'e':
    case u'G':
        return perform(key, text);
    case u'x':
        // Several keys are shorthands for an operator with a motion, here "dl", so they share the
        // operator path. In the visual modes the selection takes the place of the motion.
        return visual ? visualOperator(u'd', text) : operate(u'd', u'l', text);
    case u'X':
        return operate(u'd', u'h', text);
    case u'D':
        return operate(u'd', u'$', text);
    case u'C':
        return operate(u'c', u'$', text);
    case u's':
        return visual ? visualOperator(u'c', text) : operate(u'c', u'l', text);
    case u'S':
        return visual ? visualOperator(u'c', text) : linewise(u'c', text);
    case u'Y':
        return linewise(u'y', text);
    case u'p':
    case u'P':
        return paste(key == u'p', text);
    case u'u': {
        resetPending();
        VimEffect effect;
        // The engine holds no undo history; it sets a flag and the view's undo stack does the
        // work.
        effect.undo = true;
        return shown(text, effect);
    }
    case u'i':
        return enterInsert(m_cursor, text);
    case u'a': {
        const qsizetype at = std::min(m_cursor, text.size());
        const LineBounds line = lineBounds(at, text);
        // Insertion begins after the character under the cursor, but never beyond the line's
        // terminator. In "ab\n" a cursor at 1 inserts at 2; on an empty line the position stays.
        return enterInsert(at < line.contentsEnd ? characterEnd(text, at) : at, text);
    }
    case u'I':
        return enterInsert(firstNonBlank(m_cursor, text), text);
    case u'A':
        return enterInsert(lineBounds(m_cursor, text).contentsEnd, text);
    case u'o':
        if (visual) {
            // Exchanging the ends keeps the selected range and lets the following motions move its
            // other end.
            std::swap(m_anchor, m_cursor);
            return shown(text);
        }
        return openLine(true, text);
    case u'O':
        return openLine(false, text);
    case u'r':
        m_replacePending = true;
        return shown(text);
    case u'v':
    case u'V': {
        resetPending();
        const Mode own = key == u'v' ? Mode::visual : Mode::visualLine;
        // The anchor is set only when coming from normal mode, so switching between the two visual
        // modes keeps the selection's fixed end. Pressing the active mode's own key returns to
        // normal mode.
        if (m_mode == Mode::normal) {
            m_anchor = m_cursor;
            m_mode = own;
        } else {
            m_mode = m_mode == own ? Mode::normal : own;
        }
        return shown(text);
    }
    case u'.':
        resetPending();
        return repeatLastChange(text);
    case u'/': {
        resetPending();
        VimEffect effect;
        effect.openSearch = true;
        return shown(text, effect);
    }
    default:
        resetPending();
        return shown(text);
    }
}

// Replays the recorded keys on a copy of the engine and a working text, then answers with a single
// edit that covers the whole change. The view therefore sees none of the steps in between. A "."
// met during a replay does nothing, which prevents endless recursion.
VimOutcome VimEngine::repeatLastChange(const QString &text)
{
    if (m_lastChange.isEmpty() || m_replaying)
        return shown(text);
    // Starting from the selection the engine already expects makes the copy's first `synchronise`
    // leave its cursor alone.
    const TextRange start = m_expectedSelection ? *m_expectedSelection : displaySelection(text);

    VimEngine copy = *this;
    copy.m_replaying = true;
    copy.resetPending();
    QString working = text;
    TextRange selection = start;
    // What the replay leaves alone at either end, so that comparing the texts stays near the change.
    qsizetype unchangedHead = text.size();
    qsizetype unchangedTail = text.size();
    auto feed = [&](const VimKey &key) {
        copy.synchronise(working, selection);
        const VimOutcome outcome = copy.dispatch(key, working);
        if (!outcome.isHandled())
            return;
        if (const std::optional<VimEdit> &edit = outcome.effect->edit) {
            // Each bound is counted from its own end of the text, so edits that change the length
            // do not invalidate earlier values. The smallest value over the edits is what none of
            // them touched.
            unchangedHead = std::min(unchangedHead, edit->range.location);
            unchangedTail = std::min(unchangedTail, working.size() - edit->range.end());
            working.replace(edit->range.location, edit->range.length, edit->text);
        }
        selection = outcome.effect->selection;
    };
    for (const VimKey &key : std::as_const(m_lastChange)) {
        if (!key.command)
            feed(key);
    }
    // If the replay is still in insert mode, an Escape closes it, so the repeat does not end
    // waiting for text.
    if (copy.m_mode == Mode::insert)
        feed(VimKey::escape());
    // The flag has to be cleared before the copy takes over; otherwise later typing would be
    // edited here instead of passed on, and "." would stay disabled. The copy's other state, such
    // as cursor and mode, carries over.
    copy.m_replaying = false;
    copy.m_recording.clear();
    copy.m_expectedSelection = selection;
    *this = copy;

    VimEffect effect;
    effect.selection = selection;
    // Without an edit both bounds keep the full length and the sizes agree, so the comparison is
    // skipped.
    if (working.size() != text.size() || unchangedHead < text.size()) {
        // Only the middle can differ; the diff's prefix and suffix grow from the known ends.
        const qsizetype shorter = std::min(text.size(), working.size());
        qsizetype prefix = std::min(unchangedHead, shorter);
        while (prefix < shorter && text.at(prefix) == working.at(prefix))
            ++prefix;
        // Both lengths reached means the texts are equal after all, and no edit is sent.
        if (prefix != text.size() || prefix != working.size()) {
            // The suffix may not overlap the prefix. Deleting the first "a" of "aab" leaves "ab":
            // the prefix grows to 1, the untouched tail of 2 is cut to 1, and the edit removes one
            // unit at offset 1.
            qsizetype suffix = std::min(unchangedTail, shorter - prefix);
            while (suffix < shorter - prefix && text.at(text.size() - 1 - suffix) == working.at(working.size() - 1 - suffix))
                ++suffix;
            effect.edit = VimEdit{TextRange(prefix, text.size() - suffix - prefix),
                                  working.mid(prefix, working.size() - suffix - prefix)};
        }
    }
    return VimOutcome::handled(effect);
}

// Besides computing the range, this writes the limited cursor and anchor back, so positions left
// beyond the end of a shortened text are corrected here.
TextRange VimEngine::displaySelection(const QString &text)
{
    const qsizetype length = text.size();
    switch (m_mode) {
    case Mode::insert:
        m_cursor = std::min(m_cursor, length);
        return {m_cursor, 0};
    case Mode::visual: {
        m_cursor = std::clamp<qsizetype>(m_cursor, 0, length);
        m_anchor = std::clamp<qsizetype>(m_anchor, 0, length);
        const qsizetype low = std::min(m_cursor, m_anchor);
        const qsizetype high = std::max(m_cursor, m_anchor);
        // The character under the higher end is included, whichever end the cursor is. In "hello",
        // ends at 1 and 3 select 1 to 4.
        return TextRange::fromBounds(low, characterEnd(text, high));
    }
    case Mode::visualLine: {
        m_cursor = std::clamp<qsizetype>(m_cursor, 0, length);
        m_anchor = std::clamp<qsizetype>(m_anchor, 0, length);
        const qsizetype low = std::min(m_cursor, m_anchor);
        const qsizetype high = std::max(m_cursor, m_anchor);
        // Runs from the start of the upper line to past the lower line's terminator, so whole
        // lines are covered wherever the two ends stand in them.
        return TextRange::fromBounds(lineBounds(low, text).start, lineBounds(high, text).end);
    }
    case Mode::normal:
        break;
    }
    m_cursor = normalized(m_cursor, text);
    // The block caret covers one character, but shrinks to an empty range at the end of the text
    // and on a line break. The length test must come first, as there is no character to read at
    // the end.
    if (m_cursor == length || text.at(m_cursor) == u'\n')
        return {m_cursor, 0};
    return TextRange::fromBounds(m_cursor, characterEnd(text, m_cursor));
}

// Fills in the selection of an effect that leaves the text as it is, so callers set only flags
// such as undo or search.
VimOutcome VimEngine::shown(const QString &text, VimEffect effect)
{
    effect.selection = displaySelection(text);
    return VimOutcome::handled(std::move(effect));
}

// Callers must already have moved the cursor to its place in the changed text. The edit's range
// still refers to the text as given, which stays untouched because the replacement is made on a
// copy.
VimOutcome VimEngine::edited(const QString &text, VimEdit edit, std::optional<QString> yanked)
{
    // The selection belongs to the text after the edit.
    QString after = text;
    after.replace(edit.range.location, edit.range.length, edit.text);
    VimEffect effect;
    effect.selection = displaySelection(after);
    effect.edit = std::move(edit);
    effect.yanked = std::move(yanked);
    return VimOutcome::handled(std::move(effect));
}
