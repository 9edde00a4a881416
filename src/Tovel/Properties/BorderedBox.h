#pragma once

#include "TovelText/Color.h"

#include <QWidget>
#include <functional>

// A rounded rectangle filled with a colour role, with a 1-point divider-coloured stroke inside its
// edge, behind its children. Roles are read at paint time so a theme switch needs no restyling.
class BorderedBox : public QWidget {
    Q_OBJECT
public:
    BorderedBox(std::function<Color()> fill, qreal radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<Color()> m_fill;
    qreal m_radius;
};
