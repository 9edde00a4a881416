#pragma once

#include <QWidget>

// The fill of an overlay panel: the search palette's surface colour, opaque, for the appearance
// the widget is drawn in.
class OverlayPanelBackground : public QWidget {
public:
    explicit OverlayPanelBackground(QWidget *parent = nullptr);

    static QColor color(bool isDark);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// Whether views are drawn in the dark appearance now.
bool overlayIsDark();
