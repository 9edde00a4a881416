#pragma once

#include "Tovel/Graph/GraphPanelLayout.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>

#include <QVariantAnimation>

#include <array>

// One chip of the local graph panel. The centre chip only shows the note; a neighbour chip is a
// button that takes keyboard focus, grows a little under the pointer and reports hover and focus.
// The widget is larger than the chip by a margin that holds the hover scale and the shadow; it is
// placed by its chip's centre.
class GraphPanelChip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr qreal hoverScale = 1.03;
    static constexpr int hoverDurationMs = 150;
    static constexpr int dimDurationMs = 120;

    GraphPanelChip(const PlacedGraph::Node &node, QWidget *parent = nullptr);
    ~GraphPanelChip() override;

    const PlacedGraph::Node &node() const { return m_node; }
    bool isCentre() const { return m_node.isActive; }
    // The chip itself, without the margin.
    QSizeF chipSize() const { return m_chipSize; }
    qreal maximumChipWidth() const;
    qreal fontSize() const;
    QFont titleFont() const;

    void placeCentre(const QPointF &centre);
    QPointF placedCentre() const;

    // The opacity the chip is drawn at, and where it is heading.
    qreal opacity() const { return m_opacity; }
    qreal targetOpacity() const { return m_targetOpacity; }
    void setTargetOpacity(qreal opacity, int durationMs);
    // The current hover scale (1 to 1.03) and whether the pointer is over the chip.
    qreal scale() const { return m_scale; }
    bool isHovering() const { return m_hovering; }
    QVariantAnimation *hoverAnimation() const { return m_hoverAnimation; }
    QVariantAnimation *opacityAnimation() const { return m_opacityAnimation; }

signals:
    void hoverChanged(bool hovering);
    void focusChanged(bool focused);

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Everything the chip's look is drawn from.
    struct FaceKey {
        QSize size;
        qreal ratio = 0;
        qreal opacity = 0;
        qreal scale = 0;
        bool focused = false;
        std::array<QRgb, 5> colours{};
        QString font;
        bool operator==(const FaceKey &) const = default;
    };

    void setHovering(bool hovering);
    void paintFace(QPainter &painter) const;

    PlacedGraph::Node m_node;
    QSizeF m_chipSize;
    qreal m_opacity = 1;
    qreal m_targetOpacity = 1;
    qreal m_scale = 1;
    bool m_hovering = false;
    QPointer<QVariantAnimation> m_hoverAnimation;
    QPointer<QVariantAnimation> m_opacityAnimation;
    FaceKey m_faceKey;
    QImage m_face;
};
