#pragma once

#include <QWidget>

class VisualEffectBackground;

// The floating surface every canvas toolbar sits on. Without the floating presentation it is the
// material in a rounded rectangle of radius 9 with a 1-point divider stroke inside its edge, and a
// soft shadow when lifted; with it, the material in the piece's own outline, with neither. Its
// content goes in its layout.
class CanvasChromeSurface : public QWidget {
    Q_OBJECT
public:
    enum class Outline { roundedRectangle, capsule };

    CanvasChromeSurface(Outline outline, double cornerRadius, bool lifted, QWidget *parent = nullptr);

    Outline outline() const { return m_outline; }
    bool isLifted() const { return m_lifted; }
    // Read from the process-wide flag when made.
    bool isFloating() const { return m_floating; }
    // The radius the surface is drawn with.
    double drawnRadius() const;
    bool hasBorder() const { return !m_floating; }
    bool hasShadow() const { return !m_floating && m_lifted; }
    VisualEffectBackground *material() const { return m_material; }

    static constexpr double classicRadius = 9;
    static constexpr double shadowOpacity = 0.14;
    static constexpr double shadowRadius = 8;
    static constexpr double shadowOffsetY = 2;
    // Room a parent leaves around a lifted surface for its shadow.
    static constexpr int shadowMargin = int(shadowRadius + shadowOffsetY);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void enterEvent(QEnterEvent *event) override;

private:
    class Border;
    void layoutLayers();

    Outline m_outline;
    double m_cornerRadius;
    bool m_lifted;
    bool m_floating;
    VisualEffectBackground *m_material;
    Border *m_border = nullptr;
};
