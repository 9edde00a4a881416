/*
 * A QTreeView that paints its rows itself and passes pointer input on to a coordinator. drawRow()
 * replaces the default drawing with three layers: the selection or hover pill, the disclosure
 * branches, then the caller's rowContent. Mouse, enter, leave and scroll events tell the
 * coordinator where the pointer is, and drawRow() reads the hovered id back from it. New data
 * arrives through updateInputs(), which the coordinator applies.
 */
#include "Tovel/Sidebar/TovelOutlineSidebar.h"

#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/Sidebar/OutlineSidebarCoordinator.h"
#include "Tovel/Sidebar/OutlineTreeModel.h"
#include "Tovel/Theme/TovelThemeManager.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

TovelOutlineSidebar::TovelOutlineSidebar(Preferences &preferences, OutlineSidebarInputs inputs, QWidget *parent)
    : QTreeView(parent), m_model(new OutlineTreeModel(this)),
      m_coordinator(new OutlineSidebarCoordinator(preferences, std::move(inputs), this))
{
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    // Lets the view measure one row and assume the rest match, so a row of a different height
    // would be laid out wrongly.
    setUniformRowHeights(true);
    setIndentation(indentationPerLevel);
    // A double click is reported to the coordinator instead; with the default left on, the base
    // class would toggle the folder as well.
    setExpandsOnDoubleClick(false);
    setItemsExpandable(true);
    setAnimated(false);
    setFrameShape(QFrame::NoFrame);
    // Without tracking, moves arrive only while a button is held, and the hover plate would not
    // follow the pointer.
    setMouseTracking(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    setAttribute(Qt::WA_TranslucentBackground);
    setStyleSheet(QStringLiteral("QTreeView { background: transparent; border: none; }"));
    // setModel() gives the view a new selection model, so the coordinator is attached afterwards,
    // when the final one is in place.
    setModel(m_model);
    m_coordinator->attach(this, m_model);
}

TovelOutlineSidebar::~TovelOutlineSidebar() = default;

void TovelOutlineSidebar::updateInputs(OutlineSidebarInputs inputs)
{
    m_coordinator->update(std::move(inputs));
}

QRectF TovelOutlineSidebar::pillRect(const QRect &rowRect)
{
    // A row 240 by 32 at the origin gives a pill at (10, 2) measuring 220 by 28.
    return QRectF(rowRect).adjusted(pillInsetX, pillInsetY, -pillInsetX, -pillInsetY);
}

QRect TovelOutlineSidebar::rowRect(const QModelIndex &index) const
{
    // visualRect() starts after the indentation, so only its vertical extent is kept. An index
    // with no visible rectangle yields an empty QRect.
    const QRect content = visualRect(index);
    return content.isValid() ? QRect(0, content.top(), viewport()->width(), content.height()) : QRect();
}

void TovelOutlineSidebar::drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const OutlineTreeModel::Item *item = m_model->item(index);
    if (!item)
        return;
    // The pill covers the full width whatever the depth, so nested rows get the same pill as
    // top-level ones.
    const QRect row(0, option.rect.top(), viewport()->width(), option.rect.height());
    const bool selected = selectionModel()->isSelected(index);
    const std::optional<QString> &hovered = m_coordinator->hoveredID();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    pill.addRoundedRect(pillRect(row), pillRadius, pillRadius);
    // The pill ignores whether the window is active: the selection always reads as emphasised.
    if (selected) {
        painter->fillPath(pill, TovelThemeManager::accentNSColor().resolved());
    } else if (hovered && *hovered == item->id) {
        QColor plate = ZanthTheme::textSecondary().resolved();
        // Scales the colour's existing alpha instead of replacing it: a text colour at 0.5 becomes
        // 0.5 * 0.14 = 0.07.
        plate.setAlphaF(float(plate.alphaF() * hoverAlpha));
        painter->fillPath(pill, plate);
    }
    painter->restore();

    // The style draws the triangle centred in the branch area, which is the row's height.
    const QRect content = visualRect(index);
    // Drawn after the pill, which would otherwise cover the triangle. The strip runs from the
    // viewport's left edge to where the content begins.
    if (item->isFolder || index.parent().isValid() || rootIsDecorated())
        drawBranches(painter, QRect(row.left(), row.top(), content.left() - row.left(), row.height()), index);
    const OutlineSidebarInputs &inputs = m_coordinator->inputs();
    if (inputs.rowContent) {
        // rowContent changes the font, pen and render hints without putting them back, so the
        // state is saved around it.
        painter->save();
        inputs.rowContent(*painter, QRect(content.left(), row.top(), row.right() - content.left() + 1, row.height()),
                          item->node, selected);
        painter->restore();
    }
}

void TovelOutlineSidebar::mousePressEvent(QMouseEvent *event)
{
    // A right press only asks for the row's menu: selecting the row would open its note, and the
    // menu's commands are about that note, not the one the user was reading.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mousePressEvent(event);
}

void TovelOutlineSidebar::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class did not see the press, so it must not see the release either.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    QTreeView::mouseReleaseEvent(event);
}

void TovelOutlineSidebar::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        // The coordinator goes first, while the index is fresh; it is not used again after the
        // call, which may change the model.
        if (index.isValid())
            m_coordinator->rowDoubleClicked(index);
    }
    QTreeView::mouseDoubleClickEvent(event);
}

void TovelOutlineSidebar::mouseMoveEvent(QMouseEvent *event)
{
    QTreeView::mouseMoveEvent(event);
    m_coordinator->setPointerLocation(event->position().toPoint());
}

bool TovelOutlineSidebar::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
        m_coordinator->setPointerLocation(static_cast<QEnterEvent *>(event)->position().toPoint());
        break;
    case QEvent::Leave:
        // Leaving sends no further move, so the location has to be cleared here or the last row
        // would keep its plate.
        m_coordinator->setPointerLocation(std::nullopt);
        break;
    default:
        break;
    }
    return QTreeView::viewportEvent(event);
}

void TovelOutlineSidebar::scrollContentsBy(int dx, int dy)
{
    // The rows move first, so the coordinator is told once a resting pointer is already over its
    // new row.
    QTreeView::scrollContentsBy(dx, dy);
    m_coordinator->scrolled();
}
