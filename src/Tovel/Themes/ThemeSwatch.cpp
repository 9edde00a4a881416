/*
 * Draws one theme tile and reports the pointer entering and leaving it. sizeHint(), pictureRect()
 * and paintEvent() share one vertical plan (the ring's gap, the picture, the gap again, a space,
 * the name), so a change to the plan must be made in all three. The button's checked state is the
 * selection; a click leaves it alone and setSelected() changes it. That state also sets the
 * label's weight, and with it the width the tile may ask for.
 */
#include "Tovel/Themes/ThemeSwatch.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelText/SystemFonts.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr qreal labelSpacing = 6;
}

ThemeSwatch::ThemeSwatch(ThemeChoice theme, bool isSelected, QColor ring, ThemeTileMetrics metrics,
                         CustomThemeLoader loadCustom, QWidget *parent)
    : QAbstractButton(parent), m_theme(theme), m_ring(ring), m_metrics(metrics), m_loadCustom(std::move(loadCustom))
{
    // setChecked() does nothing on a button that is not checkable, so this comes first.
    setCheckable(true);
    setChecked(isSelected);
    setFocusPolicy(Qt::TabFocus);
    setText(ThemeChoices::name(theme));
    setAccessibleName(ThemeChoices::name(theme));
    setAccessibleDescription(ThemeChoices::description(theme));
    setToolTip(ThemeChoices::description(theme));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ThemeSwatch::setSelected(bool selected)
{
    if (isChecked() == selected)
        return;
    setChecked(selected);
    // The semibold name can be wider than the normal one, so the layout has to ask for the size
    // again.
    updateGeometry();
    update();
}

QFont ThemeSwatch::labelFont() const
{
    return SystemFonts::font(m_metrics.labelSize, isChecked() ? QFont::DemiBold : QFont::Normal).qfont();
}

QSize ThemeSwatch::sizeHint() const
{
    const qreal pictureWidth = m_metrics.width + 2 * m_metrics.ringGap;
    const qreal pictureHeight = m_metrics.height + 2 * m_metrics.ringGap;
    // The name takes its ideal size: the tile widens rather than truncate it.
    const QFontMetricsF label(labelFont());
    // With a 60 by 40 picture and a gap of 4 the picture part is 68 by 48; a name 80 wide makes
    // the tile 80 wide.
    const qreal width = std::max(pictureWidth, label.horizontalAdvance(text()));
    return QSize(int(std::ceil(width)), int(std::ceil(pictureHeight + labelSpacing + label.height())));
}

QRectF ThemeSwatch::pictureRect() const
{
    const qreal outerWidth = m_metrics.width + 2 * m_metrics.ringGap;
    // In a tile 80 wide, such a picture starts at x 10: 6 to centre the part that is 68 wide, then
    // the gap of 4.
    const qreal left = (width() - outerWidth) / 2 + m_metrics.ringGap;
    return QRectF(left, m_metrics.ringGap, m_metrics.width, m_metrics.height);
}

void ThemeSwatch::paintPicture(QPainter &painter, const QRectF &picture) const
{
    painter.save();
    QPainterPath shape;
    shape.addRoundedRect(picture, m_metrics.radius, m_metrics.radius);
    painter.setClipPath(shape, Qt::IntersectClip);
    if (m_theme == ThemeChoice::system) {
        // Left half light, right half dark: the same page twice, the dark copy on the right.
        const ThemePreviewPalette &palette = ThemePreviewPalette::system();
        {
            const Color::DrawingAppearance light(Appearance::light);
            ThemeTilePage::paint(painter, picture, palette, m_metrics);
        }
        // Both copies get the full picture rectangle, so their bars line up across the split.
        // Intersecting the clip keeps the rounded corners while the dark copy covers the right
        // half.
        painter.setClipRect(QRectF(picture.center().x(), picture.top(), picture.width() / 2, picture.height()),
                            Qt::IntersectClip);
        const Color::DrawingAppearance dark(Appearance::dark);
        ThemeTilePage::paint(painter, picture, palette, m_metrics);
    } else {
        // For the custom theme this runs the loader at each paint, so a changed theme shows at the
        // next repaint.
        ThemeTilePage::paint(painter, picture, ThemePreviewPalette::of(m_theme, m_loadCustom), m_metrics);
    }
    painter.restore();

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QColor outline = SystemColors::label().resolved();
    outline.setAlphaF(outline.alphaF() * 0.14);
    painter.setPen(QPen(outline, 0.5));
    painter.setBrush(Qt::NoBrush);
    const QRectF inside = picture.adjusted(0.25, 0.25, -0.25, -0.25);
    painter.drawRoundedRect(inside, m_metrics.radius - 0.25, m_metrics.radius - 0.25);
    painter.restore();
}

void ThemeSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF picture = pictureRect();
    paintPicture(painter, picture);

    // The ring keeps its place when hidden.
    if (isChecked() && m_metrics.ring > 0) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal gap = m_metrics.ringGap;
        const qreal half = m_metrics.ring / 2;
        const QRectF outer = picture.adjusted(-gap, -gap, gap, gap);
        const qreal radius = m_metrics.radius + gap;
        painter.setPen(QPen(m_ring, m_metrics.ring));
        painter.setBrush(Qt::NoBrush);
        // With a radius of 8, a gap of 4 and a ring of 2, the stroke's middle runs 1 inside the
        // outer edge at radius 11, which leaves 2 free between ring and picture.
        painter.drawRoundedRect(outer.adjusted(half, half, -half, -half), radius - half, radius - half);
        painter.restore();
    }

    painter.setFont(labelFont());
    painter.setPen((isChecked() ? ZanthTheme::textPrimary() : ZanthTheme::textSecondary()).resolved());
    const qreal labelTop = picture.bottom() + m_metrics.ringGap + labelSpacing;
    painter.drawText(QRectF(0, labelTop, width(), height() - labelTop), Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
                     text());
}

void ThemeSwatch::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    emit hoverChanged(true);
}

void ThemeSwatch::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    emit hoverChanged(false);
}
