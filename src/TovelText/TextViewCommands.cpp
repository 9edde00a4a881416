// Text boundaries, the key bindings and the named movement and deletion commands.
#include "TovelText/TextView.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextViewDelegate.h"
#include "TovelText/TextViewPrivate.h"
#include "TovelCore/Support/TextLines.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBoundaryFinder>

// -- Text boundaries --------------------------------------------------------------------------

qsizetype TextView::nextGrapheme(qsizetype index) const
{
    // At or past the end the answer is the length, so callers need no check of their own and get
    // an empty range there.
    const QString text = string();
    if (index >= text.size())
        return text.size();
    // A break is stepped over whole, so the caret cannot stop inside one made of two characters.
    if (const qsizetype terminator = TextLines::terminatorLength(text, index, true))
        return index + terminator;
    // Look only at the paragraph: boundaries never cross a line break.
    const TextRange paragraph = TextLines::lineRange(text, index);
    const qsizetype end = TextLines::paragraphContentsEnd(text, paragraph.location);
    // The finder sees only the paragraph's contents, which keeps the cost to one paragraph but
    // makes its positions relative. With contents from 10 to 13 and index 11, it starts at 1,
    // finds 2 and the result is 12.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, QStringView(text).mid(paragraph.location, end - paragraph.location));
    finder.setPosition(index - paragraph.location);
    const qsizetype next = finder.toNextBoundary();
    // The finder returns -1 when no boundary is left, and the end of the contents is then the next
    // stop.
    return next < 0 ? end : paragraph.location + next;
}

qsizetype TextView::previousGrapheme(qsizetype index) const
{
    const QString text = string();
    if (index <= 0)
        return 0;
    // An index beyond the text is first brought to its end, without stepping over a character.
    if (index > text.size())
        return text.size();
    // A "\r\n" pair is one step: in "a\r\nb", index 3 goes to 1 and not to 2. Splitting it would
    // let a deletion leave half a line break behind.
    if (TextLines::isLineSeparator(text.at(index - 1)))
        return index >= 2 && text.at(index - 1) == u'\n' && text.at(index - 2) == u'\r' ? index - 2 : index - 1;
    // The character before the index decides the paragraph. It is no separator at this point, so
    // the index lies within the contents that the finder gets.
    const TextRange paragraph = TextLines::lineRange(text, index - 1);
    const qsizetype end = TextLines::paragraphContentsEnd(text, paragraph.location);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, QStringView(text).mid(paragraph.location, end - paragraph.location));
    finder.setPosition(index - paragraph.location);
    const qsizetype previous = finder.toPreviousBoundary();
    return previous < 0 ? paragraph.location : paragraph.location + previous;
}

qsizetype TextView::nextWordEnd(qsizetype index) const
{
    const QString text = string();
    // The search goes paragraph by paragraph, because a finder over one paragraph's contents
    // cannot reach a word beyond the break.
    qsizetype at = index;
    while (at < text.size()) {
        const TextRange paragraph = TextLines::lineRange(text, at);
        const qsizetype end = TextLines::paragraphContentsEnd(text, paragraph.location);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, QStringView(text).mid(paragraph.location, end - paragraph.location));
        finder.setPosition(at - paragraph.location);
        // Boundaries also occur at word starts and around spaces and punctuation; only one that
        // ends a word counts. In "ab  cd" from 2, the boundary at 4 starts "cd" and is passed
        // over, and 6 is returned.
        while (finder.toNextBoundary() >= 0) {
            if (finder.boundaryReasons() & QTextBoundaryFinder::EndOfItem)
                return paragraph.location + finder.position();
        }
        // No word ends in the rest of this paragraph, so the search continues at the start of the
        // next. The check below ends the loop if that brought no progress past the starting index.
        at = paragraph.end();
        if (at <= index)
            break;
    }
    // With no word end ahead, the end of the text serves as one, so trailing spaces or punctuation
    // are covered too.
    return text.size();
}

qsizetype TextView::previousWordStart(qsizetype index) const
{
    const QString text = string();
    qsizetype at = std::min(index, text.size());
    while (at > 0) {
        // Using the character before at means that from the start of a paragraph the search goes
        // into the previous one.
        const TextRange paragraph = TextLines::lineRange(text, at - 1);
        const qsizetype end = TextLines::paragraphContentsEnd(text, paragraph.location);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, QStringView(text).mid(paragraph.location, end - paragraph.location));
        // at can lie behind the line break, which the finder's text leaves out, so it is held to
        // the end of the contents. In "ab\ncd" from 3, the finder starts at 2 and returns 0.
        finder.setPosition(std::min(at, end) - paragraph.location);
        while (finder.toPreviousBoundary() >= 0) {
            if (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem)
                return paragraph.location + finder.position();
        }
        // The paragraph starts below at, since it holds the character before it, so each round
        // moves back and the loop ends.
        at = paragraph.location;
    }
    return 0;
}

TextRange TextView::lineFragmentRangeAt(qsizetype index, SelectionAffinity affinity) const
{
    LayoutManager *manager = layoutManager();
    const qsizetype length = string().size();
    if (!manager || length == 0)
        return {0, 0};
    qsizetype glyph = std::min(index, length - 1);
    // After a final paragraph break the end of the text is an empty line of its own, with no glyph
    // to ask the layout about. lineAt() in the accessible interface has the same case.
    if (index == length && TextLines::isParagraphSeparator(string().at(length - 1)))
        return {length, 0};
    TextRange fragment;
    manager->lineFragmentRectForGlyph(glyph, &fragment);
    // At a soft wrap one index belongs to two lines. With fragments 0 to 10 and 10 to 20, index 10
    // means the second by default, but the first when the affinity is upstream, where the caret is
    // drawn at the end of the first line.
    if (affinity == SelectionAffinity::upstream && index == fragment.location && index > 0)
        manager->lineFragmentRectForGlyph(index - 1, &fragment);
    return fragment;
}

qsizetype TextView::verticalMove(qsizetype index, int lines)
{
    LayoutManager *manager = layoutManager();
    if (!manager)
        return index;
    // The caret rectangle includes the container's origin, while the layout manager's rectangles
    // do not, so the origin is taken off before the two are used together.
    const QRectF caret = caretRectForInsertionPoint(index, m_affinity).translated(-textContainerOrigin());
    // The column is taken from the first vertical move and then reused while m_goalX is set. A
    // caret passing through a short line therefore returns to its old column on the next long one.
    if (!m_goalX)
        m_goalX = caret.x();
    const qsizetype length = string().size();
    qreal y = caret.center().y();
    // Step over whole fragments (zero-height folded lines are skipped by the hit test).
    for (int i = 0; i < std::abs(lines); ++i) {
        // index changes with each round, so every step measures from the line the last one
        // reached.
        const TextRange line = lineFragmentRangeAt(index, m_affinity);
        // The empty line after a final break has no glyph, and its rectangle comes from the layout
        // manager's extra fragment.
        QRectF fragment = line.isEmpty() && index == length ? manager->extraLineFragmentRect()
                                                            : manager->lineFragmentRectForGlyph(line.location);
        if (lines < 0) {
            // Going up from the first line leads to the start of the text, and going down from the
            // last leads to its end, however many steps remain.
            if (fragment.top() <= 0.5)
                return 0;
            // Half a unit beyond the edge puts the point inside the neighbouring line. For a line
            // from 40 to 60, that is 39.5 going up and 60.5 going down.
            y = fragment.top() - 0.5;
        } else {
            // The larger of the two is used because the current fragment may reach below the used
            // height.
            const qreal bottom = std::max(manager->usedRectForTextContainer(m_container).height(), fragment.bottom());
            if (fragment.bottom() >= bottom - 0.5)
                return length;
            y = fragment.bottom() + 0.5;
        }
        index = manager->insertionIndexForPoint({*m_goalX, y}, m_container);
    }
    return index;
}

TextRange TextView::rangeForGranularity(qsizetype index, SelectionGranularity granularity) const
{
    const QString text = string();
    switch (granularity) {
    case SelectionGranularity::character:
        // A character selection starts as a bare insertion point, so nothing is selected at first.
        return {index, 0};
    case SelectionGranularity::paragraph:
        return TextLines::paragraphRange(text, index);
    case SelectionGranularity::word: {
        if (text.isEmpty())
            return {0, 0};
        // At the end of the text the last character's paragraph is used, since there is no
        // character at the index itself.
        const TextRange paragraph = TextLines::lineRange(text, std::min(index, text.size() - 1));
        const qsizetype end = TextLines::paragraphContentsEnd(text, paragraph.location);
        // A blank line has no word, and the clamp below needs at least one character to work with.
        if (end == paragraph.location)
            return {paragraph.location, 0};
        const QStringView view = QStringView(text).mid(paragraph.location, end - paragraph.location);
        QTextBoundaryFinder finder(QTextBoundaryFinder::Word, view);
        // An index on or behind the line break is moved to the last character, so it takes the
        // last word of the line.
        const qsizetype at = std::clamp<qsizetype>(index - paragraph.location, 0, view.size() - 1);
        finder.setPosition(at);
        // In "one two" the boundaries are 0, 3, 4 and 7. Index 5 looks back to 4 and forward to 7
        // and selects "two". Index 3 is a boundary itself and starts there, so it selects the
        // space up to 4.
        qsizetype start = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
        // Looking back has moved the finder. Without setting it again, the search forward would
        // start from the earlier boundary and could stop at or before the index.
        finder.setPosition(at);
        qsizetype stop = finder.toNextBoundary();
        if (start < 0)
            start = 0;
        if (stop < 0)
            stop = view.size();
        return TextRange::fromBounds(paragraph.location + start, paragraph.location + stop);
    }
    }
    return {index, 0};
}

// -- Commands ---------------------------------------------------------------------------------

const QHash<QKeyCombination, QString> &TextView::standardKeyBindings()
{
    // The table is built on the first call and shared by all views, so it must hold nothing that
    // belongs to one view.
    static const QHash<QKeyCombination, QString> bindings = [] {
        QHash<QKeyCombination, QString> b;
        const auto none = Qt::NoModifier;
        const auto shift = Qt::ShiftModifier;
        const auto ctrl = Qt::ControlModifier;
        const auto ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
        // insert() replaces an existing entry, so if a combination is bound twice the later line
        // wins. The text has to match a key in doCommandBySelector() or be handled by the
        // delegate.
        auto bind = [&b](Qt::KeyboardModifiers modifiers, Qt::Key key, const char *selector) {
            b.insert(QKeyCombination(modifiers, key), QString::fromLatin1(selector));
        };
        bind(none, Qt::Key_Left, "moveLeft:");
        bind(none, Qt::Key_Right, "moveRight:");
        bind(none, Qt::Key_Up, "moveUp:");
        bind(none, Qt::Key_Down, "moveDown:");
        bind(shift, Qt::Key_Left, "moveLeftAndModifySelection:");
        bind(shift, Qt::Key_Right, "moveRightAndModifySelection:");
        bind(shift, Qt::Key_Up, "moveUpAndModifySelection:");
        bind(shift, Qt::Key_Down, "moveDownAndModifySelection:");
        bind(ctrl, Qt::Key_Left, "moveWordLeft:");
        bind(ctrl, Qt::Key_Right, "moveWordRight:");
        bind(ctrlShift, Qt::Key_Left, "moveWordLeftAndModifySelection:");
        bind(ctrlShift, Qt::Key_Right, "moveWordRightAndModifySelection:");
        bind(none, Qt::Key_Home, "moveToBeginningOfLine:");
        bind(none, Qt::Key_End, "moveToEndOfLine:");
        bind(shift, Qt::Key_Home, "moveToBeginningOfLineAndModifySelection:");
        bind(shift, Qt::Key_End, "moveToEndOfLineAndModifySelection:");
        bind(ctrl, Qt::Key_Home, "moveToBeginningOfDocument:");
        bind(ctrl, Qt::Key_End, "moveToEndOfDocument:");
        bind(ctrl, Qt::Key_Up, "moveToBeginningOfDocument:");
        bind(ctrl, Qt::Key_Down, "moveToEndOfDocument:");
        bind(ctrlShift, Qt::Key_Home, "moveToBeginningOfDocumentAndModifySelection:");
        bind(ctrlShift, Qt::Key_End, "moveToEndOfDocumentAndModifySelection:");
        bind(none, Qt::Key_PageUp, "pageUp:");
        bind(none, Qt::Key_PageDown, "pageDown:");
        // Return is the main key and Enter the one on the keypad. Enter can be bound without a
        // modifier because commandForKey() removes the keypad flag first.
        bind(none, Qt::Key_Return, "insertNewline:");
        bind(none, Qt::Key_Enter, "insertNewline:");
        bind(shift, Qt::Key_Return, "insertLineBreak:");
        bind(shift, Qt::Key_Enter, "insertLineBreak:");
        bind(Qt::MetaModifier, Qt::Key_Return, "insertLineBreak:");
        bind(Qt::MetaModifier, Qt::Key_Enter, "insertLineBreak:");
        bind(none, Qt::Key_Tab, "insertTab:");
        // Qt reports Shift+Tab as Key_Backtab, with or without the shift flag, so both forms are
        // bound.
        bind(shift, Qt::Key_Backtab, "insertBacktab:");
        bind(none, Qt::Key_Backtab, "insertBacktab:");
        bind(none, Qt::Key_Backspace, "deleteBackward:");
        bind(shift, Qt::Key_Backspace, "deleteBackward:");
        bind(none, Qt::Key_Delete, "deleteForward:");
        bind(ctrl, Qt::Key_Backspace, "deleteWordBackward:");
        bind(ctrl, Qt::Key_Delete, "deleteWordForward:");
        bind(ctrl, Qt::Key_A, "selectAll:");
        bind(ctrl, Qt::Key_C, "copy:");
        bind(ctrl, Qt::Key_X, "cut:");
        bind(ctrl, Qt::Key_V, "paste:");
        bind(ctrl, Qt::Key_Z, "undo:");
        bind(ctrlShift, Qt::Key_Z, "redo:");
        bind(ctrl, Qt::Key_Y, "redo:");
        bind(none, Qt::Key_Escape, "cancelOperation:");
        // A window manager may take Alt+Escape for itself; F5 always reaches the view.
        bind(Qt::AltModifier, Qt::Key_Escape, "complete:");
        bind(none, Qt::Key_F5, "complete:");
        return b;
    }();
    return bindings;
}

QString TextView::commandForKey(const QKeyEvent &event) const
{
    // These two flags tell where a key sits or which layout group is active. Left in, they would
    // make keypad arrows miss their bindings, since the lookup needs an exact match of modifiers.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~(Qt::KeypadModifier | Qt::GroupSwitchModifier);
    // An unbound key gives an empty string.
    return standardKeyBindings().value(QKeyCombination(modifiers, Qt::Key(event.key())));
}

bool TextView::doCommandBySelector(const QString &selector)
{
    // The delegate comes first and can replace any command, including ones the table does not
    // know. Returning true from it keeps the view's own action from running.
    if (m_delegate && m_delegate->doCommandBySelector(*this, selector))
        return true;
    using Action = void (TextView::*)();
    // This table holds more than the keys reach: deleteToBeginningOfLine:, pasteAsPlainText: and
    // checkSpelling:, among others, have no standard binding and run only when asked for by name.
    // A new command needs an entry here, and one in standardKeyBindings() if it is to have a key.
    static const QHash<QString, Action> actions = {
        {QStringLiteral("insertNewline:"), &TextView::insertNewline},
        {QStringLiteral("insertLineBreak:"), &TextView::insertLineBreak},
        {QStringLiteral("insertTab:"), &TextView::insertTab},
        {QStringLiteral("insertBacktab:"), &TextView::insertBacktab},
        {QStringLiteral("deleteBackward:"), &TextView::deleteBackward},
        {QStringLiteral("deleteForward:"), &TextView::deleteForward},
        {QStringLiteral("deleteWordBackward:"), &TextView::deleteWordBackward},
        {QStringLiteral("deleteWordForward:"), &TextView::deleteWordForward},
        {QStringLiteral("deleteToBeginningOfLine:"), &TextView::deleteToBeginningOfLine},
        {QStringLiteral("deleteToEndOfLine:"), &TextView::deleteToEndOfLine},
        {QStringLiteral("moveLeft:"), &TextView::moveLeft},
        {QStringLiteral("moveRight:"), &TextView::moveRight},
        {QStringLiteral("moveUp:"), &TextView::moveUp},
        {QStringLiteral("moveDown:"), &TextView::moveDown},
        {QStringLiteral("moveWordLeft:"), &TextView::moveWordLeft},
        {QStringLiteral("moveWordRight:"), &TextView::moveWordRight},
        {QStringLiteral("moveToBeginningOfLine:"), &TextView::moveToBeginningOfLine},
        {QStringLiteral("moveToEndOfLine:"), &TextView::moveToEndOfLine},
        {QStringLiteral("moveToBeginningOfDocument:"), &TextView::moveToBeginningOfDocument},
        {QStringLiteral("moveToEndOfDocument:"), &TextView::moveToEndOfDocument},
        {QStringLiteral("moveLeftAndModifySelection:"), &TextView::moveLeftAndModifySelection},
        {QStringLiteral("moveRightAndModifySelection:"), &TextView::moveRightAndModifySelection},
        {QStringLiteral("moveUpAndModifySelection:"), &TextView::moveUpAndModifySelection},
        {QStringLiteral("moveDownAndModifySelection:"), &TextView::moveDownAndModifySelection},
        {QStringLiteral("moveWordLeftAndModifySelection:"), &TextView::moveWordLeftAndModifySelection},
        {QStringLiteral("moveWordRightAndModifySelection:"), &TextView::moveWordRightAndModifySelection},
        {QStringLiteral("moveToBeginningOfLineAndModifySelection:"), &TextView::moveToBeginningOfLineAndModifySelection},
        {QStringLiteral("moveToEndOfLineAndModifySelection:"), &TextView::moveToEndOfLineAndModifySelection},
        {QStringLiteral("moveToBeginningOfDocumentAndModifySelection:"), &TextView::moveToBeginningOfDocumentAndModifySelection},
        {QStringLiteral("moveToEndOfDocumentAndModifySelection:"), &TextView::moveToEndOfDocumentAndModifySelection},
        {QStringLiteral("pageUp:"), &TextView::pageUp},
        {QStringLiteral("pageDown:"), &TextView::pageDown},
        {QStringLiteral("selectAll:"), &TextView::selectAll},
        {QStringLiteral("copy:"), &TextView::copy},
        {QStringLiteral("cut:"), &TextView::cut},
        {QStringLiteral("paste:"), &TextView::paste},
        {QStringLiteral("pasteAsPlainText:"), &TextView::pasteAsPlainText},
        {QStringLiteral("checkSpelling:"), &TextView::checkSpellingOfDocument},
        {QStringLiteral("toggleContinuousSpellChecking:"), &TextView::toggleContinuousSpellChecking},
        {QStringLiteral("undo:"), &TextView::undo},
        {QStringLiteral("redo:"), &TextView::redo},
        {QStringLiteral("cancelOperation:"), &TextView::cancelOperation},
        {QStringLiteral("complete:"), &TextView::complete},
    };
    const auto it = actions.constFind(selector);
    // False means that neither the delegate nor the view knows the command, which leaves the
    // caller free to treat the input in another way.
    if (it == actions.cend())
        return false;
    (this->*it.value())();
    // This says that the command is known, not that it changed anything; insertBacktab: and
    // cancelOperation: do nothing here and still give true.
    return true;
}

void TextView::insertNewline() { insertText(QStringLiteral("\n")); }
// U+2028 is Unicode's line separator: it starts a new line while the paragraph goes on, unlike the
// "\n" of insertNewline().
void TextView::insertLineBreak() { insertText(QString(QChar(0x2028))); }
void TextView::insertTab() { insertText(QStringLiteral("\t")); }
// Does nothing by itself, but being in the table it still counts as handled. A delegate that wants
// the key gets it first.
void TextView::insertBacktab() {}

void TextView::deleteBackward()
{
    // A selection is removed as it stands; only a bare caret takes the character before it.
    const TextRange selection = selectedRange();
    if (!selection.isEmpty()) {
        deleteRange(selection, QString());
        return;
    }
    const qsizetype caret = selection.location;
    // At the start of the text previousGrapheme() returns 0, so the range is empty. A "\r\n"
    // before the caret goes in one piece.
    deleteRange(TextRange::fromBounds(previousGrapheme(caret), caret), QString());
}

void TextView::deleteForward()
{
    // The lambda only works out the range from the caret, and editBy() carries on from there. At
    // the end of the text the range is empty.
    editBy([this] {
        const qsizetype caret = selectedRange().location;
        return TextRange::fromBounds(caret, nextGrapheme(caret));
    });
}

void TextView::deleteWordBackward()
{
    // Spaces between the caret and the word go with it: in "one two" from 7 the range is 4 to 7,
    // and in "one  " from 5 it is 0 to 5.
    editBy([this] {
        const qsizetype caret = selectedRange().location;
        return TextRange::fromBounds(previousWordStart(caret), caret);
    });
}

void TextView::deleteWordForward()
{
    // nextWordEnd() crosses line breaks, so at the end of a paragraph this takes the break and the
    // first word after it. In "one\ntwo" from 3 the range is 3 to 7.
    editBy([this] {
        const qsizetype caret = selectedRange().location;
        return TextRange::fromBounds(caret, nextWordEnd(caret));
    });
}

void TextView::deleteToBeginningOfLine()
{
    // The line is the one on screen, and the affinity decides which one that is when the caret
    // stands at a soft wrap.
    editBy([this] {
        const qsizetype caret = selectedRange().location;
        return TextRange::fromBounds(lineFragmentRangeAt(caret, m_affinity).location, caret);
    });
}

void TextView::deleteToEndOfLine()
{
    editBy([this] {
        const qsizetype caret = selectedRange().location;
        const QString text = string();
        TextRange line = lineFragmentRangeAt(caret, m_affinity);
        qsizetype end = line.end();
        // The line's range includes its break. It is trimmed so that deleting from the middle of a
        // line leaves the break in place, and it never goes below the caret.
        while (end > caret && TextLines::isLineSeparator(text.at(end - 1)))
            --end;
        // With the caret already at the end of the line's contents, the break itself is taken and
        // the next line joins on. In "ab\ncd", caret 1 deletes 1 to 2, and caret 2 deletes the
        // break, 2 to 3.
        return TextRange::fromBounds(caret, std::max(end, caret == end && end < text.size() ? nextGrapheme(caret) : end));
    });
}

// One step left or right on screen: in visual order within a paragraph of mixed directions, and
// logically backwards or forwards as the paragraph's direction has it elsewhere.
qsizetype TextView::visualStep(qsizetype index, bool towardsLeft)
{
    LayoutManager *manager = layoutManager();
    if (!manager)
        return towardsLeft ? previousGrapheme(index) : nextGrapheme(index);
    // The layout manager knows the visual order. A negative answer means it has no visual step to
    // offer, and the step is then taken in text order.
    const qsizetype visual = manager->insertionIndexForVisualStep(index, towardsLeft);
    if (visual >= 0)
        return visual;
    // The end of the text has no character to ask about, so the direction of the last one is used.
    const bool rightToLeft = manager->isRightToLeftAt(index > 0 && index == string().size() ? index - 1 : index);
    // Left means backwards in left-to-right text and forwards in right-to-left text, hence the
    // comparison of the two flags.
    return towardsLeft != rightToLeft ? previousGrapheme(index) : nextGrapheme(index);
}

void TextView::moveLeft()
{
    // With a selection, the caret goes to its start without stepping further, so the lambda
    // ignores the head it is given. The last argument, false, collapses the selection; the
    // AndModifySelection commands pass true to extend it.
    const TextRange selection = selectedRange();
    if (!selection.isEmpty())
        modifySelection([&](qsizetype) { return selection.location; }, false);
    else
        modifySelection([this](qsizetype head) { return visualStep(head, true); }, false);
}

void TextView::moveRight()
{
    // The mirror of moveLeft(): a selection collapses to its end, and a bare caret takes one
    // visual step.
    const TextRange selection = selectedRange();
    if (!selection.isEmpty())
        modifySelection([&](qsizetype) { return selection.end(); }, false);
    else
        modifySelection([this](qsizetype head) { return visualStep(head, false); }, false);
}

// Only the vertical moves, paging included, pass a third argument of true. They are the ones that
// depend on the column held in m_goalX.
void TextView::moveUp() { modifySelection([this](qsizetype head) { return verticalMove(head, -1); }, false, true); }
void TextView::moveDown() { modifySelection([this](qsizetype head) { return verticalMove(head, 1); }, false, true); }
void TextView::moveWordLeft() { modifySelection([this](qsizetype head) { return previousWordStart(head); }, false); }
void TextView::moveWordRight() { modifySelection([this](qsizetype head) { return nextWordEnd(head); }, false); }

void TextView::moveToBeginningOfLine()
{
    // Because of the affinity, a caret shown at the end of a wrapped line goes to the start of
    // that line and not of the one below.
    modifySelection([this](qsizetype head) { return lineFragmentRangeAt(head, m_affinity).location; }, false);
}

void TextView::moveToEndOfLine()
{
    // This does not go through modifySelection() like its neighbours, because it has to choose the
    // affinity. It therefore finds the head, sets the anchor and scrolls by itself.
    const TextRange selection = selectedRange();
    const qsizetype head = selection.location == m_anchor ? selection.end() : selection.location;
    const TextRange line = lineFragmentRangeAt(head, m_affinity);
    const QString text = string();
    qsizetype stop = line.end();
    // Moving back by graphemes takes a "\r\n" as one, so the caret ends up in front of the whole
    // break.
    while (stop > line.location && TextLines::isLineSeparator(text.at(stop - 1)))
        stop = previousGrapheme(stop);
    // The end of a wrapped line is the start of the next one, shown at the end of this one.
    const bool wrapped = stop == line.end() && stop < text.size();
    m_anchor = stop;
    setSelectedRanges({TextRange{stop, 0}}, wrapped ? SelectionAffinity::upstream : SelectionAffinity::downstream, false);
    scrollCaretToVisible();
}

void TextView::moveToBeginningOfDocument() { modifySelection([](qsizetype) { return qsizetype(0); }, false); }
void TextView::moveToEndOfDocument() { modifySelection([this](qsizetype) { return string().size(); }, false); }
// Unlike moveLeft(), this steps from the head even when text is selected, so the selection grows
// or shrinks at that end while the anchor stays.
void TextView::moveLeftAndModifySelection() { modifySelection([this](qsizetype head) { return visualStep(head, true); }, true); }
void TextView::moveRightAndModifySelection() { modifySelection([this](qsizetype head) { return visualStep(head, false); }, true); }
void TextView::moveUpAndModifySelection() { modifySelection([this](qsizetype head) { return verticalMove(head, -1); }, true, true); }
void TextView::moveDownAndModifySelection() { modifySelection([this](qsizetype head) { return verticalMove(head, 1); }, true, true); }
void TextView::moveWordLeftAndModifySelection() { modifySelection([this](qsizetype head) { return previousWordStart(head); }, true); }
void TextView::moveWordRightAndModifySelection() { modifySelection([this](qsizetype head) { return nextWordEnd(head); }, true); }

void TextView::moveToBeginningOfLineAndModifySelection()
{
    modifySelection([this](qsizetype head) { return lineFragmentRangeAt(head, m_affinity).location; }, true);
}

void TextView::moveToEndOfLineAndModifySelection()
{
    modifySelection(
        [this](qsizetype head) {
            // The stop is found as in moveToEndOfLine(), but only an index goes back to
            // modifySelection(), so no affinity is chosen here.
            const TextRange line = lineFragmentRangeAt(head, m_affinity);
            const QString text = string();
            qsizetype stop = line.end();
            while (stop > line.location && TextLines::isLineSeparator(text.at(stop - 1)))
                stop = previousGrapheme(stop);
            return stop;
        },
        true);
}

void TextView::moveToBeginningOfDocumentAndModifySelection() { modifySelection([](qsizetype) { return qsizetype(0); }, true); }
void TextView::moveToEndOfDocumentAndModifySelection() { modifySelection([this](qsizetype) { return string().size(); }, true); }

void TextView::pageUp()
{
    // A page is one line less than fits, so that a line of context remains: a height of 600 with
    // lines of 20 gives 30, less 1, so 29. The inner max keeps a line height of zero from being
    // divided by, and the outer one makes a tiny viewport still move a line.
    const int lines = std::max(1, int(viewport()->height() / std::max<qreal>(1, layoutManager()->defaultLineHeightForFont(layoutManager()->defaultFont()))) - 1);
    // The view scrolls by the scroll bar's own page step and the caret moves separately by lines.
    // Qt holds the value within the bar's range, so at the top only the caret still moves.
    verticalScrollBar()->setValue(verticalScrollBar()->value() - verticalScrollBar()->pageStep());
    modifySelection([this, lines](qsizetype head) { return verticalMove(head, -lines); }, false, true);
}

void TextView::pageDown()
{
    // The same page size as in pageUp(); the two must match for a page down followed by a page up
    // to cover the same number of lines.
    const int lines = std::max(1, int(viewport()->height() / std::max<qreal>(1, layoutManager()->defaultLineHeightForFont(layoutManager()->defaultFont()))) - 1);
    verticalScrollBar()->setValue(verticalScrollBar()->value() + verticalScrollBar()->pageStep());
    modifySelection([this, lines](qsizetype head) { return verticalMove(head, lines); }, false, true);
}

// Empty, yet listed in the command table, so Escape counts as handled unless the delegate acts on
// it first.
void TextView::cancelOperation() {}

