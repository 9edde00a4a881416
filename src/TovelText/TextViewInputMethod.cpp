// Input methods: the composition (marked text), what the input method reads of the text, and
// keeping it told where the caret is.
#include "TovelText/TextView.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextViewPrivate.h"
#include "TovelCore/Support/TextLines.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QTextCharFormat>

namespace {

// How a composition's text format is drawn: underline, colours.
TextAttributes drawingAttributesOf(const QTextCharFormat &format)
{
    TextAttributes attributes;
    int underline = UnderlineStyle::none;
    switch (format.underlineStyle()) {
    case QTextCharFormat::NoUnderline:
        underline = format.fontUnderline() ? UnderlineStyle::single : UnderlineStyle::none;
        break;
    case QTextCharFormat::DotLine:
        underline = UnderlineStyle::single | UnderlineStyle::patternDot;
        break;
    case QTextCharFormat::DashUnderline:
        underline = UnderlineStyle::single | UnderlineStyle::patternDash;
        break;
    case QTextCharFormat::WaveUnderline:
    case QTextCharFormat::SpellCheckUnderline:
        underline = UnderlineStyle::single | UnderlineStyle::patternWave;
        break;
    default:
        underline = UnderlineStyle::single;
    }
    // No attribute is added for a missing underline. The piece still counts as formatted in
    // inputMethodEvent, so it does not get the default underline either.
    if (underline != UnderlineStyle::none)
        attributes.insert(TextAttribute::underlineStyle, underline);
    // Colours are taken when the format sets them itself; otherwise no attribute is added and the
    // text keeps the colour it has.
    if (format.hasProperty(QTextFormat::TextUnderlineColor) && format.underlineColor().isValid())
        attributes.insert(TextAttribute::underlineColor, Color(format.underlineColor()));
    if (format.hasProperty(QTextFormat::BackgroundBrush) && format.background().style() != Qt::NoBrush)
        attributes.insert(TextAttribute::backgroundColor, Color(format.background().color()));
    if (format.hasProperty(QTextFormat::ForegroundBrush) && format.foreground().style() != Qt::NoBrush)
        attributes.insert(TextAttribute::foregroundColor, Color(format.foreground().color()));
    return attributes;
}

} // namespace

// Handles one step of a composition by undoing the step before it: the replaced text is put back
// and selected, any commit string is inserted, and the new preedit text goes in at the resulting
// selection. An event with neither string thus cancels the composition and leaves the original
// text selected.
void TextView::inputMethodEvent(QInputMethodEvent *event)
{
    TextStorage *storage = textStorage();
    if (!storage || !m_editable) {
        event->ignore();
        return;
    }
    const bool wasMarked = m_markedRange.has_value();
    // Take the composition out again: the text is as it was before it began.
    if (m_markedRange) {
        const TextRange marked = *m_markedRange;
        const QString original = *m_markedOriginal;
        clearMarkedText();
        storage->replaceCharacters(marked, original, m_typingAttributes);
        const TextRange restored{marked.location, original.size()};
        m_anchor = restored.location;
        setSelectedRanges({restored}, SelectionAffinity::downstream, false);
    }
    TextRange target = selectedRange();
    // The replacement start is relative to the selection: with the caret at 8, a start of -3 and a
    // length of 3 make the commit string replace 5 to 8.
    if (event->replacementLength() != 0 || event->replacementStart() != 0)
        target = TextRange(target.location + event->replacementStart(), event->replacementLength()).clamped(storage->length());
    if (!event->commitString().isEmpty())
        insertText(event->commitString(), target);

    const QString preedit = event->preeditString();
    if (!preedit.isEmpty()) {
        // The composition is shown in the text outside undo and the delegate's view of edits; it
        // is replaced by the committed text. Its look (the input method's formats, an underline
        // by default) is drawn from temporary attributes, which never change layout.
        const TextRange at = selectedRange();
        // Kept so that the next event or commitMarkedText can put it back. If "cat" at 4 is
        // selected and the preedit text is "ne", the marked range is 4 with length 2, and the
        // restored range is 4 with length 3.
        m_markedOriginal = storage->string().mid(at.location, at.length);
        storage->replaceCharacters(at, preedit, m_typingAttributes);
        m_markedRange = TextRange{at.location, preedit.size()};
        // The caret goes to the end of the composition unless the input method sends a cursor
        // position.
        qsizetype cursor = preedit.size();
        bool formatted = false;
        LayoutManager *manager = layoutManager();
        for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
            if (attribute.type == QInputMethodEvent::Cursor)
                cursor = std::clamp<qsizetype>(attribute.start, 0, preedit.size());
            if (attribute.type == QInputMethodEvent::TextFormat && manager) {
                // Attribute positions count from the start of the preedit text. With the
                // composition at 10 and 4 long, a piece with start 2 and length 5 covers 12 to 17
                // and is cut to 12 to 14, so no format spills onto the text behind it.
                const TextRange piece = TextRange(at.location + attribute.start, attribute.length).clamped(at.location + preedit.size());
                if (piece.location >= at.location && !piece.isEmpty()) {
                    manager->addTemporaryAttributes(drawingAttributesOf(qvariant_cast<QTextFormat>(attribute.value).toCharFormat()), piece);
                    formatted = true;
                }
            }
        }
        if (!formatted && manager)
            manager->addTemporaryAttribute(TextAttribute::underlineStyle, UnderlineStyle::single, *m_markedRange);
        m_anchor = at.location + cursor;
        setSelectedRanges({TextRange{at.location + cursor, 0}}, SelectionAffinity::downstream, false);
    }
    event->accept();
    viewport()->update();
    // wasMarked covers the event that ends a composition, when m_markedRange is already empty
    // again.
    if (wasMarked || m_markedRange)
        markedTextDidChange();
}

// Ends the composition by putting the original text back, selecting it and typing the composed
// text over it. The edit therefore goes through insertText like ordinary typing, instead of
// leaving in place text that was put straight into the storage. Does nothing when no composition
// is open.
void TextView::commitMarkedText()
{
    if (!m_markedRange)
        return;
    TextStorage *storage = textStorage();
    const TextRange marked = *m_markedRange;
    const QString composed = marked.of(storage->string());
    const QString original = *m_markedOriginal;
    clearMarkedText();
    storage->replaceCharacters(marked, original, m_typingAttributes);
    m_anchor = marked.location;
    setSelectedRanges({TextRange{marked.location, original.size()}}, SelectionAffinity::downstream, false);
    insertText(composed);
    // The input method forgets its composition without sending it again.
    if (QInputMethod *method = QGuiApplication::inputMethod())
        method->reset();
    markedTextDidChange();
}

// The input method sees the caret's paragraph, not the whole note: long notes stay cheap, and
// positions are offsets within that paragraph.
QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const TextRange selection = selectedRange();
    const QString text = string();
    // The head is the end that moves, opposite the anchor: for a selection of 5 to 9 it is 9 when
    // the anchor is 5, and 5 when the anchor is 9.
    const qsizetype head = selection.location == m_anchor ? selection.end() : selection.location;
    const TextRange paragraph = TextLines::paragraphRange(text, std::min(head, text.size()));
    const qsizetype contentsEnd = TextLines::paragraphContentsEnd(text, paragraph.location);
    // The anchor may lie in another paragraph, so positions are clamped to this one: in a
    // paragraph from 100 to 140, 112 becomes 12 and an anchor at 80 becomes 0.
    auto inParagraph = [&](qsizetype index) { return int(std::clamp(index, paragraph.location, contentsEnd) - paragraph.location); };
    switch (query) {
    case Qt::ImEnabled:
        return m_editable;
    case Qt::ImCursorRectangle:
        // Caret rectangles are in document coordinates; subtracting the document position of the
        // viewport's corner gives viewport coordinates.
        return caretRectForInsertionPoint(head, m_affinity).translated(-documentPoint({0, 0})).toAlignedRect();
    case Qt::ImAnchorRectangle:
        return caretRectForInsertionPoint(m_anchor, m_affinity).translated(-documentPoint({0, 0})).toAlignedRect();
    case Qt::ImCursorPosition:
        return inParagraph(head);
    case Qt::ImAnchorPosition:
        return inParagraph(m_anchor);
    case Qt::ImSurroundingText:
        return text.mid(paragraph.location, contentsEnd - paragraph.location);
    case Qt::ImCurrentSelection:
        return selection.of(text);
    case Qt::ImAbsolutePosition:
        // Unlike the cursor position above, this one counts from the start of the whole text.
        return int(head);
    case Qt::ImTextBeforeCursor:
        return text.mid(paragraph.location, head - paragraph.location);
    case Qt::ImTextAfterCursor:
        // The lower bound matters because QString::mid takes a negative length to mean everything
        // up to the end of the text.
        return text.mid(head, std::max<qsizetype>(0, contentsEnd - head));
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImFont:
        // The font is that of the character before the head, or of the first position when the
        // head is at 0.
        return layoutManager() ? QVariant(layoutManager()->fontAt(std::max<qsizetype>(0, head - 1)).qfont()) : QVariant();
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// Tells the input method that the caret, the selection or the geometry changed, so that its
// candidate window follows the caret.
void TextView::updateInputMethod(Qt::InputMethodQueries queries)
{
    // QInputMethod is shared by the whole application and serves the widget with the focus, so a
    // view without it must stay silent.
    if (!hasFocus() || !m_editable)
        return;
    if (QInputMethod *method = QGuiApplication::inputMethod())
        method->update(queries);
}
