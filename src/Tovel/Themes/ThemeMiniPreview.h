#pragma once

#include "Tovel/Themes/ThemePreviewPalette.h"

#include <QList>
#include <QRectF>
#include <QWidget>

// A small drawing of a window in a palette: a sidebar of four rows, a divider, and a page with a
// heading, a sentence with a link, a selection and a quiet line. Hidden from accessibility.
class ThemeMiniPreview : public QWidget {
    Q_OBJECT
public:
    ThemeMiniPreview(ThemePreviewPalette palette, qreal height, QWidget *parent = nullptr);

    static constexpr qreal sidebarWidth = 52;

    // Where the parts go in a drawing `width` wide; the drawing is `height` tall whatever its
    // content needs (the page is clipped).
    struct Layout {
        QRectF sidebar;
        QRectF divider;
        QRectF page;
        // The sidebar rows' pills, top to bottom.
        QList<QRectF> rows;
    };
    Layout layout(qreal width) const;

    // The sidebar rows' names and the page's lines as drawn, top to bottom.
    static QStringList sidebarTexts();
    static QStringList pageTexts();

    const ThemePreviewPalette &palette() const { return m_palette; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ThemePreviewPalette m_palette;
    qreal m_height;
};
