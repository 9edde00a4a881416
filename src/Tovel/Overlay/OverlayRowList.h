#pragma once

class QScrollArea;
class QVBoxLayout;
class QWidget;

// The scrolling column of rows in an overlay panel: rows go in before the closing stretch, and the
// panel's surface shows through behind them.
struct OverlayRowList {
    QScrollArea *scroll;
    QWidget *list;
    QVBoxLayout *rows;
};

OverlayRowList makeOverlayRowList(QWidget *parent);
