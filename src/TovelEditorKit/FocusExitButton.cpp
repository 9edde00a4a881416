/*
 * A fixed-size button that paints one symbol and runs the given action on a click. The colour is
 * resolved at each paint, and an empty action makes a click do nothing.
 */
#include "TovelEditorKit/FocusExitButton.h"

#include "Shared/Themes/SymbolIcon.h"
#include "TovelEditorKit/FocusViewMetrics.h"

#include <QPainter>

FocusExitButton::FocusExitButton(Color colour, std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent), m_colour(std::move(colour))
{
    setFixedSize(side, side);
    setCursor(Qt::ArrowCursor);
    // Without focus on click, the keyboard stays with the widget that had it.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(QStringLiteral("Leave Focus (Esc)"));
    setAccessibleName(QStringLiteral("Leave Focus"));
    connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
        if (action)
            action();
    });
}

void FocusExitButton::setColour(Color colour)
{
    m_colour = std::move(colour);
    update();
}

void FocusExitButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal glyph = FocusViewMetrics::exitGlyph;
    // The glyph of 13 in a side of 30 starts at (30 - 13) / 2 = 8.5 on both axes.
    const QRectF box((width() - glyph) / 2, (height() - glyph) / 2, glyph, glyph);
    SymbolIcon::named(QStringLiteral("arrow.down.right.and.arrow.up.left")).paint(painter, box, m_colour.resolved());
}
