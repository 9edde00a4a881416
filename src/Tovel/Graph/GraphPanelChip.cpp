/*
 * Sizes, places, animates and paints one chip. The constructor measures the title and fixes both
 * the chip's size and the larger widget's size. Afterwards hover and dimming run as animations
 * that write m_scale and m_opacity and ask for a repaint. paintEvent compares those values, the
 * theme colours, focus and font with the key of its stored image, and calls paintFace only when
 * something differs. A plain move therefore costs one image copy.
 */
#include "Tovel/Graph/GraphPanelChip.h"
#include "Tovel/Graph/GraphPainting.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Graph/ChipShadow.h"
#include "TovelText/SystemFonts.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace {

// Room around the chip for the hover scale and the shadow.
constexpr int chipMargin = 10;
constexpr qreal cornerRadius = 6;

struct ChipMetrics {
    qreal fontSize;
    qreal maxWidth;
    qreal insetX;
    qreal insetY;
};

// The neighbour zones break out of the switch to the last return, so siblings and related notes
// share the smallest size.
ChipMetrics metrics(const PlacedGraph::Node &node)
{
    switch (node.zone) {
    case PlacedGraph::Zone::active:
        return {13.5, 190, 14, 9};
    case PlacedGraph::Zone::parent:
    case PlacedGraph::Zone::child:
        return {12, 132, 11, 6};
    case PlacedGraph::Zone::sibling:
    case PlacedGraph::Zone::related:
        break;
    }
    return {11.5, 104, 11, 6};
}

} // namespace

GraphPanelChip::GraphPanelChip(const PlacedGraph::Node &node, QWidget *parent) : QAbstractButton(parent), m_node(node)
{
    // The font is set before measuring, because the metrics below are taken from font().
    setFont(titleFont());
    const ChipMetrics m = metrics(node);
    const QFontMetricsF fm(font());
    const qreal textWidth = fm.horizontalAdvance(node.title);
    // The title's width is rounded up, padded, then capped. A parent title 80.3 wide gives 81 + 22
    // = 103. One 200 wide would give 222 and is held at 132, which leaves 110 for the text, and
    // paintFace elides it.
    m_chipSize = QSizeF(std::min(std::ceil(textWidth) + 2 * m.insetX, m.maxWidth), std::ceil(fm.height()) + 2 * m.insetY);
    resize(int(std::ceil(m_chipSize.width())) + 2 * chipMargin, int(std::ceil(m_chipSize.height())) + 2 * chipMargin);
    // The centre chip takes neither focus nor mouse events, so presses over it go to the widget
    // beneath.
    if (isCentre()) {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAccessibleName(node.title);
    } else {
        setFocusPolicy(Qt::StrongFocus);
        setCursor(Qt::PointingHandCursor);
        setToolTip(node.title);
        setAccessibleName(node.title + QStringLiteral(", ") + LocalGraph::caption(node.reason));
    }
}

GraphPanelChip::~GraphPanelChip() = default;

qreal GraphPanelChip::maximumChipWidth() const { return metrics(m_node).maxWidth; }
qreal GraphPanelChip::fontSize() const { return metrics(m_node).fontSize; }

QFont GraphPanelChip::titleFont() const
{
    const bool bold = m_node.isActive || m_node.isHub;
    return SystemFonts::font(fontSize(), bold ? QFont::DemiBold : QFont::Normal).qfont();
}

void GraphPanelChip::placeCentre(const QPointF &centre)
{
    // Widgets sit on whole pixels, so the centre asked for may be missed by up to half a pixel.
    // For x 100.3 and width 153 the left edge 23.8 becomes 24, and placedCentre() then reports
    // 100.5.
    move(QPoint(int(std::lround(centre.x() - width() / 2.0)), int(std::lround(centre.y() - height() / 2.0))));
}

QPointF GraphPanelChip::placedCentre() const { return QPointF(x() + width() / 2.0, y() + height() / 2.0); }

void GraphPanelChip::setTargetOpacity(qreal opacity, int durationMs)
{
    // Recorded apart from m_opacity, which lags behind during a fade, so a caller can tell that a
    // fade to the same value is already under way.
    m_targetOpacity = opacity;
    fadeGraphChip(*this, m_opacity, opacity, durationMs, m_opacityAnimation);
}

void GraphPanelChip::setHovering(bool hovering)
{
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    // The hover feedback animates even under Reduce Motion: it is small and tells what is clickable.
    if (m_hoverAnimation)
        m_hoverAnimation->stop();
    auto *animation = new QVariantAnimation(this);
    // Starting from the current scale lets a pointer that leaves halfway shrink the chip without a
    // jump.
    animation->setStartValue(m_scale);
    animation->setEndValue(hovering ? hoverScale : 1.0);
    animation->setDuration(hoverDurationMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_scale = value.toReal();
        update();
    });
    m_hoverAnimation = animation;
    // The animation deletes itself when it stops, and the QPointer then reads null, so the check
    // above never touches a finished one.
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    emit hoverChanged(hovering);
}

void GraphPanelChip::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    if (!isCentre())
        setHovering(true);
}

void GraphPanelChip::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    if (!isCentre())
        setHovering(false);
}

void GraphPanelChip::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    emit focusChanged(true);
}

void GraphPanelChip::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    emit focusChanged(false);
}

void GraphPanelChip::keyPressEvent(QKeyEvent *event)
{
    // The base class presses the button for Space; Return and Enter are added here.
    if (!isCentre() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void GraphPanelChip::paintEvent(QPaintEvent *)
{
    // The chips drift many times a second while they look the same: each look is drawn once, its
    // blurred shadow with it, and copied on every move.
    const qreal ratio = devicePixelRatioF();
    // The hover flag is left out because its effect shows through m_scale, and the node because it
    // stays as constructed. Any new input to paintFace that can change must be added here, or the
    // old image stays on screen.
    const FaceKey key{size(),
                      ratio,
                      m_opacity,
                      m_scale,
                      hasFocus(),
                      {ZanthTheme::tovelAccent().resolved().rgba(), ZanthTheme::canvasBg().resolved().rgba(),
                       ZanthTheme::dividerColor().resolved().rgba(), ZanthTheme::onAccent().resolved().rgba(),
                       ZanthTheme::textPrimary().resolved().rgba()},
                      font().key()};
    if (m_face.isNull() || !(key == m_faceKey)) {
        m_faceKey = key;
        // The image is in device pixels: a 152 by 48 widget at ratio 1.5 gets 228 by 72. The floor
        // of one pixel keeps the image valid for a painter when the widget is empty.
        m_face = QImage((QSizeF(size()) * ratio).toSize().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
        m_face.setDevicePixelRatio(ratio);
        m_face.fill(Qt::transparent);
        QPainter face(&m_face);
        paintFace(face);
    }
    QPainter painter(this);
    painter.drawImage(QPoint(0, 0), m_face);
}

void GraphPanelChip::paintFace(QPainter &painter) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QPointF middle(width() / 2.0, height() / 2.0);
    // Moving the middle to the origin and back makes the chip grow about its own centre instead of
    // the widget's top left corner.
    painter.translate(middle);
    painter.scale(m_scale, m_scale);
    painter.translate(-middle);
    const QRectF chip(middle.x() - m_chipSize.width() / 2, middle.y() - m_chipSize.height() / 2, m_chipSize.width(),
                      m_chipSize.height());

    if (isCentre())
        ChipShadow::paint(painter, chip, cornerRadius, 5, 0.16, QPointF(0, 1));
    else
        ChipShadow::paint(painter, chip, cornerRadius, 3, 0.08, QPointF(0, 1));
    // The lifted shadow grows in step with the hover: at scale 1.015 its strength is 0.06, at the
    // full 1.03 it is 0.12.
    if (m_scale > 1)
        ChipShadow::paint(painter, chip, cornerRadius, 6, 0.12 * (m_scale - 1) / (hoverScale - 1), QPointF(0, 2));

    QPainterPath shape;
    shape.addRoundedRect(chip, cornerRadius, cornerRadius);
    painter.fillPath(shape, (isCentre() ? ZanthTheme::tovelAccent() : ZanthTheme::canvasBg()).resolved());
    if (!isCentre()) {
        // Drawn inside the shape: the pen straddles a rectangle inset by half its width.
        const qreal borderWidth = m_node.isHub ? 1.5 : 1;
        QColor border = m_node.isHub ? ZanthTheme::tovelAccent().resolved() : ZanthTheme::dividerColor().resolved();
        if (m_node.isHub)
            border.setAlphaF(border.alphaF() * 0.5);
        painter.setPen(QPen(border, borderWidth));
        painter.setBrush(Qt::NoBrush);
        // For a hub the inset is 0.75 and the radius 5.25, so the stroke's outer edge follows the
        // chip's own rounded edge.
        const qreal inset = borderWidth / 2;
        painter.drawRoundedRect(chip.adjusted(inset, inset, -inset, -inset), cornerRadius - inset, cornerRadius - inset);
    }
    if (hasFocus()) {
        QColor ring = ZanthTheme::tovelAccent().resolved();
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // The 2 point pen covers the band from 1 to 3 points outside the chip, which fits in the
        // margin. The larger radius keeps the corners parallel.
        painter.drawRoundedRect(chip.adjusted(-2, -2, 2, 2), cornerRadius + 2, cornerRadius + 2);
    }

    const ChipMetrics m = metrics(m_node);
    const QRectF textRect = chip.adjusted(m.insetX, 0, -m.insetX, 0);
    painter.setFont(font());
    painter.setPen((isCentre() ? ZanthTheme::onAccent() : ZanthTheme::textPrimary()).resolved());
    // An uncapped chip leaves exactly the rounded-up title width; the extra 0.5 keeps
    // floating-point error from eliding a title that fits.
    const QString shown = QFontMetricsF(font()).elidedText(m_node.title, Qt::ElideRight, textRect.width() + 0.5);
    painter.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, shown);
}
