/*
 * Fills the shapes behind reading blocks and wraps each block in a box whose content can stay
 * hidden until it is wanted. While a box waits, its stored estimate both marks it as waiting and
 * supplies its height, unless measureWaiting has found the true height for the width asked.
 * Realizing ends the wait: estimate and measurement are dropped, the labels get their text, and
 * the layout answers for the height again.
 */
#include "Tovel/Reading/ReadingWidgets.h"

#include "Tovel/Reading/ReadingRichText.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

// Sets both roles because widgets differ in the one they draw with: a plain label uses WindowText,
// text editors use Text.
void setForeground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

// The layout's hint already counts the layout's own margins, so only the widget's contents margins
// are added.
QSize ReadingContainer::sizeHint() const
{
    QLayout *own = layout();
    if (!own)
        return QWidget::sizeHint();
    const QMargins margins = contentsMargins();
    return own->sizeHint() + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

RoundedBox::RoundedBox(const Color &fill, qreal radius, QWidget *parent) : ReadingContainer(parent), m_fill(fill), m_radius(radius) {}

void RoundedBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    painter.fillPath(path, m_fill.resolved());
}

FillBar::FillBar(const Color &fill, int width, QWidget *parent) : QWidget(parent), m_fill(fill)
{
    setFixedWidth(width);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    setMinimumHeight(0);
}

void FillBar::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), m_fill.resolved());
}

ReadingBlockBox::ReadingBlockBox(QWidget *content, QMargins space, QWidget *parent)
    : ReadingContainer(parent), m_content(content), m_space(space), m_layout(new QVBoxLayout(this))
{
    m_layout->setSpacing(0);
    m_layout->addWidget(content);
    applyMargins();
}

QMargins ReadingBlockBox::space() const
{
    return m_space;
}

void ReadingBlockBox::setSpace(QMargins space)
{
    m_space = space;
    applyMargins();
}

void ReadingBlockBox::setLeadingGap(int gap)
{
    m_leadingGap = gap;
    applyMargins();
}

// The gap goes on top only and m_space stays as given: a top space of 8 with a gap of 4 makes a
// margin of 12, while space() still reports 8.
void ReadingBlockBox::applyMargins()
{
    m_layout->setContentsMargins(m_space + QMargins(0, m_leadingGap, 0, 0));
}

void ReadingBlockBox::deferContent(std::function<int(int width)> estimate)
{
    // Content shown before, or hidden by its own view, keeps its state.
    if (!estimate || m_estimate || m_content->testAttribute(Qt::WA_WState_ExplicitShowHide) || m_content->isVisible()) {
        releaseText();
        return;
    }
    m_estimate = std::move(estimate);
    // An explicit hide keeps the content hidden when the box is shown, and layouts skip hidden
    // widgets.
    m_content->hide();
    updateGeometry();
}

void ReadingBlockBox::realize()
{
    if (!m_estimate)
        return;
    // Cleared before anything else, since the size methods take a set estimate to mean that the
    // box still waits.
    m_estimate = nullptr;
    m_measured.reset();
    releaseText();
    m_content->show();
    // Given back to its own show and hide, as it was before it waited.
    m_content->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
    m_layout->invalidate();
    updateGeometry();
}

bool ReadingBlockBox::hasHeightForWidth() const
{
    // With its only item hidden, the layout would report no height for width, so a waiting box
    // answers for itself.
    return m_estimate ? true : ReadingContainer::hasHeightForWidth();
}

int ReadingBlockBox::heightForWidth(int width) const
{
    if (!m_estimate)
        return ReadingContainer::heightForWidth(width);
    // A measurement holds for its exact width: one taken at 600 is not used at 599, which gets the
    // estimate.
    return isMeasuredFor(width) ? m_measured->second : m_estimate(width);
}

void ReadingBlockBox::measureWaiting(int width)
{
    if (!m_estimate)
        return;
    releaseText();
    // As the box's layout will: the content's height for the width inside the margins, kept
    // within its height limits.
    const QMargins margins = m_layout->contentsMargins();
    const int inner = std::max(0, width - margins.left() - margins.right());
    int height = m_content->hasHeightForWidth() ? m_content->heightForWidth(inner) : m_content->sizeHint().height();
    height = std::clamp(height, m_content->minimumHeight(), m_content->maximumHeight());
    // Kept as the whole box's height, as the estimate is: content 100 high with margins of 4 and
    // 12 is stored as 116.
    m_measured = std::pair{width, margins.top() + height + margins.bottom()};
}

QSize ReadingBlockBox::sizeHint() const
{
    const QSize own = ReadingContainer::sizeHint();
    return m_estimate ? QSize(own.width(), m_estimate(own.width())) : own;
}

void ReadingBlockBox::releaseText()
{
    // ReadingRichLabel has no meta-object of its own, so QLabels are sorted by their C++ type.
    QList<QLabel *> labels = m_content->findChildren<QLabel *>();
    // findChildren looks only below the content, so a content that is itself a label is added
    // here.
    if (auto *label = qobject_cast<QLabel *>(m_content))
        labels.append(label);
    for (QLabel *label : std::as_const(labels))
        if (auto *rich = dynamic_cast<ReadingRichLabel *>(label))
            rich->releaseText();
}
