#include "Shared/NoteExport/PdfTextFrame.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelCore/Support/Scheduler.h"

#include <QPainter>

namespace {

// A frame is laid out whole when it is made, so the layout manager's idle-time layout has nothing
// to do; and pages may be typeset on a worker thread, which runs no timers.
class NoIdleTime final : public Scheduler {
public:
    TaskId schedule(qint64, std::function<void()>) override { return 1; }
    void cancel(TaskId) override {}
    const Clock &clock() const override { return SystemClock::instance(); }
};

} // namespace

PdfTextFrame::PdfTextFrame(const AttributedString &text, qreal width)
    : m_text(text)
    , m_idle(std::make_unique<NoIdleTime>())
    , m_storage(std::make_unique<TextStorage>())
    , m_layout(std::make_unique<LayoutManager>())
    , m_container(std::make_unique<TextContainer>(QSizeF(width, TextContainer::unboundedHeight)))
{
    // The page's margins are the only inset: lines start at the frame's edge.
    m_container->setLineFragmentPadding(0);
    m_layout->setScheduler(m_idle.get());
    m_layout->addTextContainer(m_container.get());
    m_storage->addLayoutManager(m_layout.get());
    m_storage->setAttributedString(text);
    m_layout->ensureLayoutForTextContainer(m_container.get());
    m_layout->enumerateLineFragmentsForGlyphRange(
        {0, m_layout->numberOfGlyphs()}, [&](QRectF rect, QRectF used, TextContainer *, TextRange glyphs, bool &) {
            const qsizetype end = m_layout->characterRangeForGlyphRange(glyphs).end();
            if (!m_lines.isEmpty() && m_lines.last().end >= end)
                return;
            m_lines.append({rect.bottom(), end});
            m_usedWidth = std::max(m_usedWidth, used.right());
        });
}

PdfTextFrame::~PdfTextFrame()
{
    // The storage and the layout manager point at each other: part them before either goes.
    m_storage->removeLayoutManager(m_layout.get());
    m_layout.reset();
}

qreal PdfTextFrame::height() const
{
    return m_lines.isEmpty() ? 0 : m_lines.last().bottom;
}

qsizetype PdfTextFrame::charactersFitting(qreal height) const
{
    qsizetype end = 0;
    for (const Line &line : m_lines) {
        if (line.bottom > height + 0.01)
            break;
        end = line.end;
    }
    return end;
}

qreal PdfTextFrame::firstBaseline() const
{
    return m_lines.isEmpty() ? 0 : m_layout->baselineOffsetForGlyph(0);
}

qreal PdfTextFrame::usedWidth() const
{
    return m_usedWidth;
}

void PdfTextFrame::draw(QPainter &painter, QPointF origin, qsizetype end) const
{
    if (end <= 0)
        return;
    m_layout->drawBackgroundForGlyphRange(painter, {0, end}, origin);
    m_layout->drawGlyphsForGlyphRange(painter, {0, end}, origin);
}
