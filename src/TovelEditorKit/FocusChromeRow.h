#pragma once

#include <QPointer>
#include <QWidget>

class QGraphicsOpacityEffect;
class QVariantAnimation;

// The focus view's slim row: a bar centred between wide side margins and an exit control at the
// trailing edge, laid over each other across the whole width. Faded, the row is transparent, takes
// no clicks and is absent for assistive tools; fading either way eases out over 0.2 s.
class FocusChromeRow : public QWidget {
    Q_OBJECT
public:
    // Takes ownership of `bar` and `exit`.
    FocusChromeRow(bool isFaded, qreal height, QWidget *bar, QWidget *exit, QWidget *parent = nullptr);

    bool isFaded() const { return m_isFaded; }
    void setFaded(bool faded);
    qreal rowHeight() const { return m_height; }
    QWidget *bar() const { return m_bar; }
    QWidget *exit() const { return m_exit; }

    // The opacity drawn now, from 0 to 1.
    qreal opacity() const;
    QVariantAnimation *fadeAnimation() const { return m_animation; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutLayers();

    bool m_isFaded;
    qreal m_height;
    QWidget *m_bar;
    QWidget *m_exit;
    QGraphicsOpacityEffect *m_effect;
    QVariantAnimation *m_animation;
};
