#include "Tovel/Reading/ReadingWidgets.h"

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

RoundedBox::RoundedBox(const Color &fill, qreal radius, QWidget *parent) : QWidget(parent), m_fill(fill), m_radius(radius) {}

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
    : QWidget(parent), m_content(content), m_layout(new QVBoxLayout(this))
{
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(space);
    m_layout->addWidget(content);
}

QMargins ReadingBlockBox::space() const
{
    return m_layout->contentsMargins();
}

void ReadingBlockBox::setSpace(QMargins space)
{
    m_layout->setContentsMargins(space);
}
