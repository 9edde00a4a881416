#pragma once

#include <QLayout>
#include <QSizeF>

#include <optional>

// A one-child layout for a column of a split view: it reports at least `min` wide (and no height
// of its own), and lays its child over the whole rectangle it is given, however narrow.
class SplitColumnFit : public QLayout {
    Q_OBJECT
public:
    // A proposed size; an absent dimension is unspecified.
    struct Proposal {
        std::optional<qreal> width;
        std::optional<qreal> height;
    };

    explicit SplitColumnFit(qreal min, QWidget *parent = nullptr);
    ~SplitColumnFit() override;

    // Width: the proposed one (`min` when unspecified), at least `min`. Height: the proposed one,
    // 0 when unspecified.
    static QSizeF size(qreal min, Proposal proposal);

    qreal min() const { return m_min; }

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;

private:
    qreal m_min;
    QLayoutItem *m_item = nullptr;
};

// Wraps the view in a column that reports at least `min` wide; returns the column.
QWidget *splitColumn(QWidget *view, qreal min);
