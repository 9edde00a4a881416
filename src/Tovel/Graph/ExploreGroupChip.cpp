/*
 * Implements the capsule button that stands for one folder in the explore web's filter. The
 * constructor derives the text, tooltip and spoken name from the folder's name, count and state.
 * sizeHint measures that text in the chip's font, and paintEvent draws the capsule from the state
 * and the theme's current colours, so a theme change needs only a repaint.
 */
#include "Tovel/Graph/ExploreGroupChip.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Graph/ExploreAccessibility.h"
#include "Tovel/Graph/ExploreGeometry.h"
#include "TovelText/SystemFonts.h"

#include <QPainter>
#include <cmath>

ExploreGroupChip::ExploreGroupChip(const QString &name, int count, bool on, QWidget *parent)
    : QAbstractButton(parent), m_name(name), m_on(on)
{
    ExploreAccessibility::install();
    setText(ExploreGeometry::groupChipText(name, count));
    setFont(SystemFonts::font(10.5).qfont());
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the chip but a click does not give it focus, so clicking with the mouse does not
    // bring up the focus ring.
    setFocusPolicy(Qt::TabFocus);
    // Layouts neither stretch nor squeeze the chip, so its size is exactly sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(on ? QStringLiteral("Hide notes in this folder") : QStringLiteral("Show notes in this folder"));
    // The spoken name spells out what the number means: "Ideas 12" on screen is read as "Ideas, 12
    // notes".
    setAccessibleName((name.isEmpty() ? QStringLiteral("Vault root") : name) + QStringLiteral(", ") + QString::number(count) +
                      QStringLiteral(" notes"));
}

QSize ExploreGroupChip::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The text gets 7 points of room on each side and 2 above and below; rounding up keeps a
    // fractional width from clipping it.
    return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 14, int(std::ceil(metrics.height())) + 4);
}

void ExploreGroupChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The 1-point pen straddles its outline, so half a point of inset keeps the whole border
    // inside the widget.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = capsule.height() / 2;
    const QColor accent = SystemColors::controlAccent().resolved();
    if (m_on) {
        QColor fill = accent;
        // The factor multiplies the accent's own alpha, so a translucent accent gives an even
        // fainter fill.
        fill.setAlphaF(accent.alphaF() * 0.18);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(capsule, radius, radius);
    }
    QColor border = m_on ? accent : ZanthTheme::dividerColor().resolved();
    if (m_on)
        border.setAlphaF(accent.alphaF() * 0.6);
    painter.setPen(QPen(border, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(capsule, radius, radius);
    if (hasFocus()) {
        QColor ring = accent;
        ring.setAlphaF(0.5);
        painter.setPen(QPen(ring, 1));
        // The focus ring lies inside the border because the widget has no margin around the
        // capsule. Its radius shrinks by the same 1 point to keep the ends round.
        painter.drawRoundedRect(capsule.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    }
    painter.setFont(font());
    painter.setPen((m_on ? ZanthTheme::textPrimary() : ZanthTheme::textSecondary()).resolved());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}
