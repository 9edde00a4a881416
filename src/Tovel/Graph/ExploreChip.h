#pragma once

#include "TovelCore/Graph/NoteWebGraph.h"
#include "Tovel/Graph/ExploreGeometry.h"

#include <QAbstractButton>
#include <QPointer>
#include <QVariantAnimation>

class QMenu;

// One note of the explore web: a focusable button that reports hover and focus, turns a press
// that moves 4 points or more into a drag of its node, and offers "Open Note" (and, off the
// centre, "Centre Here") in its context menu. The widget is larger than the chip by a margin that
// holds the shadow; it is placed by its chip's centre.
class ExploreChip : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int dimDurationMs = 120;
    static constexpr qreal dragThreshold = 4;
    static constexpr qreal dimmedOpacity = 0.35;
    static inline const QString openNoteAction = QStringLiteral("Open Note");

    ExploreChip(const NoteWebGraph::Node &node, bool isCentre, QWidget *parent = nullptr);
    ~ExploreChip() override;

    const NoteWebGraph::Node &node() const { return m_node; }
    bool isCentre() const { return m_isCentre; }

    // Sizes the chip for `style`, no wider than `areaWidth`.
    void setChipStyle(const ExploreGeometry::ChipStyle &style, qreal areaWidth);
    const ExploreGeometry::ChipStyle &chipStyle() const { return m_style; }
    QSizeF chipSize() const { return m_chipSize; }
    QRectF chipRect() const;
    QFont titleFont() const;
    // The title as drawn, cut at the tail to fit.
    QString shownTitle() const;
    // The border's dashes in points (on, off, ...): dashed for a note two steps out, else solid.
    QList<qreal> borderDashes() const;

    // The spoken label: the title, ". " and the node's caption.
    void setCaption(const QString &caption);

    void placeCentre(const QPointF &centre);
    QPointF placedCentre() const;

    qreal opacity() const { return m_opacity; }
    qreal targetOpacity() const { return m_targetOpacity; }
    void setTargetOpacity(qreal opacity, int durationMs);
    QVariantAnimation *opacityAnimation() const { return m_opacityAnimation; }

    // A new menu (the caller owns it) with the chip's commands.
    QMenu *makeContextMenu(QWidget *parent = nullptr);
    // The accessibility action "Open Note".
    void requestOpen() { emit openRequested(); }

signals:
    void hoverChanged(bool hovering);
    void focusChanged(bool focused);
    // Where the pointer is, in the parent's coordinates, at each change of a drag.
    void dragMoved(QPointF at);
    void dragEnded();
    void openRequested();
    void centreRequested();

protected:
    bool hitButton(const QPoint &pos) const override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    NoteWebGraph::Node m_node;
    bool m_isCentre = false;
    ExploreGeometry::ChipStyle m_style;
    QSizeF m_chipSize;
    qreal m_opacity = 1;
    qreal m_targetOpacity = 1;
    QPointer<QVariantAnimation> m_opacityAnimation;
    std::optional<QPointF> m_pressAt; // global
    bool m_dragging = false;
};
