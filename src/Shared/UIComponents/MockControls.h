#pragma once

#include "Shared/UIComponents/ToolbarBinding.h"
#include "TovelText/Color.h"
#include "TovelText/Font.h"

#include <QList>
#include <QVariant>
#include <QWidget>

#include <functional>

// A hand-drawn segmented control: segments on a rounded track, a raised pill under the selected
// one. It looks the same at any zoom factor. Assistive technologies see a group of radio buttons.
class MockSegmentedControl : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QVariant value;
        QString title;
    };

    static constexpr qreal trackPadding = 2;
    static constexpr qreal trackRadius = 8;
    static constexpr qreal pillRadius = 6;
    static constexpr qreal verticalPadding = 3;
    static constexpr qreal fontSize = 12;
    static Color trackFill();
    static Color pillFill();

    MockSegmentedControl(const QString &label, ToolbarBinding<QVariant> selection, QList<Item> items, bool fitted, qreal scale,
                         QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    const QList<Item> &items() const { return m_items; }
    bool isFitted() const { return m_fitted; }
    // The index of the item the binding selects; -1 when it selects none.
    int selectedIndex() const;
    // Each segment's rectangle in the control.
    QList<QRectF> segmentRects() const;
    Font titleFont(int index) const;
    void select(int index);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    qreal segmentHeight() const;

    QString m_label;
    ToolbarBinding<QVariant> m_selection;
    QList<Item> m_items;
    bool m_fitted;
    qreal m_scale;
};

// A narrow up-and-down chevron whose upper half steps a value up and lower half down. Assistive
// technologies see a spin box with increase and decrease actions.
class MockStepperGlyph : public QWidget {
    Q_OBJECT
public:
    MockStepperGlyph(const QString &label, qreal scale, std::function<void()> increment, std::function<void()> decrement,
                     QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    qreal strokeWidth() const { return m_scale; }
    void increment() const;
    void decrement() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QString m_label;
    qreal m_scale;
    std::function<void()> m_increment;
    std::function<void()> m_decrement;
};
