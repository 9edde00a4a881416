/*
 * Draws and sizes a flat button that shows either text or a symbol; whether m_symbol is empty
 * picks the branch in both sizeHint and paintEvent. The colour role is a function asked at each
 * paint, so a changed colour needs only a repaint. focusInEvent notes how focus arrived, and
 * paintEvent reads that to decide on the ring.
 */
#include "Tovel/Graph/GraphTextButton.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

GraphTextButton::GraphTextButton(const QString &text, const QFont &font, std::function<Color()> role, QWidget *parent)
    : QAbstractButton(parent), m_role(std::move(role))
{
    setText(text);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

GraphTextButton *GraphTextButton::symbol(const QString &symbol, qreal pointSize, std::function<Color()> role, QWidget *parent)
{
    auto *button = new GraphTextButton(QString(), QFont(), std::move(role), parent);
    button->m_symbol = symbol;
    button->m_symbolSize = pointSize;
    return button;
}

QSize GraphTextButton::sizeHint() const
{
    if (!m_symbol.isEmpty()) {
        // Leaves 3 points around the symbol: a size of 9 gives a side of 15, and paintEvent
        // centres it at (15 - 9) / 2 = 3.
        const int side = int(std::ceil(m_symbolSize)) + 6;
        return QSize(side, side);
    }
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 2, int(std::ceil(metrics.height())) + 2);
}

void GraphTextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = m_role().resolved();
    // Scales the role's own alpha instead of replacing it, so a colour at 0.5 is pressed at 0.3.
    if (isDown())
        color.setAlphaF(color.alphaF() * 0.6);
    if (!m_symbol.isEmpty()) {
        const QRectF square((width() - m_symbolSize) / 2, (height() - m_symbolSize) / 2, m_symbolSize, m_symbolSize);
        SymbolIcon::named(m_symbol).paint(painter, square, color);
    } else {
        painter.setPen(color);
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    if (hasFocus() && m_keyboardFocus) {
        QColor ring = SystemColors::controlAccent().resolved();
        ring.setAlphaF(0.5);
        painter.setPen(QPen(ring, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    }
}

void GraphTextButton::focusInEvent(QFocusEvent *event)
{
    // Focus by click, from code or by the window becoming active again clears the flag, so the
    // ring goes until the next Tab.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void GraphTextButton::keyPressEvent(QKeyEvent *event)
{
    // QAbstractButton presses on Space by itself; Return and the keypad's Enter are added here.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}
