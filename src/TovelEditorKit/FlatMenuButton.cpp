/*
 * Sizes and paints a tool button that shows only its label. The size hint is measured from the
 * same style option that painting uses, so the horizontal padding added to the hint is the padding
 * cut away again before the label is drawn.
 */
#include "TovelEditorKit/FlatMenuButton.h"

#include <QStyleOptionToolButton>
#include <QStylePainter>

namespace {

// What a plain tool button measures its icon and text at, before any frame.
QSize contentsSize(const QStyleOptionToolButton &option, const QFontMetrics &metrics, const QString &text)
{
    // Example: a 16 × 16 icon beside text 40 wide, with spaces 4 wide, gives 16 + 4 + 40 + 2 * 4 =
    // 68.
    int width = 0;
    int height = 0;
    if (option.toolButtonStyle != Qt::ToolButtonTextOnly) {
        width = option.iconSize.width();
        height = option.iconSize.height();
    }
    if (option.toolButtonStyle != Qt::ToolButtonIconOnly) {
        QSize textSize = metrics.size(Qt::TextShowMnemonic, text);
        textSize.setWidth(textSize.width() + metrics.horizontalAdvance(QLatin1Char(' ')) * 2);
        if (option.toolButtonStyle == Qt::ToolButtonTextUnderIcon) {
            height += 4 + textSize.height();
            width = std::max(width, textSize.width());
        } else if (option.toolButtonStyle == Qt::ToolButtonTextBesideIcon) {
            width += 4 + textSize.width();
            height = std::max(height, textSize.height());
        } else {
            width = textSize.width();
            height = textSize.height();
        }
    }
    return {width, height};
}

} // namespace

FlatMenuButton::FlatMenuButton(int horizontalPadding, QWidget *parent) : QToolButton(parent), m_horizontalPadding(horizontalPadding)
{
}

QSize FlatMenuButton::sizeHint() const
{
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The 3 × 3 a frameless tool button has always been given beyond its contents, and the padding.
    return contentsSize(option, fontMetrics(), text()) + QSize(3 + 2 * m_horizontalPadding, 3);
}

QSize FlatMenuButton::minimumSizeHint() const
{
    return sizeHint();
}

void FlatMenuButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // Mirrors the 2 * m_horizontalPadding in sizeHint(); changing one without the other clips the
    // label or leaves it loose.
    option.rect = rect().adjusted(m_horizontalPadding, 0, -m_horizontalPadding, 0);
    option.features &= ~(QStyleOptionToolButton::HasMenu | QStyleOptionToolButton::MenuButtonPopup);
    // Drawing the label element alone, not the whole tool button control, is what leaves out the
    // panel.
    painter.drawControl(QStyle::CE_ToolButtonLabel, option);
}
