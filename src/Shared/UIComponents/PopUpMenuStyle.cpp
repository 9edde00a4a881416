/*
 * Lets the base style measure and draw menu items, stepping in only for titles that have a font in
 * m_fonts. Measuring adds spare width without touching that font; drawing swaps it in.
 */
#include "Shared/UIComponents/PopUpMenuStyle.h"

#include <QFontMetrics>
#include <QStyleOptionMenuItem>

namespace {
// Faces differ in width; the menu's own font measures the title, so leave this much over.
constexpr qreal widthSlack = 0.35;
} // namespace

QSize PopUpMenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size, const QWidget *widget) const
{
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type != CT_MenuItem)
        return result;
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (!item || !m_fonts.contains(item->text))
        return result;
    // A title 100 wide in the menu's font gets int(100 * 0.35) = 35 more.
    const int title = QFontMetrics(item->font).horizontalAdvance(item->text);
    result.rwidth() += int(title * widthSlack);
    return result;
}

void PopUpMenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    const auto font = item ? m_fonts.constFind(item->text) : m_fonts.constEnd();
    if (element != CE_MenuItem || font == m_fonts.constEnd()) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The option passed in is const, so a copy carries the font. The metrics are replaced with it,
    // so that the base style does not place the text by the menu font's measures.
    QStyleOptionMenuItem own(*item);
    own.font = *font;
    own.fontMetrics = QFontMetrics(*font);
    QProxyStyle::drawControl(element, &own, painter, widget);
}
