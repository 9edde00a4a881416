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
    const QString display = displayText();
    QString source = display;
    if (m_richProjection) {
        if (display == m_richProjection->display()) {
            source = m_richProjection->source();
        } else {
            const auto edit = m_richProjection->edit(display);
            auto changed = edit ? m_richProjection->applyingProseEdit(*edit, display) : std::nullopt;
            if (!changed) {
                // The projection cannot follow this change: the text view gets its text back.
                m_suppressesChangeCallback = true;
                const qsizetype caret = std::min(m_textView->selectedRange().location, m_richProjection->display().size());
                m_textView->setString(m_richProjection->display());
                m_textView->setSelectedRange({caret, 0});
                m_suppressesChangeCallback = false;
                return;
            }
            m_richProjection = std::move(changed);
            source = m_richProjection->source();
        }
    }
    highlight(display);
    setNeedsLayout();
    if (!m_suppressesChangeCallback && onTextChange)
        onTextChange(source);
}

void MarkdownWritingView::textViewDidChangeSelection(TextView &)
{
    if (!isPointerSelection(m_textView->currentMouseEvent()))
        centreCaret(true);
}

bool MarkdownWritingView::clickedOnLink(TextView &, const QUrl &link, qsizetype)
{
    return m_onOpenLink ? m_onOpenLink(link) : false;
}
