#pragma once

#include <QLayout>
#include <QList>

// Sizes a settings pane to its content's height at a fixed width, between 1 and `maxHeight`.
// Only the first item is measured; every item is laid over the full bounds.
class ZanthSettingsPaneSizer : public QLayout {
public:
    ZanthSettingsPaneSizer(qreal width, qreal maxHeight, QWidget *parent = nullptr);
    ~ZanthSettingsPaneSizer() override;

    // `wanted` rounded up to a whole number, capped at `maxHeight`, never below 1.
    static qreal height(qreal wanted, qreal maxHeight);

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override;
    QSize sizeHint() const override;
    QSize minimumSize() const override { return sizeHint(); }
    void setGeometry(const QRect &rect) override;

private:
    qreal m_width;
    qreal m_maxHeight;
    QList<QLayoutItem *> m_items;
};
