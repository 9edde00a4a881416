/*
 * Lays out and paints a selectable tile whose picture is a child widget and whose caption and ring
 * are drawn by the tile itself. The size hint, the picture's place and the caption's place are all
 * derived on demand from the picture's size hint, the label and the current scale, so they agree
 * without any stored geometry. A click runs the given action and leaves the selected state alone;
 * that state changes through setSelected().
 */
#include "Shared/UIComponents/ZanthSettingsTile.h"

#include "Shared/Themes/SystemColors.h"
#include "Shared/UIComponents/ZanthSettingsScale.h"
#include "TovelText/Font.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

ZanthSettingsTile::ZanthSettingsTile(const QString &label, bool selected, std::optional<QString> help,
                                     std::function<void()> action, QWidget *picture, QWidget *parent)
    : QAbstractButton(parent), m_label(label), m_selected(selected), m_picture(picture)
{
    setToolTip(help.value_or(label));
    setAccessibleName(label);
    // The button's own checked state stays unused: selection lives in m_selected, so a click
    // cannot toggle it.
    setCheckable(false);
    setFocusPolicy(Qt::TabFocus);
    if (m_picture) {
        m_picture->setParent(this);
        // Without this the child would receive the presses made on the picture, instead of the
        // tile.
        m_picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // An empty std::function throws when called, so a tile without an action gets no connection.
    if (action)
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ZanthSettingsTile::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    updateGeometry();
    update();
}

qreal ZanthSettingsTile::pictureMargin() const { return 3 * zanthSettingsScale(this).metric; }
qreal ZanthSettingsTile::stackSpacing() const { return 6 * zanthSettingsScale(this).metric; }
qreal ZanthSettingsTile::ringWidth() const { return 2.5 * zanthSettingsScale(this).metric; }
qreal ZanthSettingsTile::ringInnerRadius() const { return 9 * zanthSettingsScale(this).metric; }

QFont ZanthSettingsTile::captionFont() const
{
    return Font::systemFont(11 * zanthSettingsScale(this).type, m_selected ? QFont::DemiBold : QFont::Normal)
        .qfont();
}

namespace {
// A plain QWidget without a layout reports an invalid hint of (-1, -1); expandedTo() raises that
// to zero so it cannot shrink the tile.
QSizeF pictureSize(const QWidget *picture)
{
    return picture ? QSizeF(picture->sizeHint().expandedTo(QSize(0, 0))) : QSizeF();
}

// The caption takes the room of its wider (semibold) form, so selecting a tile never resizes it.
QSizeF captionSize(const QString &label, qreal pointSize)
{
    const QFontMetricsF bold(Font::systemFont(pointSize, QFont::DemiBold).qfont());
    const QFontMetricsF regular(Font::systemFont(pointSize, QFont::Normal).qfont());
    return {std::ceil(std::max(bold.horizontalAdvance(label), regular.horizontalAdvance(label))),
            std::ceil(std::max(bold.height(), regular.height()))};
}
} // namespace

// The picture with its margins, the gap and the caption, without the room for the ring. At scale 1
// an 88 by 56 picture pads to 94 by 62; with a caption of 40 by 14 the stack is 94 wide and 62 + 6
// + 14 = 82 high, and sizeHint() adds 2.5 on each side to reach 99 by 87.
QSizeF ZanthSettingsTile::stackSize() const
{
    const QSizeF picture = pictureSize(m_picture) + QSizeF(2 * pictureMargin(), 2 * pictureMargin());
    const QSizeF caption = captionSize(m_label, 11 * zanthSettingsScale(this).type);
    return {std::max(picture.width(), caption.width()), picture.height() + stackSpacing() + caption.height()};
}

QSize ZanthSettingsTile::sizeHint() const
{
    const QSizeF stack = stackSize();
    return QSize(int(std::ceil(stack.width() + 2 * ringRoom())), int(std::ceil(stack.height() + 2 * ringRoom())));
}

QRectF ZanthSettingsTile::paddedPictureRect() const
{
    // Centred across the tile's actual width but pinned to the top, just below the ring's room. In
    // a tile 99 wide, a padded picture of 94 starts at (2.5, 2.5).
    const QSizeF padded = pictureSize(m_picture) + QSizeF(2 * pictureMargin(), 2 * pictureMargin());
    return QRectF(QPointF((width() - padded.width()) / 2, ringRoom()), padded);
}

QRectF ZanthSettingsTile::captionRect() const
{
    // Uses the room reserved for both weights, not the width of the current font, so the centred
    // text keeps its middle when the weight changes.
    const QSizeF caption = captionSize(m_label, 11 * zanthSettingsScale(this).type);
    const qreal top = paddedPictureRect().bottom() + stackSpacing();
    return QRectF(QPointF((width() - caption.width()) / 2, top), caption);
}

void ZanthSettingsTile::placePicture()
{
    // The pointer is a QPointer, so it becomes null if the picture is destroyed elsewhere, and the
    // tile then simply places nothing.
    if (m_picture)
        m_picture->setGeometry(paddedPictureRect().adjusted(pictureMargin(), pictureMargin(), -pictureMargin(),
                                                             -pictureMargin()).toRect());
}

void ZanthSettingsTile::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    placePicture();
}

void ZanthSettingsTile::paintEvent(QPaintEvent *)
{
    // The scale or the picture's hint may change without a resize, so the child is placed again
    // before painting to stay in line with the ring and caption.
    placePicture();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    QColor text = SystemColors::label().resolved();
    // Multiplies the alpha instead of replacing it, which keeps any translucency of the label
    // colour: 0.8 becomes 0.68.
    if (!m_selected)
        text.setAlphaF(text.alphaF() * 0.85);
    painter.setPen(text);
    painter.setFont(captionFont());
    painter.drawText(captionRect(), Qt::AlignCenter | Qt::TextSingleLine, m_label);

    if (m_selected) {
        // Stroked along the padded picture enlarged by half the width, so the inner edge follows
        // the padded picture with the inner radius.
        const qreal half = ringWidth() / 2;
        QPainterPath ring;
        // At scale 1 the path has a radius of 9 + 1.25 = 10.25 and the stroke covers radii 9 to
        // 11.5. Its outer edge lies 2.5 outside the padded picture, exactly the room kept by
        // ringRoom().
        ring.addRoundedRect(paddedPictureRect().adjusted(-half, -half, half, half), ringInnerRadius() + half,
                            ringInnerRadius() + half);
        painter.setPen(QPen(SystemColors::controlAccent().resolved(), ringWidth()));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(ring);
    }
}
