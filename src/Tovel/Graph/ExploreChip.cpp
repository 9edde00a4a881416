/*
 * Implements one note's button, from sizing and placement to input and painting. setChipStyle
 * gives the chip its size, and chipRect then supplies the area that hit testing and painting
 * share, inside a larger widget. A left press is remembered and ends either as a click, through
 * QAbstractButton, or as a drag, reported by dragMoved and dragEnded. The chip never moves itself
 * during a drag; it only reports positions, and placeCentre moves it.
 */
#include "Tovel/Graph/ExploreChip.h"
#include "Tovel/Graph/GraphPainting.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Graph/ChipShadow.h"
#include "Tovel/Graph/ExploreAccessibility.h"
#include "TovelText/SystemFonts.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineF>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

// Room around the chip for its shadow and focus ring.
constexpr int chipMargin = 8;
constexpr qreal cornerRadius = 6;

} // namespace

ExploreChip::ExploreChip(const NoteWebGraph::Node &node, bool isCentre, QWidget *parent)
    : QAbstractButton(parent), m_node(node), m_isCentre(isCentre)
{
    ExploreAccessibility::install();
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setToolTip(node.title);
    setAccessibleName(node.title);
    setAccessibleDescription(isCentre ? QStringLiteral("Opens the note") : QStringLiteral("Centres the web on this note"));
}

ExploreChip::~ExploreChip() = default;

void ExploreChip::setChipStyle(const ExploreGeometry::ChipStyle &style, qreal areaWidth)
{
    // The width is capped by the area but stays at least 1: a maximum of 120 in an area of 90
    // gives 90, and an area of 0 gives 1.
    const qreal width = std::max(1.0, std::min(style.maxWidth, areaWidth));
    if (style.maxWidth == m_style.maxWidth && style.fontSize == m_style.fontSize && width == m_chipSize.width())
        return;
    // resize keeps the top left corner, so the centre is read before it and restored after it.
    // Otherwise the chip would drift away from its node at each zoom step.
    const QPointF centre = placedCentre();
    m_style = style;
    setFont(titleFont());
    // Every chip takes its whole width, however short its title: the web reads as even stones.
    m_chipSize = QSizeF(width, std::ceil(QFontMetricsF(font()).height()) + 2 * style.paddingY);
    // The widget is rounded up to whole pixels around the chip: a chip 109.2 wide gets a widget of
    // 110 + 16 = 126.
    resize(int(std::ceil(m_chipSize.width())) + 2 * chipMargin, int(std::ceil(m_chipSize.height())) + 2 * chipMargin);
    placeCentre(centre);
    update();
}

QRectF ExploreChip::chipRect() const
{
    // Centring shares the rounding remainder between both sides: the 109.2 chip in its 126 widget
    // starts at 8.4.
    return QRectF((width() - m_chipSize.width()) / 2, (height() - m_chipSize.height()) / 2, m_chipSize.width(),
                  m_chipSize.height());
}

QFont ExploreChip::titleFont() const
{
    // The font size is 0 until a style is set, and 11.5 stands in until then.
    return SystemFonts::font(m_style.fontSize > 0 ? m_style.fontSize : 11.5, m_style.semibold ? QFont::DemiBold : QFont::Normal)
        .qfont();
}

QString ExploreChip::shownTitle() const
{
    // The extra half point keeps a title that just fits from being cut by rounding in the measured
    // width.
    const qreal room = m_chipSize.width() - 2 * m_style.paddingX;
    return QFontMetricsF(font()).elidedText(m_node.title, Qt::ElideRight, std::max(0.0, room) + 0.5);
}

QList<qreal> ExploreChip::borderDashes() const
{
    if (m_isCentre || m_node.ring != 2)
        return {};
    return {3, 3};
}

// The name is built from the node's title each time, so a new caption replaces the old one instead
// of adding to it.
void ExploreChip::setCaption(const QString &caption) { setAccessibleName(m_node.title + QStringLiteral(". ") + caption); }

void ExploreChip::placeCentre(const QPointF &centre)
{
    // Widgets sit on whole pixels, so placedCentre can differ slightly from the centre asked for:
    // 100.3 with a width of 136 moves to x 32 and reads back as 100.
    move(QPoint(int(std::lround(centre.x() - width() / 2.0)), int(std::lround(centre.y() - height() / 2.0))));
}

QPointF ExploreChip::placedCentre() const { return QPointF(x() + width() / 2.0, y() + height() / 2.0); }

void ExploreChip::setTargetOpacity(qreal opacity, int durationMs)
{
    // The target is recorded at once, while painting uses m_opacity, so targetOpacity and opacity
    // can differ during a fade.
    m_targetOpacity = opacity;
    fadeGraphChip(*this, m_opacity, opacity, durationMs, m_opacityAnimation);
}

QMenu *ExploreChip::makeContextMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    // The menu can have another parent and outlive the chip, so the actions check a guarded
    // pointer before they emit.
    QPointer<ExploreChip> self(this);
    menu->addAction(openNoteAction, this, [self] {
        if (self)
            emit self->openRequested();
    });
    if (!m_isCentre)
        menu->addAction(QStringLiteral("Centre Here"), this, [self] {
            if (self)
                emit self->centreRequested();
        });
    return menu;
}

// QAbstractButton asks this before it treats a press as its own, so the margin with the shadow
// does not click.
bool ExploreChip::hitButton(const QPoint &pos) const { return chipRect().contains(pos); }

void ExploreChip::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    emit hoverChanged(true);
}

void ExploreChip::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    emit hoverChanged(false);
}

void ExploreChip::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    emit focusChanged(true);
}

void ExploreChip::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    emit focusChanged(false);
}

void ExploreChip::keyPressEvent(QKeyEvent *event)
{
    // QAbstractButton handles Space; Return and Enter are added here and take the same click path.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void ExploreChip::mousePressEvent(QMouseEvent *event)
{
    // State from an earlier press is cleared first. Only a left press on the chip sets m_pressAt,
    // so a press in the margin cannot start a drag. The position is global because local
    // coordinates would shift as the chip moves under the pointer.
    m_dragging = false;
    m_pressAt.reset();
    if (event->button() == Qt::LeftButton && hitButton(event->position().toPoint()))
        m_pressAt = event->globalPosition();
    QAbstractButton::mousePressEvent(event);
}

void ExploreChip::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressAt && (event->buttons() & Qt::LeftButton)) {
        // From (100, 100), a move to (102, 103) covers about 3.6 and is still a click, while (103,
        // 103) covers about 4.2 and starts the drag. Once started, the drag goes on even if the
        // pointer comes back.
        if (!m_dragging && QLineF(*m_pressAt, event->globalPosition()).length() >= dragThreshold) {
            m_dragging = true;
            setDown(false);
        }
        if (m_dragging) {
            // The parent's coordinates are also those placeCentre uses, so a receiver can compare
            // the two directly.
            const QPointF at = parentWidget() ? parentWidget()->mapFromGlobal(event->globalPosition())
                                              : event->globalPosition();
            emit dragMoved(at);
            event->accept();
            return;
        }
    }
    QAbstractButton::mouseMoveEvent(event);
}

void ExploreChip::mouseReleaseEvent(QMouseEvent *event)
{
    m_pressAt.reset();
    // The base handler is skipped here, since it is the one that would emit clicked.
    if (m_dragging && event->button() == Qt::LeftButton) {
        // A drag is never a click as well.
        m_dragging = false;
        setDown(false);
        emit dragEnded();
        event->accept();
        return;
    }
    QAbstractButton::mouseReleaseEvent(event);
}

void ExploreChip::contextMenuEvent(QContextMenuEvent *event)
{
    // popup returns at once, so the menu must live on the heap; the attribute deletes it when it
    // closes.
    QMenu *menu = makeContextMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void ExploreChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // This opacity covers everything drawn below, including the shadow, which multiplies its own
    // into it.
    painter.setOpacity(m_opacity);
    const QRectF chip = chipRect();
    if (m_isCentre)
        ChipShadow::paint(painter, chip, cornerRadius, 5, 0.16, QPointF(0, 1));
    else
        ChipShadow::paint(painter, chip, cornerRadius, 3, 0.08, QPointF(0, 1));

    QPainterPath shape;
    shape.addRoundedRect(chip, cornerRadius, cornerRadius);
    painter.fillPath(shape, (m_isCentre ? ZanthTheme::tovelAccent() : ZanthTheme::canvasBg()).resolved());
    if (!m_isCentre) {
        // Inside the edge: the 1-point pen straddles an outline inset by half a point. QPen counts
        // dashes in pen widths, which here are points.
        QPen border(ZanthTheme::dividerColor().resolved(), 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        border.setMiterLimit(10);
        if (const QList<qreal> dashes = borderDashes(); !dashes.isEmpty())
            border.setDashPattern(dashes);
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        // The corner radius shrinks with the inset, 6 to 5.5, so the border's curve stays
        // concentric with the fill.
        painter.drawRoundedRect(chip.adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius - 0.5, cornerRadius - 0.5);
    }
    if (hasFocus()) {
        painter.setPen(QPen(ZanthTheme::tovelAccent().resolved(), 2));
        painter.setBrush(Qt::NoBrush);
        // The 2-point pen, centred 2.5 outside the chip, covers 1.5 to 3.5 points beyond it and so
        // fits in the margin of 8.
        painter.drawRoundedRect(chip.adjusted(-2.5, -2.5, 2.5, 2.5), cornerRadius + 2, cornerRadius + 2);
    }
    painter.setFont(font());
    painter.setPen((m_isCentre ? ZanthTheme::onAccent() : ZanthTheme::textPrimary()).resolved());
    painter.drawText(chip.adjusted(m_style.paddingX, 0, -m_style.paddingX, 0), Qt::AlignCenter | Qt::TextSingleLine,
                     shownTitle());
}
