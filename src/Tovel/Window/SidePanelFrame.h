#pragma once

#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;
class SurfaceSlot;

// A side panel of the body row (graph panel, inspector): the panel keeps its full width inside a
// frame that is that wide while shown and 0 wide while hidden, clipped at the leading edge, so a
// hidden panel stays alive and slides open or shut. Under Reduce Motion it switches at once and a
// hidden panel is also fully transparent.
class SidePanelFrame : public QWidget {
    Q_OBJECT
public:
    explicit SidePanelFrame(int fullWidth, QWidget *parent = nullptr);

    SurfaceSlot *slot() const { return m_slot; }
    int fullWidth() const { return m_fullWidth; }
    void setFullWidth(int width);
    // Animated unless `reduceMotion`.
    void setShown(bool shown, bool reduceMotion);
    bool isShown() const { return m_shown; }
    // How transparent the panel is drawn (1 opaque, 0 invisible).
    qreal panelOpacity() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeSlot();

    int m_fullWidth;
    bool m_shown = false;
    SurfaceSlot *m_slot;
    QGraphicsOpacityEffect *m_opacity;
    QVariantAnimation *m_animation;
};
