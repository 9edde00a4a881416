/*
 * Layers caret, selection, completion and menu behaviour over TextView: the overrides adjust what
 * comes in or goes out and leave the ordinary work to the base class. The stored caret style
 * steers drawing, the area marked for repaint and the fade timer, so these must change together.
 * Caret placement and the step to the right both consult HiddenMarkCaret and depend on each other.
 * Wiki completion first finds the unfinished title, then closes its brackets once a choice is
 * accepted.
 */
#include "TovelEditorKit/WritingTextView.h"

#include "Shared/UIComponents/Popover.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/HiddenMarkCaret.h"
#include "TovelText/CompletionList.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QMenu>
#include <QPainter>
#include <QUndoStack>

namespace {

bool endsLine(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar(0x2028) || c == QChar(0x2029);
}

} // namespace

WritingTextView::WritingTextView(QWidget *parent, Scheduler *scheduler)
    : TextView(parent), m_blinker(scheduler), m_scheduler(scheduler)
{
    // Without tracking, Qt sends move events only while a button is held, and hovering happens
    // with none held.
    viewport()->setMouseTracking(true);
}

WritingTextView::WritingTextView(TextContainer *container, QWidget *parent, Scheduler *scheduler)
    : TextView(container, parent), m_blinker(scheduler)
{
}

WritingTextView::~WritingTextView()
{
    // The blinker is handed the view itself, so it is stopped while the view is still whole,
    // before members and base are torn down.
    m_blinker.setRunning(false, *this);
}

void WritingTextView::setPageUndoManager(QUndoStack *stack)
{
    m_pageUndoManager = stack;
    setUndoStack(stack);
}

// -- Caret ----------------------------------------------------------------------------------------

void WritingTextView::setCaretStyle(const std::optional<EditorCaretStyle> &style)
{
    // Returning early keeps a running fade from starting over when the host sets the same style
    // again.
    if (style == m_caretStyle)
        return;
    m_caretStyle = style;
    viewport()->update();
    updateSmoothBlink();
}

void WritingTextView::updateSmoothBlink()
{
    // Stopping first lets a change from one smooth style to another begin a new fade; with no
    // style or another blink the timer stays off.
    m_blinker.setRunning(false, *this);
    if (m_caretStyle && m_caretStyle->blink == EditorCaretStyle::Blink::smooth)
        m_blinker.setRunning(true, *this);
}

void WritingTextView::drawInsertionPoint(QPainter &painter, const QRectF &rect, const QColor &color, bool turnedOn)
{
    if (!m_caretStyle) {
        setCaretPhaseNeeded(true);
        TextView::drawInsertionPoint(painter, rect, color, turnedOn);
        return;
    }
    const EditorCaretStyle &style = *m_caretStyle;
    const EditorCaretBlinker::Appearance look = m_blinker.appearance(style.blink, turnedOn, Color(color), *this);
    // Set at every draw, because the style and its blink decide whether the on/off phase matters
    // to this caret.
    setCaretPhaseNeeded(look.followsPhase);
    const QRectF drawn = style.rect(rect, *this);
    if (!style.draw(painter, rect, look.colour.resolved(), look.shows, *this, backgroundColor()))
        TextView::drawInsertionPoint(painter, drawn, color, false);
}

std::optional<Font> WritingTextView::viewFont() const
{
    // The font being typed with comes first, as it can differ from the layout's default.
    if (std::optional<Font> typing = typingAttributes().value(TextAttribute::font).font())
        return typing;
    if (const LayoutManager *manager = layoutManager())
        return manager->defaultFont();
    return std::nullopt;
}

void WritingTextView::setNeedsDisplay(const QRectF &documentRect)
{
    // A styled caret can cover more than the rectangle the base asks to repaint; without widening,
    // parts of it could stay behind when it moves.
    TextView::setNeedsDisplay(m_caretStyle ? m_caretStyle->widened(documentRect, viewFont()) : documentRect);
}

// -- Hidden line breaks ---------------------------------------------------------------------------

void WritingTextView::setSelectedRanges(const QList<TextRange> &ranges, SelectionAffinity affinity, bool stillSelecting)
{
    TextStorage *storage = textStorage();
    // Only a settled, single caret is corrected. Real selections, several ranges and a selection
    // still being made pass through as given.
    if (stillSelecting || ranges.size() != 1 || !ranges.first().isEmpty() || !storage) {
        TextView::setSelectedRanges(ranges, affinity, stillSelecting);
        return;
    }
    // Keeps the lookup inside the text: with 10 characters, a caret asked for at 12 is looked up
    // at 10.
    const qsizetype caret = std::clamp<qsizetype>(ranges.first().location, 0, storage->length());
    TextView::setSelectedRanges({TextRange{HiddenMarkCaret::beforeLineBreak(caret, *storage), 0}}, affinity, stillSelecting);
}

void WritingTextView::moveRight()
{
    const TextRange selection = selectedRange();
    if (TextStorage *storage = textStorage(); storage && selection.isEmpty()) {
        // An ordinary step could land where setSelectedRanges puts the caret back before the
        // hidden break, leaving it stuck, so the whole break is jumped.
        if (const std::optional<qsizetype> past = HiddenMarkCaret::pastLineBreak(selection.location, *storage)) {
            setSelectedRange({*past, 0});
            return;
        }
    }
    TextView::moveRight();
}

// -- Wiki-link completion -------------------------------------------------------------------------

std::optional<TextRange> WritingTextView::wikiPartialRange(const QString &text, qsizetype caret)
{
    if (caret < 2 || caret > text.size())
        return std::nullopt;
    qsizetype lineStart = caret;
    while (lineStart > 0 && !endsLine(text.at(lineStart - 1)))
        --lineStart;
    // Walks back from the caret to the nearest bracket. In "see [[Ho" with the caret at 8, i stops
    // at 6, where both characters before it are "[", giving location 6 and length 2. The bound
    // keeps both brackets on the caret's line and the index i - 2 within the text.
    for (qsizetype i = caret; i - 2 >= lineStart; --i) {
        const QChar before = text.at(i - 1);
        if (before == u'\n' || before == u']')
            return std::nullopt;
        if (before == u'[')
            return text.at(i - 2) == u'[' ? std::optional<TextRange>(TextRange{i, caret - i}) : std::nullopt;
    }
    return std::nullopt;
}

std::optional<TextRange> WritingTextView::rangeForUserCompletion() const
{
    const TextRange selection = selectedRange();
    if (selection.isEmpty() && offersWikiLinks) {
        // Right after "[[" the range is present but empty, and it still counts, so completion can
        // start before a letter is typed.
        if (const std::optional<TextRange> partial = wikiPartialRange(string(), selection.location))
            return partial;
    }
    return TextView::rangeForUserCompletion();
}

void WritingTextView::insertCompletion(const QString &word, TextRange partialRange, TextMovement movement, bool isFinal)
{
    // Read before the base inserts the word, while partialRange still matches the text; the check
    // for 2 keeps the start from going negative.
    const bool afterBrackets = offersWikiLinks && partialRange.location >= 2
        && QStringView(string()).mid(partialRange.location - 2, 2) == QLatin1String("[[");
    TextView::insertCompletion(word, partialRange, movement, isFinal);
    if (!afterBrackets || !isFinal || (movement != TextMovement::returnKey && movement != TextMovement::tab))
        return;
    const qsizetype caret = selectedRange().location;
    // Brackets already there are stepped over rather than doubled. Completing "[[Ho" to "[[Home"
    // leaves the caret at 6 with nothing after it, so "]]" is inserted; had "]]" followed, the
    // caret would move to 8.
    if (QStringView(string()).mid(caret, 2) == QLatin1String("]]")) {
        setSelectedRange({caret + 2, 0});
    } else {
        // Must come before the insertion, so that the brackets and the completed word are undone
        // together.
        continueUndoGroup();
        insertText(QStringLiteral("]]"));
    }
}

void WritingTextView::presentCompletionList(CompletionList *list, const QRect &anchorRect)
{
    auto *popover = new Popover(Popover::Behavior::transient, list);
    popover->setAnimated(false);
    // The list may be destroyed before the popover closes, so the callback holds a guarded pointer
    // and dismisses only a list that still exists.
    QPointer<CompletionList> shown(list);
    popover->setOnClose([shown] {
        if (shown)
            shown->dismiss();
    });
    popover->showRelativeTo(viewport(), anchorRect);
}

// -- Context menu, marked text, footnotes ---------------------------------------------------------

std::unique_ptr<QMenu> WritingTextView::menuForEvent(QContextMenuEvent *event)
{
    std::unique_ptr<QMenu> menu = TextView::menuForEvent(event);
    // The host can add its items even when the base offers no menu.
    if (!menu)
        menu = std::make_unique<QMenu>();
    if (contextMenuProvider)
        contextMenuProvider(*menu, event);
    return menu;
}

void WritingTextView::markedTextDidChange()
{
    // Calling an empty std::function throws, so an unset callback is skipped.
    if (onMarkedTextChange)
        onMarkedTextChange();
}

std::optional<QRectF> WritingTextView::footnoteFrame(const QString &label) const
{
    LayoutManager *manager = layoutManager();
    const TextStorage *storage = textStorage();
    if (!manager || !textContainer() || !storage || storage->length() == 0)
        return std::nullopt;
    std::optional<TextRange> run;
    storage->enumerateAttribute(EditorAttribute::tovelFootnoteLabel, {0, storage->length()},
                                [&](const AttributeValue &value, TextRange range, bool &stop) {
                                    if (value.string() == label) {
                                        run = range;
                                        // Ends the walk at the first match, so later runs with the
                                        // same label are ignored.
                                        stop = true;
                                    }
                                });
    if (!run)
        return std::nullopt;
    // The layout measures glyphs, not characters, so the run is converted first; the container's
    // origin then shifts the result into document coordinates.
    const TextRange glyphs = manager->glyphRangeForCharacterRange(*run);
    return manager->boundingRectForGlyphRange(glyphs, textContainer()).translated(textContainerOrigin());
}
