#pragma once

#include "TovelText/Color.h"

#include <QAbstractButton>

// A button drawn as its bare title, with no bezel: the status bar's inline actions.
class StatusPlainButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit StatusPlainButton(QWidget *parent = nullptr);

    // The title's colour, resolved at each paint; without one the palette's button text is used.
    void setTextColor(std::optional<Color> color);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<Color> m_textColor;
};
