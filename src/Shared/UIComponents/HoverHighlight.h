#pragma once

#include <QObject>
#include <QPointer>

class QVariantAnimation;
class QWidget;

// A faint rounded plate behind a view while the pointer is over it (or while the owner presents
// it): 14 per cent of the secondary text colour. Hover changes ease out over 0.09 s; presenting
// switches at once. Attached to the view, it lives as long as the view.
class HoverHighlight : public QObject {
    Q_OBJECT
public:
    explicit HoverHighlight(QWidget *view, qreal cornerRadius = 6, bool isPresenting = false);

    static constexpr double plateOpacity = 0.14;
    static constexpr int hoverDurationMs = 90;

    bool isHovering() const { return m_hovering; }
    bool isPresenting() const { return m_presenting; }
    void setPresenting(bool presenting);
    qreal cornerRadius() const { return m_cornerRadius; }

    // How much of the plate shows now, from 0 to 1.
    qreal amount() const;
    QVariantAnimation *animation() const { return m_animation; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHovering(bool hovering);
    void paintPlate();

    QPointer<QWidget> m_view;
    qreal m_cornerRadius;
    bool m_presenting;
    bool m_hovering = false;
    qreal m_hoverAmount = 0;
    QVariantAnimation *m_animation;
};

// Applies the highlight with the given radius, not presenting.
HoverHighlight *hoverHighlight(QWidget *view, qreal cornerRadius = 6);
