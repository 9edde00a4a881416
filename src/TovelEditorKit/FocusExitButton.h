#pragma once

#include "TovelText/Color.h"

#include <QAbstractButton>

#include <functional>

// The control that leaves focus mode: the "collapse" symbol at 13 points, centred in a square of
// 30 points that is clickable as a whole.
class FocusExitButton : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 30;

    FocusExitButton(Color colour, std::function<void()> action, QWidget *parent = nullptr);

    const Color &colour() const { return m_colour; }
    void setColour(Color colour);

    QSize sizeHint() const override { return QSize(side, side); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Color m_colour;
};
