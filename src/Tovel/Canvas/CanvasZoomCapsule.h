#pragma once

#include "Tovel/Canvas/CanvasChromeSurface.h"

#include <QAbstractButton>
#include <QPointer>

class CanvasController;
class ChromeIconButton;

// The zoom percentage as a button that returns to actual size. Screen readers hear it as "Actual
// size" with the percentage in words as its value.
class CanvasZoomPercentButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit CanvasZoomPercentButton(QWidget *parent = nullptr);

    void setPercent(int percent);
    int percent() const { return m_percent; }
    QString accessibleValue() const;

    QSize sizeHint() const override;

    static constexpr int minimumWidth = 44;
    static constexpr int height = 28;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_percent = 100;
};

// The capsule of zoom controls: in, out, the percentage (actual size) and fit.
class CanvasZoomCapsule : public CanvasChromeSurface {
    Q_OBJECT
public:
    explicit CanvasZoomCapsule(CanvasController &controller, QWidget *parent = nullptr);

    QList<ChromeIconButton *> buttons() const;
    CanvasZoomPercentButton *percentButton() const { return m_percent; }

private:
    QPointer<CanvasController> m_controller;
    CanvasZoomPercentButton *m_percent = nullptr;
};
