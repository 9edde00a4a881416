#pragma once

#include <QWidget>

// The hairline between groups of the board's chrome controls, in the theme's divider colour:
// 1 × 18 between the tool capsule's groups, 18 × 1 between the view rail's.
class CanvasChromeDivider : public QWidget {
public:
    CanvasChromeDivider(const QString &objectName, QSize size, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
