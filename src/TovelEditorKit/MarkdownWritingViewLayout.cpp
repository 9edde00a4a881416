#include "TovelEditorKit/MarkdownWritingView.h"

#include "TovelEditorKit/EditorLayoutManager.h"
#include "TovelEditorKit/WritingTextView.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QResizeEvent>

#include <cmath>

namespace {

// With the room above, the first line sits this far above the middle of the view.
constexpr qreal topLineRise = 40;

qreal finiteOr(qreal value, qreal fallback)
{
    return std::isfinite(value) ? value : fallback;
}

} // namespace

void MarkdownWritingView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutText();
}

void MarkdownWritingView::setNeedsLayout()
{
    m_needsLayout = true;
    if (m_layoutQueued)
        return;
    m_layoutQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_layoutQueued = false;
            layoutSubtreeIfNeeded();
        },
        Qt::QueuedConnection);
}

void MarkdownWritingView::layoutSubtreeIfNeeded()
{
    if (m_needsLayout)
        layoutText();
}

void MarkdownWritingView::layoutText()
{
    m_needsLayout = false;
    m_textView->setGeometry(rect());

    const qreal margin = std::max<qreal>(0, finiteOr(m_style.horizontalMargin, 0));
    const qreal measure = std::isfinite(m_style.measure) ? m_style.measure : 0;
    const qreal contentWidth = std::max(0, m_textView->viewport()->width());
    const qreal contentHeight = std::max(0, m_textView->viewport()->height());
    const qreal column = std::max<qreal>(1, std::min(contentWidth - 2 * margin, measure));
    const qreal side = std::max(margin, (contentWidth - column) / 2);
    const qreal topInset = finiteOr(m_style.topInset, 0);
    const qreal bottomInset = finiteOr(m_style.bottomInset, 0);
    const bool roomAbove = m_typewriterMode && !m_typewriterStartsAtTop;
    const bool roomBelow = m_typewriterMode && m_typewriterStartsAtTop;
    const qreal top = roomAbove ? std::max(topInset, contentHeight / 2 - topLineRise) : topInset;

    m_textView->setTextContainerInset({side, top});
    if (roomBelow)
        applyTypewriterScrollRoom(std::max<qreal>(0, contentHeight / 2 - topLineRise - std::min(bottomInset, topInset)));
    else
        applyTypewriterScrollRoom(std::nullopt);
    m_container->setSize({column, TextContainer::unboundedHeight});

    // Attachments may size themselves to the column: a new width makes them again, but a scroller
    // coming and going must not.
    if (m_richProjection && (!m_lastRichObjectMeasure || std::abs(column - *m_lastRichObjectMeasure) > 1)) {
        m_lastRichObjectMeasure = column;
        remakeRichObjectAttachments();
    }

    // Laying a long note out whole takes far longer than a frame. What is on screen is laid out
    // now; the layout manager lays out the rest in idle slices, the document height following
    // each slice, and the first visible line stays where it is as estimates give way.
    updateDocumentHeight();
    layOutVisibleText();
    updateDocumentHeight();

    if (roomBelow) {
        const qreal visible = m_textView->viewport()->height();
        if (visible >= 1 && std::abs(visible - m_typewriterLaidOutHeight) > 0.5) {
            m_typewriterLaidOutHeight = visible;
            centreCaret(false);
        }
    } else {
        m_typewriterLaidOutHeight = 0;
    }
}

void MarkdownWritingView::updateDocumentHeight()
{
    const qreal contentHeight = std::max(0, m_textView->viewport()->height());
    const qreal used = m_layoutManager->usedRectForTextContainer(m_container.get()).height();
    const bool roomAbove = m_typewriterMode && !m_typewriterStartsAtTop;
    const qreal needed = roomAbove ? 2 * m_textView->textContainerInset().height() + used
                                   : used + finiteOr(m_style.topInset, 0) + finiteOr(m_style.bottomInset, 0);
    m_textView->setMinimumDocumentHeight(std::max(contentHeight, needed));
}

void MarkdownWritingView::layOutVisibleText()
{
    const QRectF visible = m_textView->visibleDocumentRect().translated(-m_textView->textContainerOrigin());
    m_layoutManager->glyphRangeForBoundingRect(visible, m_container.get());
}

// Only the attachments depend on the column: the styling passes over the whole note would give
// back the attributes it already has.
void MarkdownWritingView::remakeRichObjectAttachments()
{
    TextStorage *storage = m_textView->textStorage();
    if (!storage)
        return;
    storage->beginEditing();
    attachRichObjects(storage->string(), *storage, {0, storage->length()});
    storage->endEditing();
}

void MarkdownWritingView::applyTypewriterScrollRoom(std::optional<qreal> room)
{
    if (!room) {
        if (m_savedContentInsets) {
            m_textView->setContentInsets(m_savedContentInsets->insets);
            m_textView->setAutomaticallyAdjustsContentInsets(m_savedContentInsets->automatic);
            m_savedContentInsets.reset();
        }
        return;
    }
    if (!m_savedContentInsets) {
        m_savedContentInsets = SavedContentInsets{m_textView->automaticallyAdjustsContentInsets(), m_textView->contentInsets()};
        m_textView->setAutomaticallyAdjustsContentInsets(false);
    }
    QMarginsF target = m_savedContentInsets->insets;
    target.setBottom(target.bottom() + *room);
    const QMarginsF current = m_textView->contentInsets();
    if (std::abs(current.bottom() - target.bottom()) > 0.5 || std::abs(current.top() - target.top()) > 0.5)
        m_textView->setContentInsets(target);
}

void MarkdownWritingView::centreCaret(bool animated)
{
    if (!m_typewriterMode)
        return;
    if (m_typewriterStartsAtTop) {
        if (m_textView->viewport()->height() < 1)
            return;
        // The glide is measured against the room below, which the pending layout may change.
        if (animated)
            layoutSubtreeIfNeeded();
    }
    m_typewriter.centre(*m_textView, finiteOr(m_style.topInset, 0), animated, !m_typewriterStartsAtTop);
}

void MarkdownWritingView::setTypewriterMode(bool on)
{
    if (on == m_typewriterMode)
        return;
    m_typewriterMode = on;
    typewriterSwitchChanged();
}

void MarkdownWritingView::setTypewriterStartsAtTop(bool on)
{
    if (on == m_typewriterStartsAtTop)
        return;
    m_typewriterStartsAtTop = on;
    typewriterSwitchChanged();
}

void MarkdownWritingView::typewriterSwitchChanged()
{
    setNeedsLayout();
    if (!m_typewriterMode)
        return;
    layoutSubtreeIfNeeded();
    centreCaret(false);
}
