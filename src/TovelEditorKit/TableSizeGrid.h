#pragma once

#include <QWidget>
#include <functional>
#include <optional>
#include <utility>

// The table size picker's view: 8 × 8 squares over which the pointer or the arrow keys sweep out
// a table's columns and rows (the header row included, so at least 2), with a caption naming the
// counts. A click, Return or Enter chooses; Escape cancels.
class TableSizeGrid : public QWidget {
public:
    explicit TableSizeGrid(QWidget *parent = nullptr);

    static constexpr qreal cell = 18;
    static constexpr qreal gap = 3;
    static constexpr qreal margin = 12;
    static constexpr qreal labelHeight = 20;
    static constexpr int maximum = 8;

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    std::function<void(int columns, int rows)> choose;
    std::function<void()> cancel;

    // The size under a point of the grid: a square's gap counts with it; none outside the squares.
    static std::optional<std::pair<int, int>> cellAt(QPointF point);
    // "3 columns × 4 rows"
    QString caption() const;
    // "3 columns, 4 rows"
    QString accessibleValue() const;

    QSize sizeHint() const override { return {189, 213}; }

protected:
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void show(int columns, int rows);

    int m_columns = 3;
    int m_rows = 3;
};
