#include "Tovel/Reading/ReadingWidgets.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

void setForeground(QWidget *widget, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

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

void ReadingBlockBox::applyMargins()
{
    m_layout->setContentsMargins(m_space + QMargins(0, m_leadingGap, 0, 0));
}
