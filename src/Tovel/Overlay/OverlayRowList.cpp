/*
 * Builds a frameless, vertically scrolling list with an unfilled background, and hands back the
 * scroll area, the list widget and its layout for the caller to fill.
 */
#include "Tovel/Overlay/OverlayRowList.h"

#include <QScrollArea>
#include <QVBoxLayout>

OverlayRowList makeOverlayRowList(QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto *list = new QWidget;
    auto *rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 4, 0, 4);
    rows->setSpacing(0);
    // Takes up spare height, so that a few rows stay together at the top.
    rows->addStretch(1);
    scroll->setWidget(list);
    // The scroll area makes its widget fill itself; the panel's surface shows through instead.
    list->setAutoFillBackground(false);
    return {scroll, list, rows};
}
