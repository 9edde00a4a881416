/*
 * Draws one palette entry as a button, and makes it a drag source and, when given a delegate, a
 * drop target. setEntry derives the name, code points and label that painting, tooltip and
 * accessibility then read. Hover is reported through onHover, while the highlight changes only
 * through setHovered, so the owner decides which tile is lit. A press that moves far enough
 * becomes a drag, whose nested event loop may outlive the tile's place in the palette; retire and
 * startDrag share two flags that put off deletion until the loop has returned.
 */
#include "Shared/UIComponents/SpecialCharacters/SpecialCharacterTile.h"

#include "Shared/SpecialCharacterKit/SpecialCharacterInfo.h"
#include "Shared/Themes/ZanthTheme.h"
#include "TovelText/Font.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDrag>
#include <QFontMetricsF>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

namespace {

// Screen readers hear the entry's name, and its code points as the value.
class TileAccessible : public QAccessibleWidget {
public:
    explicit TileAccessible(SpecialCharacterTile *tile) : QAccessibleWidget(tile, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override
    {
        auto *tile = static_cast<SpecialCharacterTile *>(widget());
        switch (kind) {
        case QAccessible::Name:
            return tile->customName().value_or(tile->name());
        case QAccessible::Value:
            return tile->accessibleValue();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    // Press is the only action offered, and it goes through click, so assistive technology
    // triggers the same signals as the mouse.
    QStringList actionNames() const override { return {pressAction()}; }
    void doAction(const QString &action) override
    {
        if (action == pressAction())
            static_cast<SpecialCharacterTile *>(widget())->click();
    }
};

QAccessibleInterface *tileAccessibleFactory(const QString &className, QObject *object)
{
    // Qt asks the installed factories for all kinds of objects; null passes on those that are not
    // tiles.
    if (className == QLatin1String("SpecialCharacterTile") && object && object->isWidgetType())
        return new TileAccessible(static_cast<SpecialCharacterTile *>(object));
    return nullptr;
}

// Scales the alpha the colour already has: a colour at 0.5 with opacity 0.5 ends at 0.25.
QColor withOpacity(QColor color, qreal opacity)
{
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

} // namespace

SpecialCharacterTile::SpecialCharacterTile(QWidget *parent)
    : QAbstractButton(parent)
{
    // A static initialiser runs once per process, so the factory is installed by the first tile
    // and not again for each one.
    static const bool installed = [] {
        QAccessible::installFactory(tileAccessibleFactory);
        return true;
    }();
    Q_UNUSED(installed);
    setAttribute(Qt::WA_Hover);
    // Clicking a tile must not take the focus from the text widget the entry is meant for.
    setFocusPolicy(Qt::NoFocus);
    setMouseTracking(true);
}

// Replaces everything derived from the character in one go. The name has to be looked up before
// the accessible name is set, which falls back to it.
void SpecialCharacterTile::setEntry(const QString &character, const std::optional<QString> &customName, Style style)
{
    m_character = character;
    m_customName = customName;
    m_style = style;
    m_name = SpecialCharacterInfo::name(character);
    m_codePoints = SpecialCharacterInfo::codePoints(character);
    m_label = SpecialCharacterInfo::invisibleLabel(character);
    setToolTip(SpecialCharacterInfo::tooltip(character, customName));
    setAccessibleName(customName.value_or(m_name));
    if (style == Style::tile)
        setFixedHeight(tileHeight);
    else
        setMinimumHeight(rowMinimumHeight);
    updateGeometry();
    update();
}

// Called from outside: enterEvent and leaveEvent only report to onHover and leave this state
// alone. An unchanged value causes no repaint.
void SpecialCharacterTile::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    update();
}

QString SpecialCharacterTile::accessibleValue() const
{
    if (m_customName)
        return m_name + QStringLiteral(", ") + m_codePoints;
    return m_codePoints;
}

void SpecialCharacterTile::setDropDelegate(std::optional<TileDropDelegate> delegate)
{
    m_dropDelegate = std::move(delegate);
    setAcceptDrops(m_dropDelegate.has_value());
}

// Tries sizes in half-point steps and returns the first that fits. With 9 points and a scale of
// 0.6 it measures 9, 8.5 and so on down to 5.5, then returns 5.4 unmeasured, so at the smallest
// size the text can still be wider than asked.
qreal SpecialCharacterTile::fittingPointSize(const QFont &font, const QString &text, qreal width, qreal pointSize,
                                             qreal minimumScale)
{
    const qreal smallest = pointSize * minimumScale;
    QFont sized = font;
    qreal size = pointSize;
    while (size > smallest) {
        sized.setPointSizeF(size);
        if (QFontMetricsF(sized).horizontalAdvance(text) <= width)
            return size;
        size = std::max(smallest, size - 0.5);
    }
    return smallest;
}

QSize SpecialCharacterTile::sizeHint() const
{
    if (m_style == Style::tile)
        return {38, tileHeight};
    return {200, rowMinimumHeight};
}

void SpecialCharacterTile::paintGlyph(QPainter &painter, const QRectF &frame) const
{
    if (m_label) {
        QFont font = Font::systemFont(labelPointSize, QFont::Medium).qfont();
        // Leaves room for the box's padding of 3 pixels on either side: in a frame 40 wide the
        // label gets 34, and the box is at most 40.
        const qreal available = frame.width() - 6;
        font.setPointSizeF(fittingPointSize(font, *m_label, available, labelPointSize, labelMinimumScale));
        const QFontMetricsF metrics(font);
        const qreal textWidth = std::min(metrics.horizontalAdvance(*m_label), available);
        const QSizeF boxSize(textWidth + 6, metrics.height() + 4);
        const QRectF box(frame.center() - QPointF(boxSize.width() / 2, boxSize.height() / 2), boxSize);
        const QColor secondary = ZanthTheme::textSecondary().resolved();
        painter.setFont(font);
        painter.setPen(secondary);
        painter.drawText(box, Qt::AlignCenter, metrics.elidedText(*m_label, Qt::ElideNone, available));
        // Stroked inside its edge: the path is inset by half the line width.
        QPen dashed(secondary, 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
        // Dash lengths count in pen widths, so with a pen of 1 this gives 2 pixels drawn and 2
        // left open.
        dashed.setDashPattern({2, 2});
        dashed.setMiterLimit(10);
        painter.setPen(dashed);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
        return;
    }
    QFont font = Font::systemFont(glyphPointSize).qfont();
    font.setPointSizeF(fittingPointSize(font, m_character, frame.width() - 2, glyphPointSize, glyphMinimumScale));
    painter.setFont(font);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(frame, Qt::AlignCenter | Qt::TextSingleLine, m_character);
}

void SpecialCharacterTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = rect();
    QColor fill;
    // Pressed wins over hovered. With neither, the colour stays invalid and no background is
    // drawn.
    if (isDown())
        fill = withOpacity(palette().color(QPalette::Highlight), 0.25);
    else if (m_hovered)
        fill = withOpacity(ZanthTheme::textSecondary().resolved(), 0.14);
    if (fill.isValid() && fill.alpha() > 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(bounds, 6, 6);
    }
    if (m_style == Style::tile) {
        paintGlyph(painter, bounds);
        return;
    }
    const QRectF content = bounds.adjusted(6, 0, -6, 0);
    // The glyph gets a fixed 40 by 30 area, centred vertically, and the names take the rest. In a
    // row 200 wide the content runs from 6 to 194, the glyph from 6 to 46, and the names from 56
    // with a width of 138.
    const QRectF glyphFrame(content.left(), content.center().y() - 15, 40, 30);
    paintGlyph(painter, glyphFrame);
    const QRectF names(glyphFrame.right() + 10, content.top(), content.right() - glyphFrame.right() - 10,
                       content.height());
    const QFont body = font();
    const QFont caption = Font::systemFont(10).qfont();
    const QFontMetricsF bodyMetrics(body);
    const QFontMetricsF captionMetrics(caption);
    const QColor primary = palette().color(QPalette::WindowText);
    if (m_customName) {
        // Custom name and Unicode name are centred as one block with a pixel between them: line
        // heights of 16 and 12 give 29, which starts 2.5 below the top of a row 34 high.
        const qreal height = bodyMetrics.height() + 1 + captionMetrics.height();
        const qreal top = names.center().y() - height / 2;
        painter.setFont(body);
        painter.setPen(primary);
        painter.drawText(QRectF(names.left(), top, names.width(), bodyMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                         bodyMetrics.elidedText(*m_customName, Qt::ElideRight, names.width()));
        painter.setFont(caption);
        painter.setPen(ZanthTheme::textSecondary().resolved());
        painter.drawText(QRectF(names.left(), top + bodyMetrics.height() + 1, names.width(), captionMetrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, captionMetrics.elidedText(m_name, Qt::ElideRight, names.width()));
    } else {
        painter.setFont(body);
        painter.setPen(primary);
        painter.drawText(names, Qt::AlignLeft | Qt::AlignVCenter,
                         bodyMetrics.elidedText(m_name, Qt::ElideRight, names.width()));
    }
}

void SpecialCharacterTile::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    if (onHover)
        onHover(true);
}

void SpecialCharacterTile::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    if (onHover)
        onHover(false);
}

void SpecialCharacterTile::mousePressEvent(QMouseEvent *event)
{
    // Only the left button arms a drag.
    if (event->button() == Qt::LeftButton)
        m_pressPoint = event->position().toPoint();
    QAbstractButton::mousePressEvent(event);
}

void SpecialCharacterTile::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressPoint && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - *m_pressPoint).manhattanLength() >= QApplication::startDragDistance()) {
        // Forgetting the press point lets one press start only one drag.
        m_pressPoint.reset();
        // A button that is no longer down does not click on release, so dragging an entry does not
        // also trigger it.
        setDown(false);
        startDrag();
        return;
    }
    QAbstractButton::mouseMoveEvent(event);
}

void SpecialCharacterTile::startDrag()
{
    auto *data = new QMimeData;
    data->setText(m_character);
    QDrag drag(this);
    drag.setMimeData(data);
    // exec runs its own event loop, in which this tile can be destroyed. The guarded pointer tells
    // afterwards whether members may still be touched, and the handler is copied so that the end
    // of the drag is reported even without the tile.
    QPointer<SpecialCharacterTile> self(this);
    const std::function<void(bool)> dragHandler = onDrag;
    if (dragHandler)
        dragHandler(true);
    // Set before exec so that a retire call during the drag only hides the tile.
    m_dragRunning = true;
    drag.exec(Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
    // However the drag ended, it no longer comes from the palette: a later drop from elsewhere
    // must not be taken for a move.
    if (dragHandler)
        dragHandler(false);
    if (!self)
        return;
    m_dragRunning = false;
    // retire was called during the drag and left the deletion to this point.
    if (m_retired)
        deleteLater();
}

// Safe to repeat: the flag stops a second hover report and a second deletion request.
void SpecialCharacterTile::retire()
{
    if (m_retired)
        return;
    m_retired = true;
    // A tile scrolled away under the pointer is left: the footer must not keep naming it.
    if (onHover && m_hovered)
        onHover(false);
    // Cleared before hiding, so that a leave event caused by it does not report a second time.
    onHover = nullptr;
    hide();
    // Deferred deletion lets an event handler of this tile that led here return before the object
    // goes.
    if (!m_dragRunning)
        deleteLater();
}

void SpecialCharacterTile::dragEnterEvent(QDragEnterEvent *event)
{
    if (!m_dropDelegate || !TileDropDelegate::acceptsTextFrom(event->mimeData())) {
        event->ignore();
        return;
    }
    // The answer is settled before dropEntered runs, because after that call this tile and its
    // delegate may have been replaced.
    event->setDropAction(m_dropDelegate->dropUpdated());
    event->accept();
    // The delegate may change the store, which rebuilds tiles: take a copy first.
    const TileDropDelegate delegate = *m_dropDelegate;
    delegate.dropEntered();
}

void SpecialCharacterTile::dragMoveEvent(QDragMoveEvent *event)
{
    if (!m_dropDelegate || !TileDropDelegate::acceptsTextFrom(event->mimeData())) {
        event->ignore();
        return;
    }
    // Asked on every move, since the proposed action can change while the pointer stays over the
    // tile.
    event->setDropAction(m_dropDelegate->dropUpdated());
    event->accept();
}

void SpecialCharacterTile::dropEvent(QDropEvent *event)
{
    if (!m_dropDelegate) {
        event->ignore();
        return;
    }
    // Performing the drop can replace the tiles as well, so both calls go to a copy. The action is
    // fetched first, describing the state before the drop changes anything. A drop that
    // performDrop turns down is ignored, which tells the source that nothing was taken.
    const TileDropDelegate delegate = *m_dropDelegate;
    const Qt::DropAction action = delegate.dropUpdated();
    if (delegate.performDrop(event->mimeData())) {
        event->setDropAction(action);
        event->accept();
    } else {
        event->ignore();
    }
}
