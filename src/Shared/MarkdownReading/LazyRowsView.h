#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QWidget>

// A column of many rows of which a screen shows a few dozen (a table of thousands of rows, an
// embedded text of thousands of lines): only the rows near the part of the column its scroll areas
// show have views. The others take a height estimated until they are built and measured; a row
// scrolled far away is dropped again and keeps its measured height until the width changes.
//
// A subclass says what a row is: its views (none when it draws the row itself), its estimated and
// measured heights, the gap below it and where its views go. It calls setRowCount() once from its
// constructor.
class LazyRowsView : public QWidget {
    Q_OBJECT
public:
    // Rows kept built beyond the edges of what is shown, in points; rows further than three times
    // this are dropped.
    static constexpr int margin = 600;

    int rowCount() const { return int(m_views.size()); }
    int builtRowCount() const;
    // Builds the rows near the part of the column on screen and drops the far ones.
    void updateVisible();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    explicit LazyRowsView(QWidget *parent = nullptr);

    void setRowCount(int count);

    // The row's views, made and parented to this widget; none when the row has nothing to show or
    // the subclass draws it.
    virtual QList<QWidget *> makeRow(int row) = 0;
    // Takes the far row's views away; by default they are hidden and deleted later.
    virtual void dropRow(int row, const QList<QWidget *> &views);
    virtual qreal estimatedHeight(int row, int width) const = 0;
    virtual qreal measuredHeight(int row, const QList<QWidget *> &views, int width) const = 0;
    // The built row's height at the width it is about to be laid out at, its views laid out for
    // that width when they can be; by default measuredHeight().
    virtual qreal layOutRow(int row, const QList<QWidget *> &views, int width) { return measuredHeight(row, views, width); }
    virtual qreal gapBelow(int) const { return 0; }
    virtual void placeRow(int row, const QList<QWidget *> &views, const QRectF &rowRect) = 0;
    // Whether the row shows nothing, so that there is nothing to build.
    virtual bool isEmptyRow(int) const { return false; }

    const QList<QWidget *> &rowViews(int row) const { return m_views.at(row); }
    bool isBuilt(int row) const { return m_built.at(row) || isEmptyRow(row); }
    // Builds the row when it is not, placed and shown at once when the column is laid out.
    void ensureBuilt(int row);

    // The layout of the current width; the rows are laid out again first when the width changed.
    void ensureLaidOut();
    int laidOutWidth() const { return m_width; }
    qreal rowTop(int row) const { return m_tops.at(row); }
    qreal rowHeight(int row) const { return m_heights.at(row); }
    qreal totalHeight() const { return m_tops.isEmpty() ? 0 : m_tops.last(); }
    // The first row reaching below `y`.
    int rowAt(qreal y) const;

    // For rows the subclass draws itself: the live widget over what is drawn at `point`, brought
    // there so that the pointer's events go on to it; null where nothing is drawn.
    virtual QWidget *liveWidgetAt(QPointF) { return nullptr; }
    // The part of a live widget that takes its mouse events (a scroll area's viewport).
    virtual QWidget *mouseTargetOf(QWidget *live) const { return live; }
    // The live widget a press went on to, until its release.
    QWidget *pressedWidget() const { return m_pressed; }

    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    // Hands a mouse event on to the live widget it belongs to, in its coordinates.
    void forward(QMouseEvent *event, QWidget *live);
    void buildRow(int row);
    // Heights and tops for the width, measuring the rows built since the last time (every built
    // row when the width changed); true when the total changed.
    bool layOut(int width);
    void placeBuiltRows();
    void placeRow(int row);
    void watchScrollAreas();
    void scheduleUpdate();

    QList<QList<QWidget *>> m_views; // by row; empty while the row is not built
    QList<bool> m_built;             // by row
    QList<bool> m_measured;          // by row: its height is measured at m_width
    QList<qreal> m_heights;          // by row, for m_width
    QList<qreal> m_tops;             // by row, and the total height after the last
    int m_width = -1;
    bool m_updating = false;
    bool m_updatePending = false;
    QPointer<QWidget> m_pressed;
};
