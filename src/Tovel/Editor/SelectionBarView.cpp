/*
 * Draws a rounded, shadowed bar and the symbol buttons on it. The bar's alpha is what they share:
 * a button looks it up through its parent while painting, and counts as opaque when that parent is
 * no selection bar. Hovering and presence are kept as flags, which the button's `paintEvent` turns
 * into fill, outline and tint.
 */
#include "Tovel/Editor/SelectionBarView.h"

#include "Shared/Themes/SymbolIcon.h"
#include "Shared/Themes/SystemColors.h"

#include <QGraphicsDropShadowEffect>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr qreal symbolPointSize = 12.5;

QColor withAlpha(QColor colour, qreal alpha)
{
    // Scales the colour's own alpha instead of replacing it: 0.5 with a factor of 0.14 gives 0.07.
    colour.setAlphaF(colour.alphaF() * alpha);
    return colour;
}

qreal barAlpha(const QWidget *button)
{
    const auto *bar = qobject_cast<const SelectionBarView *>(button->parentWidget());
    return bar ? bar->alpha() : 1;
}

} // namespace

HoverButton::HoverButton(const QString &symbol, const QString &label, Role role, int tag, QWidget *parent)
    : QAbstractButton(parent), m_symbol(symbol), m_role(role), m_tag(tag)
{
    // A click leaves the keyboard focus where it was, so the text being formatted keeps it.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setToolTip(label);
    setAccessibleName(label);
    setAccessibleDescription(label);
    setAttribute(Qt::WA_Hover);
    resize(30, 26);
}

void HoverButton::setPresence(FormattingPresence presence)
{
    // A button that does not allow the mixed state shows it as plain on.
    m_presence = presence == FormattingPresence::mixed && !m_allowsMixed ? FormattingPresence(FormattingPresence::on) : presence;
}

void HoverButton::enterEvent(QEnterEvent *event)
{
    m_hovering = true;
    refreshPresence();
    QAbstractButton::enterEvent(event);
}

void HoverButton::leaveEvent(QEvent *event)
{
    m_hovering = false;
    refreshPresence();
    QAbstractButton::leaveEvent(event);
}

void HoverButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(barAlpha(this));
    const QColor secondary = SystemColors::secondaryLabel().resolved();
    const QColor label = SystemColors::label().resolved();
    const bool on = m_presence != FormattingPresence::off;
    const bool lit = m_hovering || on;
    // The half-pixel inset centres the 1 px outline on whole pixels and keeps it inside the
    // widget.
    const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (lit || on) {
        QPainterPath path;
        path.addRoundedRect(bounds, 6, 6);
        // Hovering alone gives the fill; on and mixed give the outline too.
        if (lit)
            painter.fillPath(path, withAlpha(secondary, 0.14));
        if (on) {
            painter.setPen(QPen(secondary, 1));
            painter.drawPath(path);
        }
    }
    const QColor tint = lit ? label : secondary;
    // Points to pixels at 96 dpi: 12.5 pt is about 16.7 px, which leaves some 6.7 px on either
    // side of a 30 px button.
    const qreal side = symbolPointSize * 96.0 / 72.0;
    const QRectF symbolRect(width() / 2.0 - side / 2, height() / 2.0 - side / 2, side, side);
    SymbolIcon::named(m_symbol).paint(painter, symbolRect, tint);
    if (m_presence == FormattingPresence::mixed)
        painter.fillRect(QRectF(width() / 2.0 - 3, 2, 6, 1), label);
}

SelectionBarView::SelectionBarView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAutoFillBackground(false);
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, qRound(0.22 * 255)));
    shadow->setBlurRadius(10);
    shadow->setOffset(0, 2);
    setGraphicsEffect(shadow);
}

void SelectionBarView::setAlpha(qreal alpha)
{
    m_alpha = std::clamp<qreal>(alpha, 0, 1);
    update();
    // The buttons apply the alpha in their own painting, so each needs a repaint too.
    for (HoverButton *button : buttons())
        button->update();
}

QList<HoverButton *> SelectionBarView::buttons() const
{
    // Direct children only, matching `barAlpha`, which looks no further than the parent.
    return findChildren<HoverButton *>(QString(), Qt::FindDirectChildrenOnly);
}

void SelectionBarView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_alpha);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    painter.fillPath(path, palette().color(QPalette::Window));
    painter.setPen(QPen(withAlpha(SystemColors::separator().resolved(), 0.5), 1));
    painter.drawPath(path);
}
