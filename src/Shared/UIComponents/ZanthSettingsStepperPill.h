#pragma once

#include <QWidget>

#include <functional>

class QAbstractButton;

// A compact stepper: the caller's formatted value between two chevrons inside a pill. The pill
// holds no value of its own; the caller rebuilds or updates it after each step. It keeps its
// ideal size.
class ZanthSettingsStepperPill : public QWidget {
public:
    ZanthSettingsStepperPill(const QString &value, bool canDecrease, bool canIncrease, const QString &decreaseLabel,
                             const QString &increaseLabel, std::function<void()> decrease,
                             std::function<void()> increase, QWidget *parent = nullptr);

    const QString &value() const { return m_value; }
    QAbstractButton *decreaseButton() const { return m_decrease; }
    QAbstractButton *increaseButton() const { return m_increase; }
    // Where the value is drawn, at least 44 points (scaled) wide.
    QRectF valueRect() const;
    QFont valueFont() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QAbstractButton *chevron(const QString &symbol, const QString &label, bool enabled, std::function<void()> action);
    qreal valueWidth() const;
    QSizeF chevronSize() const;

    QString m_value;
    QAbstractButton *m_decrease;
    QAbstractButton *m_increase;
};
