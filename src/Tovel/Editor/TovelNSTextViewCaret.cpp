// The caret side of the editor's text view: moves and deletions that treat hidden Markdown marks
// as units, and where and how the caret is drawn.
#include "Tovel/Editor/TovelNSTextView.h"

#include "Tovel/Editor/TovelTextViewCoordinator.h"
#include "Tovel/Theme/TovelCaret.h"
#include "Tovel/TovelEditorFont.h"
#include "TovelCore/Editing/SmartQuotePairing.h"
#include "TovelEditorKit/CaretMetrics.h"
#include "TovelEditorKit/HiddenMarkCaret.h"
#include "TovelEditorKit/HiddenMarkEditing.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Puts each delete or sideways move through helpers that report whether they handled it; the first
// success ends the key, and the plain TextView action is the fallback. The coordinator supplies
// the block context the helpers need. Drawing takes two steps: caretRectForInsertionPoint sizes
// the caret from font metrics, then drawInsertionPoint hands it to the theme's style. What was
// painted is kept in lastDrawnCaretRect, so the next paint knows which old place to repaint.
const QString deleteBackwardSelector = QStringLiteral("deleteBackward:");
const QString deleteForwardSelector = QStringLiteral("deleteForward:");

QRectF withCaretWidth(QRectF rect)
{
    rect.setWidth(2);
    return rect;
}

} // namespace

qsizetype TovelNSTextView::freshBlockStart() const
{
    const TovelTextViewCoordinator *styling = coordinator();
    return styling ? styling->freshBlockStart(selectedRange().location) : 0;
}

std::optional<TextRange> TovelNSTextView::caretBlocks() const
{
    const TovelTextViewCoordinator *styling = coordinator();
    return styling ? styling->blockContext(selectedRange()) : std::nullopt;
}

// The order decides who wins: quote pairs, lists, paragraphs, then hidden marks. A quote edit that
// is found but refused by apply falls through to the next helper instead of swallowing the key.
void TovelNSTextView::deleteBackward()
{
    const TextRange selection = selectedRange();
    if (autoPairsDelimiters) {
        if (const std::optional<EditorEdit> edit = SmartQuotePairing::backspace(string(), selection);
            edit && EditorEditing::apply(*this, *edit, std::nullopt, false))
            return;
    }
    if (EditorEditing::handleListKey(*this, deleteBackwardSelector, caretBlocks()))
        return;
    if (isLivePreview() && EditorEditing::handleParagraphKey(*this, deleteBackwardSelector, ParagraphEditing::Rule::prose, false, freshBlockStart()))
        return;
    if (HiddenMarkEditing::deleteBackward(*this, [this](const InlineMark &mark, qsizetype at) { typingMarks.toggle(mark, at); }))
        return;
    TextView::deleteBackward();
}

void TovelNSTextView::deleteForward()
{
    if (isLivePreview() && EditorEditing::handleParagraphKey(*this, deleteForwardSelector, ParagraphEditing::Rule::prose, false, freshBlockStart()))
        return;
    if (HiddenMarkEditing::deleteForward(*this, [this](const InlineMark &mark, qsizetype at) { typingMarks.toggle(mark, at); }))
        return;
    TextView::deleteForward();
}

void TovelNSTextView::moveLeft()
{
    if (!HiddenMarkEditing::moveLeft(*this))
        TextView::moveLeft();
}

void TovelNSTextView::moveRight()
{
    if (!HiddenMarkEditing::moveRight(*this))
        TextView::moveRight();
}

bool TovelNSTextView::overtypesHiddenMarkAt(const QString &typed, qsizetype caret) const
{
    return textStorage() && HiddenMarkCaret::overtypes(typed, caret, *textStorage());
}

QRectF TovelNSTextView::caretRectForInsertionPoint(qsizetype index, SelectionAffinity affinity) const
{
    const QRectF given = TextView::caretRectForInsertionPoint(index, affinity);
    LayoutManager *manager = layoutManager();
    const TextStorage *storage = textStorage();
    // With a selection, or without a layout manager or storage, only the width is changed and the
    // base class's position and height stand.
    if (!selectedRange().isEmpty() || !manager || !storage)
        return withCaretWidth(given);
    const qsizetype length = storage->length();
    const QPointF origin = textContainerOrigin();
    QRectF result = withCaretWidth(given);

    // The extra line below the last character has no character of its own, so it is handled before
    // the clamp further down, which would put the caret on the last character's line.
    if (index >= length) {
        const QRectF used = manager->extraLineFragmentUsedRect();
        if (!manager->extraLineFragmentRect().isEmpty() || used.height() > 0) {
            const Font font = length > 0 ? storage->attribute(TextAttribute::font, length - 1).font().value_or(TovelEditorFont::body(defaults()))
                                         : TovelEditorFont::body(defaults());
            const qreal height = font.ascender() - font.descender();
            if (height > 0 && used.height() > 0) {
                result.moveTop(used.y() + origin.y());
                result.setHeight(height);
                return result;
            }
        }
    }
    if (length == 0)
        return result;
    // An index at the end has no character, so the last one stands in: index 5 in a text of 5
    // becomes 4. Empty text has already returned, so this cannot go below 0.
    const qsizetype character = std::min(index, length - 1);
    const qsizetype glyph = manager->glyphIndexForCharacter(character);
    TextRange fragmentGlyphs;
    const QRectF fragment = manager->lineFragmentRectForGlyph(glyph, &fragmentGlyphs);
    if (fragment.isNull() || fragmentGlyphs.length <= 0)
        return result;
    const qreal baseline = manager->locationForGlyph(fragmentGlyphs.location).y();
    const TextRange characters = manager->characterRangeForGlyphRange(fragmentGlyphs);
    // The baseline is measured from the fragment's top, so the offsets add up: origin 10, fragment
    // 100, baseline 18 and ascender 14 put the caret's top at 114. The height comes from the
    // line's metrics, not from the fragment.
    if (const std::optional<CaretMetrics::Line> line = CaretMetrics::line(characters, *storage, TovelEditorFont::body(defaults()))) {
        result.moveTop(origin.y() + fragment.y() + baseline - line->ascender);
        result.setHeight(line->height);
    }
    return result;
}

void TovelNSTextView::drawInsertionPoint(QPainter &painter, const QRectF &rect, const QColor &color, bool turnedOn)
{
    Q_UNUSED(rect);
    // The backdrop pass leaves before any caret state changes, so lastDrawnCaretRect still
    // describes the caret that was painted.
    if (drawingBackdrop)
        return;
    const QRectF caret = knownCaretRect ? *knownCaretRect : caretRectForInsertionPoint(selectedRange().location, selectionAffinity());
    const EditorCaretStyle style = TovelCaret::style();
    const QRectF drawn = style.rect(caret, *this);
    const EditorCaretBlinker::Appearance appearance = caretBlinker.appearance(style.blink, turnedOn, Color(color), *this);
    setCaretPhaseNeeded(appearance.followsPhase);

    // A steady caret drawn again in the same place needs no repaint. One that moved or blinks has
    // its old place repainted.
    const bool steady = style.blink == EditorCaretStyle::Blink::off || style.blink == EditorCaretStyle::Blink::smooth;
    if (!(steady && drawn == lastDrawnCaretRect) && !lastDrawnCaretRect.isNull()) {
        // The margin takes in pixels just outside the caret: one at 100, 50 sized 2 by 18 gives an
        // area at 97, 48 sized 8 by 22.
        const QRectF stale = lastDrawnCaretRect.adjusted(-3, -2, 3, 2);
        // Only what lies on the page: a caret on the last line shown reaches below it, and that part
        // is never drawn, so it must not count as left to paint.
        const QRect staleOnScreen = QRectF(viewportPoint(stale.topLeft()), stale.size()).toAlignedRect() & viewport()->rect();
        // A paint over the old place has drawn the page there again already: asking for it once
        // more would paint a second time after every key.
        if (!(QRegion(staleOnScreen) - paintingRegion).isEmpty())
            viewport()->update(staleOnScreen);
        lastDrawnCaretRect = QRectF();
    }
    // When the style does not draw, the base class is called with its on flag false and a null
    // rectangle is recorded, so the next paint has no old place to repaint.
    const bool drew = style.draw(painter, caret, appearance.colour.resolved(), appearance.shows, *this, pageColour().resolved());
    if (!drew)
        TextView::drawInsertionPoint(painter, drawn, color, false);
    lastDrawnCaretRect = drew ? drawn : QRectF();
}

void TovelNSTextView::mouseReleaseEvent(QMouseEvent *event)
{
    // The flag is cleared last, so whatever the base class does on release still runs with its
    // earlier value.
    TextView::mouseReleaseEvent(event);
    pointerIsSelecting = false;
}
