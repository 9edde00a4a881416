#pragma once

#include "Tovel/Themes/ThemeChoice.h"
#include "Tovel/Themes/ThemePreviewPalette.h"
#include "Tovel/Themes/ThemeTilePage.h"

#include <QAbstractButton>

// One theme tile: a small page in the theme's preview palette with a selection ring around it and
// the theme's name under it. A click picks it; entering and leaving report the hover.
class ThemeSwatch : public QAbstractButton {
    Q_OBJECT
public:
    ThemeSwatch(ThemeChoice theme, bool isSelected, QColor ring, ThemeTileMetrics metrics,
                CustomThemeLoader loadCustom, QWidget *parent = nullptr);

    ThemeChoice theme() const { return m_theme; }
    bool isSelected() const { return isChecked(); }
    void setSelected(bool selected);

    // The picture (without the ring's gap) in the tile's coordinates.
    QRectF pictureRect() const;

    QSize sizeHint() const override;

signals:
    void hoverChanged(bool hovering);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // The chooser decides what is selected, not the click.
    void nextCheckState() override {}

private:
    void paintPicture(QPainter &painter, const QRectF &picture) const;
    QFont labelFont() const;

    ThemeChoice m_theme;
    QColor m_ring;
    ThemeTileMetrics m_metrics;
    CustomThemeLoader m_loadCustom;
};
