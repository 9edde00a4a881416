#pragma once

#include "Shared/CanvasBoardKit/CanvasBoardGeometry.h"
#include "Shared/CanvasBoardKit/CanvasBoardLook.h"
#include "Shared/CanvasBoardKit/CanvasBoardPaint.h"
#include "Shared/CanvasBoardKit/CanvasController.h"
#include "Shared/CanvasBoardKit/CanvasPalette.h"
#include "Shared/CanvasKit/CanvasDocument.h"
#include "Shared/CanvasKit/CanvasSnapping.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>
#include <variant>

class CanvasScrollView;
class QKeyEvent;

// The board editor: one view per open board, drawing its document. View coordinates are board
// coordinates plus `origin`, y growing downward; inside a `CanvasScrollView` the view is that
// scroll view's viewport and paints its clip bounds scaled by the magnification, elsewhere it
// works at magnification 1 with a widget as large as its frame.
class CanvasBoardView : public QWidget {
    Q_OBJECT
public:
    using Corner = CanvasBoardGeometry::Corner;
    using Side = CanvasDocument::Side;

    // The pointer gesture under way.
    struct Moving {
        QList<QString> ids;
        QHash<QString, QRectF> startFrames;
        QPointF from;
    };
    struct Resizing {
        QString id;
        Corner corner;
        QRectF startFrame;
        QPointF from;
    };
    struct Connecting {
        QString from;
        Side side;
        QPointF to;
    };
    struct Marquee {
        QPointF from;
        QPointF to;
        bool additive = false;
    };
    struct Reconnecting {
        QString edge;
        CanvasDocument::Endpoint end;
        QPointF to;
    };
    struct Panning {
        QPointF fromWindow;
        QPointF startVisibleOrigin;
    };
    using Gesture = std::variant<std::monostate, Moving, Resizing, Connecting, Marquee, Reconnecting, Panning>;

    // What is being edited in place.
    struct EditTarget {
        enum class Kind { cardText, groupLabel, edgeLabel, caption };
        Kind kind;
        QString id;
        friend bool operator==(const EditTarget &, const EditTarget &) = default;
    };

    // The only way to make a board.
    explicit CanvasBoardView(CanvasDocument document, QWidget *parent = nullptr);
    ~CanvasBoardView() override;

    const CanvasDocument &document() const { return m_document; }
    const CanvasBoardLook &look() const { return m_look; }
    void setLook(const CanvasBoardLook &look);
    const CanvasPalette &palette() const { return m_palette; }
    QPointF origin() const { return m_origin; }

    // The card's frame in view coordinates: its live frame during a move or resize, else its
    // stored frame shifted by `origin`.
    QRectF viewRect(const CanvasDocument::Node &node) const;
    const QHash<QString, QRectF> &liveFrames() const { return m_liveFrames; }
    void setLiveFrames(const QHash<QString, QRectF> &frames);

    // Makes an edited document current and reports it to the host (`onCommit`).
    void apply(const CanvasDocument &document);
    // Takes a document from the host without reporting it back; the selection keeps only cards
    // that still exist.
    void update(const CanvasDocument &document);
    using QWidget::update;

    const QSet<QString> &selectedIDs() const { return m_selection; }
    // Exactly those ids that name a card.
    void setSelection(const QSet<QString> &ids);
    const std::optional<QString> &hoveredNode() const { return m_hoveredNode; }
    const std::optional<QString> &hoveredEdge() const { return m_hoveredEdge; }
    void setHover(const std::optional<QString> &node, const std::optional<QString> &edge);
    const std::optional<QString> &selectedEdge() const { return m_selectedEdge; }
    const Gesture &gesture() const { return m_gesture; }
    const std::optional<EditTarget> &editing() const { return m_editing; }
    const QList<CanvasSnapping::Guide> &activeGuides() const { return m_activeGuides; }
    const QSet<QString> &searchMatches() const { return m_searchMatches; }
    void setSearchMatches(const QSet<QString> &matches);
    const std::optional<QString> &focusedMatch() const { return m_focusedMatch; }
    int panCount() const { return m_panCount; }

    // Pictures of image and PDF cards by their `file` value.
    const QHash<QString, QImage> &imageCache() const { return m_imageCache; }
    const QHash<QString, QImage> &pdfPageCache() const { return m_pdfPageCache; }
    void cacheImage(const QString &file, const QImage &image) { m_imageCache.insert(file, image); }
    void cachePdfPage(const QString &file, const QImage &image) { m_pdfPageCache.insert(file, image); }

    QSizeF newCardSize() const { return {260, 160}; }
    QSizeF minimumSize() const { return {CanvasBoardGeometry::minimumWidth, CanvasBoardGeometry::minimumHeight}; }
    double dragThreshold() const { return 3; }
    double linkCardHeight() const { return 140; }

    // The scroll view holding the board, if any, and its magnification (1 without one).
    CanvasScrollView *enclosingScrollView() const;
    double magnification() const;
    // 1 / max(magnification, 0.05): screen-constant sizes in view units.
    double scale() const { return CanvasBoardGeometry::scale(magnification()); }
    // The view's size in view coordinates (what the bounds rule sets).
    QSizeF frameSize() const { return m_frameSize; }
    // Widget positions to view coordinates and back.
    QPointF toView(QPointF widgetPoint) const;
    QPointF toWidget(QPointF viewPoint) const;

    // Origin and size from the document's content bounds, at least filling the visible area.
    void applyBounds();

    CanvasController *chrome() const { return m_chrome; }
    void setChrome(CanvasController *controller) { m_chrome = controller; }

    // Geometry at the board's current scale.
    QList<QPair<Corner, QRectF>> handleRects(const QRectF &frame) const;
    QList<QPair<Side, QRectF>> sideHandleRects(const QRectF &frame, CanvasShape shape) const;
    std::optional<Corner> handleCorner(QPointF point, const CanvasDocument::Node &node) const;

    // -- Host hooks. Unset means not asked (lookups then answer nothing), except `onOpenLink`.
    std::function<bool(const CanvasNodePaint &)> nodePainter;
    std::function<void(const QString &, const QString &, const QString &)> onEdgeCreated;
    std::function<void(const QString &, QPointF)> onEditEdgeLabel;
    std::function<bool(QKeyEvent *)> keyHook;
    std::function<void(double)> onMagnificationChange;
    std::function<bool(QPointF)> onEmptyDoubleClick;
    std::function<bool(const QString &, Side, QPointF)> onConnectToEmptySpace;
    std::function<bool(const QList<QUrl> &, QPointF)> onExternalDrop;
    std::function<void(const std::optional<QString> &)> onHoverChange;
    std::function<double(const CanvasDocument::Edge &)> edgeOpacity;
    std::function<void(const CanvasUnderlayPaint &)> underCardsPainter;
    std::function<void(const CanvasUnderlayPaint &)> overCardsPainter;
    std::function<void(const QSet<QString> &)> onSelectionChange;
    std::function<void(QKeyEvent *)> keyUpHook;
    // A vault note's title and excerpt for a file reference.
    std::function<std::optional<std::pair<QString, QString>>(const QString &)> notePreview;
    // A file reference (vault-relative or absolute) to a file path.
    std::function<std::optional<QString>(const QString &)> resolveImage;
    // A note title to its vault path.
    std::function<std::optional<QString>(const QString &)> resolveNote;
    std::function<void(const QString &)> onOpenFile;
    // By default the system opens web and mail addresses, and nothing else.
    std::function<void(const QUrl &)> onOpenLink;
    std::function<void(const QString &)> onNotice;
    std::function<void(const CanvasDocument &)> onCommit;

    // The default of `onOpenLink`.
    static void openWithSystem(const QUrl &url);

protected:
    void paintEvent(QPaintEvent *event) override;
    void leaveEvent(QEvent *event) override;
    // A drag moving over the board is answered exactly like its entry.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    // What the board says to a drag over it, with its drop highlight; it accepts nothing yet.
    virtual void answerDrag(QDragMoveEvent *event);

    // Draws the board's part within `dirty` (view coordinates) with a painter already mapping view
    // coordinates to the widget.
    virtual void draw(QPainter &painter, const QRectF &dirty);

private:
    void setFrameSize(QSizeF size);

    CanvasDocument m_document;
    CanvasBoardLook m_look;
    CanvasPalette m_palette;
    QPointF m_origin;
    QSizeF m_frameSize;
    int m_panCount = 0;
    Gesture m_gesture;
    QSet<QString> m_searchMatches;
    QSet<QString> m_selection;
    QHash<QString, QRectF> m_liveFrames;
    QList<CanvasSnapping::Guide> m_activeGuides;
    QHash<QString, QImage> m_imageCache;
    QHash<QString, QImage> m_pdfPageCache;
    bool m_spaceHeld = false;
    bool m_gestureBegan = false;
    std::optional<QString> m_focusedMatch;
    std::optional<QString> m_selectedEdge;
    std::optional<QString> m_connectingFrom;
    std::optional<QString> m_lastGraphStep;
    std::optional<QString> m_hoveredNode;
    std::optional<QString> m_hoveredEdge;
    std::optional<QString> m_collapseToOnMouseUp;
    std::optional<QString> m_toggleOnMouseUp;
    std::optional<EditTarget> m_editing;
    std::optional<QPointF> m_lastMousePoint;
    QPointer<CanvasController> m_chrome;
};
