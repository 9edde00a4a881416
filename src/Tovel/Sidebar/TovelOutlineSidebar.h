#pragma once

#include "Tovel/Sidebar/OutlineSidebarInputs.h"

#include <QTreeView>

class OutlineSidebarCoordinator;
class OutlineTreeModel;
class Preferences;

// The sidebar's folder tree: one row of 32 points per folder or note, the caller painting each
// row's content. The tree draws the selection as a rounded pill in the accent colour (in an
// inactive window too) and a faint plate under the pointer, and centres the disclosure triangle
// on its row. Its rules live in the coordinator.
class TovelOutlineSidebar : public QTreeView {
public:
    static constexpr int indentationPerLevel = 14;
    static constexpr qreal pillInsetX = 10;
    static constexpr qreal pillInsetY = 2;
    static constexpr qreal pillRadius = 6;
    static constexpr double hoverAlpha = 0.14;

    TovelOutlineSidebar(Preferences &preferences, OutlineSidebarInputs inputs, QWidget *parent = nullptr);
    ~TovelOutlineSidebar() override;

    void updateInputs(OutlineSidebarInputs inputs);

    OutlineSidebarCoordinator &coordinator() const { return *m_coordinator; }
    OutlineTreeModel &outlineModel() const { return *m_model; }
    // The rounded rectangle behind a row's content.
    static QRectF pillRect(const QRect &rowRect);
    // The row's rectangle across the whole width of the viewport.
    QRect rowRect(const QModelIndex &index) const;

protected:
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    OutlineTreeModel *m_model;
    OutlineSidebarCoordinator *m_coordinator;
};
