#pragma once

#include <QLayout>
#include <QList>
#include <QSizeF>

#include <optional>
#include <utility>

// Packs tiles into rows like words into lines: each tile at its size hint, left to right, a new row
// when the next one would pass the available width. Nothing is cached; every size or placement
// call packs again.
class ZanthSettingsTileRow : public QLayout {
public:
    // (index of the item, its ideal size)
    using Row = QList<std::pair<int, QSizeF>>;

    ZanthSettingsTileRow(qreal spacing, qreal lineSpacing, QWidget *parent = nullptr);
    ~ZanthSettingsTileRow() override;

    qreal tileSpacing() const { return m_spacing; }
    qreal lineSpacing() const { return m_lineSpacing; }

    // The packing and its size as pure geometry. No width means unlimited. There is always at
    // least one (possibly empty) row; a tile opening a row stays there even when wider than the
    // width, and a tile ending exactly at the width still fits.
    static QList<Row> rows(const QList<QSizeF> &sizes, std::optional<qreal> width, qreal spacing);
    static QSizeF sizeThatFits(const QList<QSizeF> &sizes, std::optional<qreal> width, qreal spacing,
                               qreal lineSpacing);
    // Top-left corner of each tile, by index, for bounds of the given origin and width.
    static QList<QPointF> placements(const QList<QSizeF> &sizes, const QRectF &bounds, qreal spacing,
                                     qreal lineSpacing);

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;

private:
    QList<QSizeF> idealSizes() const;

    qreal m_spacing;
    qreal m_lineSpacing;
    QList<QLayoutItem *> m_items;
};
