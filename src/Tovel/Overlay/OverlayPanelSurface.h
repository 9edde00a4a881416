#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>

// Makes any content an overlay panel: filled with the search palette's surface, clipped to a
// rounded rectangle, edged inside with the palette's edge colour (1 point in the dark appearance,
// 0.5 in the light) and, in the light appearance, lifted by a shadow of black at 0.24, blurred over
// 30 points and 16 points below. The widget keeps margins around the panel for that shadow.
class OverlayPanelSurface : public QWidget {
public:
    // Takes ownership of `content`, which sets the panel's size.
    OverlayPanelSurface(QWidget *content, qreal cornerRadius, QWidget *parent = nullptr);

    static constexpr qreal shadowRadius = 30;
    static constexpr qreal shadowOffsetY = 16;
    static qreal borderWidth(bool isDark) { return isDark ? 1 : 0.5; }
    static double shadowOpacity(bool isDark) { return isDark ? 0 : 0.24; }

    QWidget *content() const { return m_content; }
    qreal cornerRadius() const { return m_cornerRadius; }
    // The panel's rectangle inside the widget.
    QRect panelRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Border;
    QWidget *m_content;
    Border *m_border;
    qreal m_cornerRadius;
    QImage m_shadow;
    QImage m_stretchable;
    QSize m_shadowSize;
    bool m_shadowDark = false;
};
