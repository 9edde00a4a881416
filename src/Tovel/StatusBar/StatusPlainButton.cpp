/*
 * Draws a button that is nothing but its title, sized to the text and coloured by an explicit
 * colour or, without one, by the palette's button text.
 */
#include "Tovel/StatusBar/StatusPlainButton.h"

#include <QPainter>

#include <cmath>

StatusPlainButton::StatusPlainButton(QWidget *parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatusPlainButton::setTextColor(std::optional<Color> color)
{
    m_textColor = std::move(color);
    update();
}

QSize StatusPlainButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up, since cutting a width of 41.3 down to 41 could clip the last letter.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))), int(std::ceil(metrics.height())));
}

void StatusPlainButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor color = m_textColor ? m_textColor->resolved() : palette().color(QPalette::ButtonText);
    // A pressed plain button dims its title, as the platform's borderless buttons do.
    if (isDown())
        color.setAlphaF(color.alphaF() * 0.6f);
    painter.setPen(color);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, text());
}
