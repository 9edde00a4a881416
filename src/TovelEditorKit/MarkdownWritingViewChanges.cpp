#include "TovelEditorKit/MarkdownWritingView.h"

#include "TovelEditorKit/WritingTextView.h"

#include <QMouseEvent>

namespace {

// Pointer work that moves the selection step by step: centring on each step would pull the text
// away from under the pointer.
bool isPointerSelection(const QMouseEvent *event)
{
    if (!event)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        return event->button() == Qt::LeftButton || event->button() == Qt::RightButton;
    case QEvent::MouseButtonRelease:
        return event->button() == Qt::LeftButton;
    case QEvent::MouseMove:
        return event->buttons() & Qt::LeftButton;
    default:
        return false;
    }
}

} // namespace

void MarkdownWritingView::textDidChange(TextView &)
{
    m_compositionUnreported = false;
    const QString display = displayText();
    QString source = display;
    if (m_richProjection) {
        if (!followDisplay(display)) {
            // The projection cannot follow this change: the text view gets its text back, and the
            // step recorded for the change goes with it. The earlier history stays.
            m_suppressesChangeCallback = true;
            const qsizetype caret = std::min(m_textView->selectedRange().location, m_richProjection->display().size());
            replaceDisplayKeepingHistory(m_richProjection->display());
            m_textView->setSelectedRange({caret, 0});
            m_suppressesChangeCallback = false;
            dropTakenBackStep();
            return;
        }
        source = m_richProjection->source();
    }
    m_recordsAtCheck.reset();
    highlight();
    setNeedsLayout();
    if (!m_suppressesChangeCallback && onTextChange)
        onTextChange(source);
}

void MarkdownWritingView::textViewDidChangeSelection(TextView &)
{
    if (m_style.rendersMarkdown && m_style.bookParagraphs)
        alignTypingIndent(m_textView->string());
    if (!isPointerSelection(m_textView->currentMouseEvent()))
        centreCaret(true);
}

bool MarkdownWritingView::clickedOnLink(TextView &, const QUrl &link, qsizetype)
{
    // A value that made no address leaves the click to the text view.
    if (!m_onOpenLink || !link.isValid() || link.isEmpty())
        return false;
    return m_onOpenLink(link);
}
