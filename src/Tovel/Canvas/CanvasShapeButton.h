#pragma once

#include "Shared/CanvasBoardKit/CanvasShape.h"

#include <QAbstractButton>

// A shape of the selection toolbar's shape row: the shape's glyph on a plate tinted when it is the
// selection's shape. Named by the shape's label.
class CanvasShapeButton : public QAbstractButton {
    Q_OBJECT
public:
    CanvasShapeButton(CanvasShape shape, CanvasShape current, QWidget *parent = nullptr);

    CanvasShape shape() const { return m_shape; }
    bool isHighlighted() const { return m_shape == m_current; }

    static constexpr int glyphWidth = 22;
    static constexpr int glyphHeight = 16;
    static constexpr int padding = 3;
    static constexpr double plateRadius = 4;
    static constexpr double plateOpacity = 0.18;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    CanvasShape m_shape;
    CanvasShape m_current;
};
