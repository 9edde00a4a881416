#pragma once

#include "TovelText/Color.h"

#include <QAbstractButton>
#include <QPainterPath>

#include <functional>

class QVariantAnimation;

// The look of the small controls in and near the overlays: a shape filled with one ink colour,
// stronger under the pointer and while pressed, with an optional thin outline.
struct OverlayControlStyle {
    using Shape = std::function<QPainterPath(const QRectF &)>;

    Color ink;
    Shape shape;
    double rest = 0;   // fill opacity at rest
    double lift = 0;   // added to the fill opacity in every state
    double stroke = 0; // outline opacity; no outline at 0 or less

    static constexpr double hoverOpacity = 0.09;
    static constexpr double pressedOpacity = 0.13;
    static constexpr qreal strokeWidth = 0.75;
    static constexpr double tintDuration = 0.12;

    static Shape capsule();
    static Shape roundedRectangle(qreal cornerRadius);

    // Pressed wins over hovered.
    double fillOpacity(bool pressed, bool hovering) const;

    class StyledLabel;
};

// A button drawn in an OverlayControlStyle around a label of the caller's. The fill lies behind
// the label, the outline over it; fill changes ease out over 0.12 s, at once with Reduce Motion.
class OverlayControlStyle::StyledLabel : public QAbstractButton {
public:
    // Takes ownership of `label`, which sets the button's size; it takes no clicks itself.
    StyledLabel(OverlayControlStyle style, QWidget *label, QWidget *parent = nullptr);

    const OverlayControlStyle &controlStyle() const { return m_style; }
    QWidget *label() const { return m_label; }
    bool isHovering() const { return m_hovering; }
    // The fill opacity drawn now (between two states while animating).
    double currentOpacity() const { return m_opacity; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class Outline;
    void refresh();

    OverlayControlStyle m_style;
    QWidget *m_label;
    Outline *m_outline;
    bool m_hovering = false;
    double m_opacity;
    QVariantAnimation *m_animation;
};

// Gives any view the hover tint of the overlay controls without making it a button: a rounded
// rectangle of `ink` at 0.09 behind the view's content while the pointer is over it. Attached to
// the view, it lives as long as the view.
class OverlayControlHover : public QObject {
public:
    OverlayControlHover(QWidget *view, Color ink, qreal cornerRadius);

    bool isHovering() const { return m_hovering; }
    double currentOpacity() const { return m_opacity; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setHovering(bool hovering);

    QWidget *m_view;
    Color m_ink;
    qreal m_cornerRadius;
    bool m_hovering = false;
    double m_opacity = 0;
    QVariantAnimation *m_animation;
};
