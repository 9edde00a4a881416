#pragma once

#include <QList>
#include <QWidget>
#include <functional>

class QScrollArea;

// A column of many rows that builds only the rows near the visible part of its scroll area. Rows
// not built yet take an estimated height, replaced by the measured one once a row is built; a row
// scrolled far away is dropped again and keeps its measured height.
class ReadingLazyColumn : public QWidget {
    Q_OBJECT
public:
    using Make = std::function<QWidget *(int index)>;
    using Estimate = std::function<int(int index, int width)>;

    ReadingLazyColumn(QScrollArea *area, int count, Make make, Estimate estimate, QWidget *parent = nullptr);

    int count() const { return int(m_heights.size()); }
    // The row, built (and measured) first when it is not.
    QWidget *row(int index);
    QWidget *builtRow(int index) const { return m_rows.value(index); }
    int builtCount() const;
    int rowTop(int index) const;

    // Builds the rows near the viewport and drops the far ones.
    void updateVisible();

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

    // Rows kept built beyond the viewport's edges, in points.
    static constexpr int margin = 600;

signals:
    void heightChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int measure(QWidget *row) const;
    void placeRows();
    int total() const;

    QScrollArea *m_area;
    Make m_make;
    Estimate m_estimate;
    QList<int> m_heights;
    QList<bool> m_measured;
    QList<QWidget *> m_rows;
    int m_width = 0;
    bool m_updating = false;
};
