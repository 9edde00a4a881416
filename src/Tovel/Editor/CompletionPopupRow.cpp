/*
 * Measures and paints one popup row by hand. sizeHint and paintEvent are built from the same
 * constants, so a row at its hinted width has just enough room for its text; a change to the
 * spacing in one has to be made in the other.
 */
#include "Tovel/Editor/CompletionPopupRow.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Overlay/PanelShadow.h"
#include "TovelText/Font.h"

#include <QPainter>

CompletionPopupRow::CompletionPopupRow(const QString &symbol, const QString &text, bool highlighted, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_highlighted(highlighted)
{
    setText(text);
    setFocusPolicy(Qt::NoFocus);
    setFont(Font::systemFont(textSize).qfont());
    setAccessibleName(text);
}

void CompletionPopupRow::setDividerAbove(bool divider)
{
    m_dividerAbove = divider;
    update();
}

QSize CompletionPopupRow::sizeHint() const
{
    // For a text 100 wide this is 2 * 8 + 16 + 7 + 100 = 139.
    const int w = int(std::ceil(2 * horizontalPadding + symbolFrame + spacing + fontMetrics().horizontalAdvance(text())));
    return {w, int(std::ceil(2 * verticalPadding + std::max<qreal>(fontMetrics().height(), symbolFrame)))};
}

void CompletionPopupRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    if (m_highlighted)
        painter.fillPath(PanelShadow::roundedRect(box, cornerRadius), SystemColors::controlAccent().resolved());
    // Painted after the highlight, which would otherwise cover it.
    if (m_dividerAbove)
        painter.fillRect(QRectF(0, 0, width(), 1), ZanthTheme::dividerColor().resolved());

    const QColor symbolColour = (m_highlighted ? ZanthTheme::onAccent() : ZanthTheme::textSecondary()).resolved();
    const QColor textColour = (m_highlighted ? ZanthTheme::onAccent() : ZanthTheme::textPrimary()).resolved();
    const QRectF symbolRect(horizontalPadding, (height() - symbolFrame) / 2, symbolFrame, symbolFrame);
    // Centres the 11 wide glyph in its 16 wide frame, leaving 2.5 on each side.
    const QRectF glyph(symbolRect.center() - QPointF(symbolSize / 2, symbolSize / 2), QSizeF(symbolSize, symbolSize));
    SymbolIcon::named(m_symbol).paint(painter, glyph, symbolColour);

    const qreal textLeft = symbolRect.right() + spacing;
    // In a row 139 wide the text starts at 31 and gets 139 - 31 - 8 = 100. A row too narrow for
    // the paddings gets width 0, not a negative one.
    const QRectF textRect(textLeft, 0, std::max<qreal>(0, width() - textLeft - horizontalPadding), height());
    painter.setPen(textColour);
    painter.setFont(font());
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width()));
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
