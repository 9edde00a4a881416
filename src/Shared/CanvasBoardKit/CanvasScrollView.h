#pragma once

#include "Shared/Themes/Animation.h"
#include "Shared/Themes/SystemSettings.h"

#include <QAbstractScrollArea>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QVariantAnimation>
#include <functional>

class CanvasBoardView;

// The scroll view of one board, with magnification. The board is the viewport: it paints the part
// of its view coordinates that the clip bounds show, scaled by the magnification. The clip bounds
// are a rectangle in view coordinates: the clip origin and the viewport's size divided by the
// magnification. Scroll bars show only when the board is larger than what is visible.
class CanvasScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CanvasScrollView(QWidget *parent = nullptr);
    ~CanvasScrollView() override;

    // Takes the board as its viewport (and ownership of it).
    void setBoard(CanvasBoardView *board);
    CanvasBoardView *board() const { return m_board; }

    double magnification() const { return m_magnification; }
    double minMagnification() const { return m_minMagnification; }
    double maxMagnification() const { return m_maxMagnification; }
    void setMagnificationRange(double minimum, double maximum);
    // Within the range; `centre` (view coordinates) stays where it is on screen.
    void setMagnification(double magnification, QPointF centre);
    // The viewport's centre stays.
    void setMagnification(double magnification);
    // The largest magnification within the range that shows all of `rect`, centred on it.
    void magnify(const QRectF &toFit);

    QRectF clipBounds() const;
    // Kept within the board where the board is larger than the viewport, else at 0.
    void setClipOrigin(QPointF origin);
    // The scroll bars take the clip origin and the board's size.
    void reflectScrolledClipView();

    // The board's size changed.
    void documentSizeChanged();

    // Animated view changes, each replacing one under way (whose completion then runs at once).
    // With Reduce Motion the change happens at once. Completions always run, after the change.
    void animateMagnification(double magnification, QPointF centre, const Animation &motion,
                              std::function<void()> completion = {});
    void animateScroll(QPointF clipOrigin, const Animation &motion, std::function<void()> completion = {});
    // The animation under way, if any (tests drive its clock).
    QVariantAnimation *runningAnimation() const { return m_animation; }

    // The timings of the board's view changes.
    static Animation zoomToSelectionMotion() { return Animation::easeInOut(0.3); }
    static Animation zoomStepMotion() { return Animation::easeOut(0.12); }
    static Animation revealMotion() { return Animation::easeInOut(0.3); }
    static Animation centreMotion() { return Animation::easeInOut(0.25); }

    // Where Reduce Motion is read; the application's settings unless replaced.
    void setSystemSettings(SystemSettings *settings);

signals:
    // The clip bounds moved or changed size (scrolling, magnifying).
    void clipBoundsChanged();
    // The viewport (the clip view) was resized.
    void clipFrameChanged();

protected:
    void scrollContentsBy(int dx, int dy) override;
    // The board handles its own events; the scroll view only watches its size and scrolls on the
    // wheel.
    bool viewportEvent(QEvent *event) override;

private:
    QSizeF visibleSize(double magnification) const;
    QPointF clamped(QPointF origin, double magnification) const;
    void place(double magnification, QPointF origin);
    bool reduceMotion() const;
    void stopAnimation();
    void endAnimations();
    void zoomAbout(double magnification, QPointF centre);
    void run(const Animation &motion, std::function<void(double)> step, std::function<void()> completion);

    QPointer<CanvasBoardView> m_board;
    double m_magnification = 1;
    double m_minMagnification = 0.25;
    double m_maxMagnification = 4;
    QPointF m_clipOrigin;
    bool m_reflecting = false;
    QPointer<QVariantAnimation> m_animation;
    std::function<void()> m_completion;
    QPointer<SystemSettings> m_settings;
};
