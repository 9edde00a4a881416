#pragma once

#include "Shared/CanvasBoardKit/CanvasBoardGeometry.h"
#include "Shared/CanvasBoardKit/CanvasBoardLook.h"
#include "Shared/CanvasBoardKit/CanvasBoardPaint.h"
#include "Shared/CanvasBoardKit/CanvasCardEditor.h"
#include "Shared/CanvasBoardKit/CanvasController.h"
#include "Shared/CanvasBoardKit/CanvasDropItem.h"
#include "Shared/CanvasBoardKit/CanvasBoardMenuTarget.h"
#include "Shared/CanvasBoardKit/CanvasEdgeSegment.h"
#include "Shared/CanvasBoardKit/CanvasPalette.h"
#include "Shared/CanvasKit/CanvasConnectionTarget.h"
#include "Shared/CanvasKit/CanvasDocument.h"
#include "Shared/CanvasKit/CanvasSnapping.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QUrl>
#include <QWidget>
#include "TovelCore/Canvas/CanvasCardMarkdown.h"
#include "TovelCore/Canvas/CanvasFileKind.h"
#include "TovelText/AttributedString.h"
#include <functional>
#include <memory>
#include <optional>
#include <variant>

class CanvasAnnouncer;
struct CanvasClipboard;
class Pasteboard;
class QMimeData;
class CanvasScrollView;
class CanvasTextBlock;
class Preferences;
class QKeyEvent;
class QMenu;
class UndoManager;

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
    void setSelectedEdge(const std::optional<QString> &edge);
    const Gesture &gesture() const { return m_gesture; }
    void setGesture(const Gesture &gesture);
    const std::optional<EditTarget> &editing() const { return m_editing; }
    void setEditing(const std::optional<EditTarget> &target);
    const QList<CanvasSnapping::Guide> &activeGuides() const { return m_activeGuides; }
    void setActiveGuides(const QList<CanvasSnapping::Guide> &guides);
    const QSet<QString> &searchMatches() const { return m_searchMatches; }
    void setSearchMatches(const QSet<QString> &matches);
    const std::optional<QString> &focusedMatch() const { return m_focusedMatch; }
    void setFocusedMatch(const std::optional<QString> &id);
    int panCount() const { return m_panCount; }
    // How many tiles of the far-out drawing have been drawn anew so far (kept ones not counted).
    quint64 tilesDrawnCount() const { return m_tilesDrawn; }
    // Whether the window's last pass left tiles of its scale for later passes, the scale before
    // standing in for them meanwhile.
    bool tilesOwed() const { return m_tilesOwed; }

    // Pictures of image and PDF cards by their `file` value.
    const QHash<QString, QImage> &imageCache() const { return m_imageCache; }
    const QHash<QString, QImage> &pdfPageCache() const { return m_pdfPageCache; }
    void cacheImage(const QString &file, const QImage &image) { storePicture(m_imageCache, file, image); }
    void cachePdfPage(const QString &file, const QImage &image) { storePicture(m_pdfPageCache, file, image); }
    // The image of a file reference through `resolveImage`, loaded on first need (at most
    // `pictureLongSide` pixels on its long side); a failed load is not kept and is tried again.
    std::optional<QImage> cachedImage(const QString &file);
    // The first page of the PDF at `path` on white, for the card holding `file`.
    std::optional<QImage> cachedPDFPage(const QString &file, const QString &path);
    // Both caches together stay within this many bytes, the least recently drawn pictures going
    // first; the pictures of the latest pass are kept even beyond it.
    static constexpr qint64 pictureBudget = qint64(256) << 20;
    static constexpr int pictureLongSide = 2048;
    // How many pictures were read from disk (tests and benchmarks).
    int pictureLoads() const { return m_pictureLoads; }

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

    // -- Drawing
    // The frames of all cards that are not groups, in document order.
    QList<QRectF> cardRects() const;
    // Far enough out that cards draw summaries; never outside a scroll view.
    bool isOverviewZoom() const;
    // The board's part `area` (view coordinates) drawn into an image at the current magnification.
    QImage renderImage(const QRectF &area);
    // Where a card's content goes.
    QRectF contentRect(const CanvasDocument::Node &node, const QRectF &frame) const;

    // A curved edge: its two ends, the side used at each card and the Bézier control points.
    struct EdgeCurve {
        QPointF start;
        QPointF end;
        Side fromSide = Side::top;
        Side toSide = Side::top;
        QPointF c1;
        QPointF c2;
    };
    // Where an edge's two end handles sit.
    struct EdgeEnds {
        QPointF from;
        QPointF to;
        Side fromSide = Side::top;
        Side toSide = Side::top;
    };
    std::optional<EdgeCurve> curve(const CanvasDocument::Edge &edge) const;
    std::optional<EdgeEnds> endpoints(const CanvasDocument::Edge &edge) const;
    std::optional<CanvasEdgeSegment> straightSegment(const CanvasDocument::Edge &edge) const;
    std::optional<CanvasDocument::Endpoint> endpointHandle(QPointF point, const CanvasDocument::Edge &edge) const;
    // The cards within `margin` of the point, topmost first, as connection targets.
    QList<CanvasConnectionTarget::Card> connectionCards(QPointF point, double margin) const;
    // The colour an edge is drawn in.
    QColor edgeColour(const CanvasDocument::Edge &edge, bool dark) const;
    QSizeF pillSize(const QString &label) const;
    // A place for an edge's label clear of the cards and the occupied rectangles: its centre and pill.
    std::optional<std::pair<QPointF, QRectF>> clearLabelPoint(const CanvasDocument::Edge &edge, const QString &label,
                                                              const QList<QRectF> &avoiding) const;

    // What the last pass wrote and which symbols it drew, in drawing order: each string's lines as
    // shown (shortened ones with their ellipsis) and where.
    struct DrawnText {
        QStringList lines;
        QRectF rect;
    };
    struct DrawnSymbol {
        QString name;
        QRectF square;
        QColor colour;
    };
    const QList<DrawnText> &drawnText() const { return m_drawnText; }
    const QList<DrawnSymbol> &drawnSymbols() const { return m_drawnSymbols; }

    // -- Cards
    // The two lines a text card shows at overview zoom: its title and its body's first line, plain.
    static std::pair<QString, QString> overviewSummary(const QString &text);
    // The styled text a text card shows in a content box of `size`: only as much as fits is read.
    AttributedString textCardText(const CanvasDocument::Node &node, QSizeF size, bool dark) const;
    // The link under a view point inside a text card.
    std::optional<CanvasCardMarkdown::Link> textCardLink(const CanvasDocument::Node &node, QPointF point) const;
    void open(const CanvasCardMarkdown::Link &link);
    // Opens a link card's address when it is a web or mail address.
    void openLink(const QString &address);
    static QColor kindTint(CanvasFileKind kind, bool dark);
    // The user's home folder from the user database, read once; nothing when the lookup fails.
    static std::optional<QString> realHomeFolder();

    // Origin and size from the document's content bounds, at least filling the visible area.
    void applyBounds();

    // -- Hit testing, in view coordinates. The topmost card under the point (a group only on its
    // rim or label tab), the topmost edge within 6 screen points, and the connection dot grabbed.
    std::optional<CanvasDocument::Node> node(QPointF point) const;
    std::optional<CanvasDocument::Edge> edge(QPointF point) const;
    std::optional<std::pair<QString, Side>> nearestConnector(QPointF point) const;
    // Where the pointer was last seen over the board.
    const std::optional<QPointF> &lastMousePoint() const { return m_lastMousePoint; }
    // Whether a press that activates the window also acts: not when it lands on a card.
    bool acceptsFirstMouse(std::optional<QPointF> viewPoint) const;

    // -- Viewport
    // Scrolls the card's centre to the centre of the visible area (animated unless Reduce Motion).
    void reveal(const QString &id);
    // The visible part of the board in board units; none outside a scroll view.
    std::optional<QRectF> visibleCanvasRect() const;
    void zoomToFit(CanvasScrollView *scroll);
    // `toShow` in board units.
    void zoom(const QRectF &toShow, CanvasScrollView *scroll);
    // A free frame of the new-card size (or 260 wide at `height`) near the point, clear of the
    // cards; view coordinates.
    QRectF centredFrame(QPointF point, std::optional<double> height = std::nullopt) const;
    // The scroll view scrolled or zoomed.
    void clipViewChanged();
    // Multiplies the magnification about the centre of the visible area, within the scroll
    // view's limits (animated unless Reduce Motion).
    void changeMagnification(double factor);
    // Magnification 1 about the centre of the visible area, never animated.
    void actualSize();
    // The whole frame fits the visible area.
    void zoomToFit();
    // The selection with a margin, at most 1.5, centred on it; the whole board without one.
    void zoomToSelection();
    // Scrolls so that the rectangle's centre (view coordinates) is the centre of the visible area.
    void reveal(const QRectF &centreOn);
    // The clip view's bounds moved / its frame changed size.
    void viewportMoved();
    void viewportResized();

    // -- Export of the whole board as a PDF (one page of the frame, a unit a point) or a PNG.
    void exportBoard(bool asPDF);
    void exportCanvasAsPDF();
    void exportCanvasAsImage();
    // Asks where to save (suggested name, PDF or not); a file dialog unless set. Nothing cancels.
    std::function<std::optional<QString>(const QString &, bool)> chooseExportFile;
    // Shows why an export could not be written; a modal warning unless set.
    std::function<void(const QString &)> showExportError;
    // The PNG's picture: the whole frame at the window's pixel ratio, or smaller where the bitmap
    // would pass the picture cap.
    QImage exportImage();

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
    // The find shortcut was pressed on the board.
    std::function<void()> onFindRequested;
    // Whether the in-place editor substitutes typographic punctuation; off when unset.
    std::function<bool()> smartPunctuationEnabled;
    // Every note of the vault as (title, vault path).
    std::function<QList<std::pair<QString, QString>>()> vaultNotes;
    // A file's vault path, copying it into the vault when it lies outside.
    std::function<std::optional<QString>(const QString &)> importFile;
    // A file's vault path when it lies inside the vault.
    std::function<std::optional<QString>(const QString &)> vaultRelative;

    // The default of `onOpenLink`.
    static void openWithSystem(const QUrl &url);

    // -- Edit commands. Each is one step on the window's undo manager (none outside a window: the
    // edit still applies), and each undo re-applies recorded values to whatever document is
    // current when it runs.
    using ColourRecord = QHash<QString, std::optional<QString>>;
    using FrameRecord = QHash<QString, QRectF>;
    UndoManager *undoManager() const;
    void commitColor(const std::optional<QString> &colour);
    void restoreColors(const ColourRecord &colours);
    void commitShape(CanvasShape shape);
    void restoreShapes(const ColourRecord &shapes, const FrameRecord &frames);
    void deleteNode(const QString &id);
    void deleteNodes(const QList<QString> &ids);
    void restoreNode(const CanvasDocument::RemovedNode &removed);
    void deleteEdge(const QString &id);
    void restoreEdge(const QJsonObject &raw, qsizetype index);
    void createGroup();
    void reorder(const QList<QString> &ids, bool toFront, const QString &actionName);
    void commitEdgeColour(const std::optional<QString> &colour, const QString &edgeId);
    void commitEdgeEnds(CanvasDocument::EndShape from, CanvasDocument::EndShape to, const QString &edgeId);
    void addNote(const QString &path);
    void addLink(const QString &url);
    // The centre of the visible area (of the whole view outside a scroll view), view coordinates.
    QPointF centreOfViewport() const;

    // -- Gesture commits
    void createCard(QPointF point);
    void createConnectedCard(const QString &from, Side side, QPointF point);
    // Frames in board units.
    void commitFrames(const FrameRecord &frames, const QString &actionName);
    void commitReconnect(const QString &edgeId, CanvasDocument::Endpoint end, const QString &to,
                         std::optional<Side> side);
    // Copies of the cards and of the edges between them, on top; old id → new id.
    std::optional<QHash<QString, QString>> duplicateForDrag(const QList<QString> &ids);
    void raiseIfBuried(const QList<QString> &ids);
    // The cards whose view rectangle lies wholly inside the group's, in document order.
    QList<QString> contents(const QString &groupId) const;

    // -- In-place editing
    void beginEditing(const QString &id);
    void beginEditingEdge(const QString &edgeId);
    void endEditing(bool commit);
    void discardEditor();
    void commitText(const QString &text, const QString &id);
    void commitLabel(const QString &text, const QString &id);
    void commitCaption(const QString &text, const QString &id);
    void commitEdgeLabel(const QString &text, const QString &edgeId);
    CanvasCardEditor *editor() const { return m_editor; }
    // The editor's frame in view coordinates, fixed when the edit began.
    QRectF editorFrame() const { return m_editorFrame; }
    // Publishes the selection summary to the controller.
    void showPopoverForSelection();
    // The union of the selected cards' view rectangles.
    std::optional<QRectF> selectionRect() const;

    // -- Selection operations of the pointer
    void selectNothing();
    void clearSelection();
    void announceSelection();
    void setAnnouncer(std::shared_ptr<CanvasAnnouncer> announcer);
    const std::optional<QString> &connectingFrom() const { return m_connectingFrom; }
    void armConnection(const QString &from) { m_connectingFrom = from; }
    // Arms a connection from the only selected card; nothing unless exactly one is selected.
    void armConnection();

    // -- The card clipboard, on the system clipboard unless another pasteboard is set.
    Pasteboard &pasteboard() const;
    void setPasteboard(Pasteboard *pasteboard) { m_pasteboard = pasteboard; }
    // The selected cards and the cards inside selected groups, in board order.
    QList<QString> cardsForClipboard() const;
    // Copy and cut only while cards are selected; everything else always.
    bool validateCommand(const QString &command) const;
    void copy();
    void copy(Pasteboard &target);
    void cut();
    void cut(Pasteboard &target);
    // The board's own cards when the pasteboard holds them, else what a drop of it would add.
    void paste();
    void paste(const Pasteboard &source);
    void pasteCards(const CanvasClipboard &clipboard);
    // The visible part of the board in view coordinates (the whole frame outside a scroll view).
    QRectF visibleViewRect() const;

    // -- Drops and drag-out
    struct DropRead {
        QList<CanvasDropItem> items;
        // Picture files written for the items, deleted once they are placed.
        QStringList temporary;
    };
    DropRead dropItems(const QMimeData &data) const;
    // The picture data (PNG, or TIFF turned into PNG) as a new file in a private temporary folder.
    std::optional<QString> pastedImageFile(const QMimeData &data) const;
    static void removeDropTemporaries(const QStringList &paths);
    CanvasDropContext dropContext() const;
    // Adds one card per item around the point (view coordinates) as one step; false when none was added.
    bool place(const QList<CanvasDropItem> &items, QPointF point, bool pasting);
    // What a drop of the data does at the point; false when it adds nothing.
    bool performDrop(const QMimeData &data, QPointF point);
    static bool acceptsDropOf(const QMimeData &data);
    // A file card as a file dragged out of the board: its path and the title its drag image shows.
    struct DragOutItem {
        QString path;
        QString title;
    };
    std::optional<DragOutItem> dragOutItem(const QString &id) const;
    // Ends the gesture and starts dragging the card's file out; false when it has none.
    bool dragOut(const QString &id, QPointF point);
    // Starts the drag (data, image, view point); a QDrag offering a copy unless set.
    std::function<void(std::unique_ptr<QMimeData>, const QImage &, QPointF)> beginDragOut;

    // -- Keyboard
    // Tab stepping: along the selected card's edges when it has any, else in document order.
    void stepSelection(bool backwards);
    // Makes the card the only selection, scrolls to it and remembers it as the last step.
    void select(const QString &id);
    const std::optional<QString> &lastGraphStep() const { return m_lastGraphStep; }
    // Selects the card at one end of the selected edge.
    void goToEdgeEnd(CanvasDocument::Endpoint end);
    // Selects the cards inside the only selected card, a group.
    void selectGroupContents();
    // The ASCII character a key types in the current layout (the layout's own lookup), if known.
    std::function<std::optional<QString>(quint16)> asciiLayout;
    // Where a key that does not apply goes; the system beep unless set.
    std::function<void()> systemBeep;
    void beep();
    // The lower-case shortcut character of a key event under the board's layout rule.
    std::optional<QString> shortcutCharacter(const QKeyEvent *event) const;
    bool spaceHeld() const { return m_spaceHeld; }
    void setSpaceHeld(bool held) { m_spaceHeld = held; }
    // Where "TovelCanvasSnap" is read; the application's preferences unless set.
    void setPreferences(Preferences *preferences) { m_preferences = preferences; }

    // -- Context menus. The menu for a right-click at a widget point, built fresh each time; its
    // items carry their argument as a string in the action's data.
    std::unique_ptr<QMenu> menuFor(QPointF widgetPoint);
    // May replace the board's own menu: given what was clicked, a whole menu or none.
    std::function<QMenu *(const CanvasBoardMenuTarget &)> menuProvider;
    // Shows a built menu at a global point; a modal popup unless set.
    std::function<void(QMenu &, QPoint)> showMenu;
    void menuEdit();
    void menuSelectContents();
    void menuOpenNote();
    void menuOpenLink();
    void menuCopyLink();
    void menuConnect();
    void menuColour(const QVariant &represented);
    void menuBringToFront();
    void menuSendToBack();
    void menuDuplicate();
    void menuGroup();
    void menuZoomSelection();
    void menuDelete();
    void menuEditEdgeLabel();
    void menuEdgeColour(const QVariant &represented);
    void menuEdgeDirection(const QVariant &represented);
    void menuGoToSource();
    void menuGoToTarget();
    void menuDeleteEdge();
    void menuNewCard();
    void menuAddNote(const QVariant &represented);
    void menuSelectAll();
    void menuZoomFit();
    void menuActualSize();
    static constexpr int vaultNotesShown = 40;
    static constexpr double duplicateOffset = 20;

    // -- Cursors. Qt has no cursor rectangles: the board keeps a list and, as the pointer moves,
    // shows the cursor of the last rectangle holding it (later ones win), the arrow elsewhere.
    struct CursorRect {
        QRectF rect; // view coordinates
        Qt::CursorShape cursor;
    };
    void resetCursorRects();
    const QList<CursorRect> &cursorRects() const { return m_cursorRects; }
    Qt::CursorShape cursorAt(QPointF viewPoint) const;
    // The cursor for where the pointer last moved over the board.
    void applyCursor();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // The pointer over the board while its window is active, when no button is held.
    void hoverAt(QPointF viewPoint);
    void leaveEvent(QEvent *event) override;
    // A drag moving over the board is answered exactly like its entry.
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    // What the board says to a drag over it: a copy, unless the drag came from this board.
    virtual void answerDrag(QDragMoveEvent *event);

    // Draws the board's part within `dirty` (view coordinates) with a painter already mapping view
    // coordinates to the widget.
    virtual void draw(QPainter &painter, const QRectF &dirty);

private:
    // Writes the clipboard's cards to `target` and gives their ids; beeps and gives nothing when
    // no card can be copied.
    std::optional<QList<QString>> writeCards(Pasteboard &target);
    bool isBoardShortcut(const QKeyEvent *event) const;
    std::optional<QString> runExportPanel(const QString &suggestedName, bool asPDF);
    void showExportFailure(const QString &reason);
    void drawWhole(QPainter &painter);
    bool writeExport(const QString &path, bool asPDF, QString *error);

    // The pointer's rules, with the click count of the press.
    void press(QMouseEvent *event, int clickCount);
    void drag(QMouseEvent *event);
    void release(QMouseEvent *event);
    void startPan(QMouseEvent *event);
    bool snapEnabled() const;
    std::optional<CanvasConnectionTarget::Landing> landing(QPointF point, const QString &source) const;
    // The side stored for a connection end that landed on `to` from `from`.
    std::optional<Side> pinnedSide(const CanvasConnectionTarget::Landing &landing, QPointF point,
                                   const QString &from) const;
    void connectArmed(const QString &source, const QString &target);
    std::optional<QRectF> openButton(const CanvasDocument::Node &node) const;
    // Stores the selection and tells `onSelectionChange` when it differs; no redraw.
    void storeSelection(const QSet<QString> &ids);
    void registerUndo(std::function<void()> step, const std::optional<QString> &actionName);
    void startEditor(const EditTarget &target, const QString &text, const QRectF &frame);
    void placeEditor();
    void setFrameSize(QSizeF size);
    // Reads every card's frame once for the board's content bounds (kept for as long as the board
    // holds the very same node list) and, when asked, collects the files the cards show.
    void measureNodes(QSet<QString> *files) const;
    void storePicture(QHash<QString, QImage> &cache, const QString &file, const QImage &image);
    void touchPicture(const QHash<QString, QImage> &cache, const QString &file);
    bool isEditingInPlace(const CanvasDocument::Node &node) const;
    const CanvasDocument::Node *findNode(const QString &id) const;
    const CanvasDocument::Edge *findEdge(const QString &id) const;

    // The geometry the pass reads, kept between passes while what it was made from stays the same.
    struct PassGeometry;
    std::shared_ptr<PassGeometry> passGeometry() const;
    // The labels above the cards, in drawing order, as the pass places them.
    void placeLabelsAbove(PassGeometry &geometry) const;
    // What an edit changed between two geometries of the board, as view rectangles holding every
    // pixel of the base layers that may differ; nothing when all of it may (the board moved under
    // its origin, or its look changed).
    std::optional<QList<QRectF>> editDamage(PassGeometry &before, PassGeometry &after) const;
    // Where a node or a link of a geometry draws in the base layers; empty when it is not drawn.
    QRectF nodeExtent(const PassGeometry &geometry, qsizetype index) const;
    QRectF edgeExtent(const PassGeometry &geometry, qsizetype index) const;
    // The cards the straight link of the geometry's edge `index` runs across.
    const QList<QRectF> &crossedCards(PassGeometry &geometry, qsizetype index) const;

    // The pass in two halves: the base (grid, groups, edges, cards and labels), which a hover
    // change touches only around the two cards concerned, and what is drawn over it (hover dots,
    // selection, gestures, handles, search highlights).
    void drawBase(QPainter &painter, const QRectF &dirty, bool dark);
    void drawOverlays(QPainter &painter, const QRectF &dirty, bool dark);
    // The base layers within `dirty`, drawn through `transform` into an image of `pixels` on
    // `background`, and kept: the next pass of the same board, area and look reuses it, drawing
    // again only around the cards whose hover changed. The image is the kept one.
    struct BasePicture;
    bool keepsBasePicture(const QTransform &transform) const;
    // What a kept picture of the base layers was drawn from, but for where it lies.
    void fillBaseKey(BasePicture &picture, const std::shared_ptr<PassGeometry> &geometry, bool dark) const;
    // At overview magnifications the window's pass draws the base layers from square tiles of them
    // drawn at a few fixed scales and kept: a zoom step within a scale draws no card, a scroll
    // only the tiles it brings into view. Answers whether it drew `dirty` so.
    struct LevelTiles;
    bool paintFromLevelTiles(QPainter &painter, const QRectF &dirty, qreal ratio, const QColor &background, bool dark);
    const QImage &basePicture(QSize pixels, const QTransform &transform, const QRectF &dirty, const QColor &background,
                              bool dark);
    // The user's grid preference, or the look's override.
    bool showsDotGrid() const;
    // While a kept picture is drawn again: its page, the damaged rectangles of that page in device
    // pixels (disjoint), and the same in view units, widened by the antialiasing slack.
    struct Redraw {
        uchar *bits = nullptr;
        qsizetype bytesPerLine = 0;
        QImage::Format format = QImage::Format_ARGB32_Premultiplied;
        QList<QRect> pixels;
        QList<QRectF> areas;
        QRectF bounds;
    };
    // Whether something drawn over `extent` (view coordinates) can reach the pixels being drawn
    // again; always while a whole pass draws.
    bool reachesRedraw(const QRectF &extent) const;

    // Layers of the pass.
    void drawDotGrid(QPainter &painter, const QRectF &dirty, bool dark);
    void drawGroup(QPainter &painter, const CanvasDocument::Node &node, const QRectF &rect, bool dark);
    void drawGroupLabel(QPainter &painter, const CanvasDocument::Node &node, const QRectF &rect, bool dark);
    std::optional<QRectF> groupLabelRect(const CanvasDocument::Node &node, const QRectF &rect) const;
    void drawSearchMatch(QPainter &painter, const CanvasDocument::Node &node, bool focused);
    void drawConnectionDots(QPainter &painter, const QRectF &frame, bool dark);
    void drawSelection(QPainter &painter, const CanvasDocument::Node &node, bool dark, bool handles);
    void drawMarquee(QPainter &painter, QPointF from, QPointF to, bool dark);
    void drawGuides(QPainter &painter, bool dark);
    QColor accent(bool dark) const;

    // Cards.
    void drawCard(QPainter &painter, const CanvasDocument::Node &node, const QRectF &rect, bool dark);
    void drawCardShadow(QPainter &painter, const QPainterPath &path, const QRectF &rect, CanvasShape shape,
                        double radius, bool lifted);
    void drawTextContent(QPainter &painter, const CanvasDocument::Node &node, const QRectF &rect, bool dark);
    void drawFileCard(QPainter &painter, const CanvasDocument::Node &node, const QRectF &rect, bool dark);
    void drawImageCard(QPainter &painter, const CanvasDocument::Node &node, const QRectF &rect, bool dark);
    void drawLinkCard(QPainter &painter, const CanvasDocument::Node &node, const QRectF &rect, bool dark);
    void drawSymbol(QPainter &painter, const QString &name, const QRectF &square, const QColor &colour);
    void drawPDFPage(QPainter &painter, const QImage &page, const QRectF &rect, bool dark);
    // A string in a rectangle from its top left, kept laid out between passes under `key`.
    void drawString(QPainter &painter, const QString &key, const std::function<AttributedString()> &text,
                    const QRectF &rect, bool dark);
    std::optional<QImage> loadImage(const QString &path);
    std::optional<QImage> loadPdfPage(const QString &path);
    // Reads the picture of `file` (an image, or a PDF's first page) on a worker; once it arrives it
    // is kept and the board drawn again. One read per picture at a time.
    void loadInBackground(bool pdf, const QString &file, const QString &path);
    // Hands the pictures the last pass asked for to the workers.
    void startPictureLoads();

    // Edges.
    // The curved links within `dirty`, drawn under the cards.
    void drawCurvedEdges(QPainter &painter, const PassGeometry &geometry, const QRectF &dirty, bool dark);
    // One of them; while drawing again, only if it reaches `area` (view coordinates).
    void drawEdge(QPainter &painter, const CanvasDocument::Edge &edge, const QRectF &dirty, bool dark,
                  const QRectF *area = nullptr);
    // The straight links within `dirty`, drawn over the cards.
    void drawStraightEdges(QPainter &painter, PassGeometry &geometry, const QRectF &dirty, bool dark);
    // One of them; while drawing again, only if it reaches `area` (view coordinates).
    void drawStraightEdge(QPainter &painter, const CanvasDocument::Edge &edge, PassGeometry &geometry, qsizetype index,
                          const QRectF &dirty, bool dark, const QRectF *area = nullptr);
    double edgeWidth(const CanvasDocument::Edge &edge) const;
    void drawArrow(QPainter &painter, QPointF at, Side side, const QColor &colour);
    // Draws the pill when it reaches the area being drawn; answers where it lies.
    QRectF drawEdgeLabel(QPainter &painter, const QString &label, QPointF centre, bool dark);
    void drawEdgeLabels(QPainter &painter, PassGeometry &geometry, const QRectF &dirty, bool dark);
    // Whether the link of `edge` can reach the area being drawn again, judged from the geometry
    // alone (no node or edge read out of its JSON); always while a whole pass draws.
    bool edgeMayReachRedraw(const PassGeometry &geometry, qsizetype edge) const;
    void drawEndpointHandles(QPainter &painter, const CanvasDocument::Edge &edge, bool dark);
    void drawPendingReconnect(QPainter &painter, const CanvasDocument::Edge &edge, CanvasDocument::Endpoint end,
                              QPointF to, bool dark);
    void drawPendingEdge(QPainter &painter, const QString &from, Side side, QPointF to, bool dark);
    std::optional<std::pair<QPointF, QRectF>> clearLabelPoint(const CanvasDocument::Edge &edge, const QString &label,
                                                              const QList<QRectF> &avoiding,
                                                              const QList<QRectF> &cards) const;
    Side sideOf(const CanvasDocument::Edge &edge, bool fromEnd, const QRectF &from, const QRectF &to) const;
    QPointF anchorOn(const CanvasDocument::Node &node, const QRectF &rect, Side side) const;
    bool edgeNear(const CanvasDocument::Edge &edge, QPointF point, double tolerance) const;

    CanvasDocument m_document;
    CanvasBoardLook m_look;
    CanvasPalette m_palette;
    QPointF m_origin;
    QSizeF m_frameSize;
    int m_panCount = 0;
    quint64 m_tilesDrawn = 0;
    bool m_tilesOwed = false;
    // What drawing one tile anew took lately, in milliseconds: a pass with a budget draws another
    // only when that still fits.
    double m_tileMs = 0;
    Gesture m_gesture;
    QSet<QString> m_searchMatches;
    QSet<QString> m_selection;
    QHash<QString, QRectF> m_liveFrames;
    QList<CanvasSnapping::Guide> m_activeGuides;
    QHash<QString, QImage> m_imageCache;
    QHash<QString, QImage> m_pdfPageCache;
    // When each picture was last drawn, keyed by cache ("i" or "p") and file.
    QHash<QString, quint64> m_pictureUse;
    quint64 m_pictureClock = 0;
    // The pictures the latest pass asked for, keyed as in `m_pictureUse`: they are on screen and
    // never make room for others, or a board showing more than the budget would read them again on
    // every pass, and a picture arriving from a worker would push out the one drawn beside it.
    QSet<QString> m_passPictures;
    int m_pictureLoads = 0;
    // Set while the window paints: a picture not read yet is then read on a worker and its card
    // shows the placeholder meanwhile, so that opening a board of pictures never waits on the
    // disk. Every other pass (an export, a rendered image) reads its pictures at once.
    bool m_picturesInBackground = false;
    // The pictures being read on workers, keyed as in `m_pictureUse`.
    QSet<QString> m_picturesLoading;
    // Asked for by a pass and not yet handed to the workers: they start once the pass is on
    // screen, so that their decodes do not take the cores from the paint that wants them.
    struct PictureLoad {
        bool pdf = false;
        QString file;
        QString path;
    };
    QList<PictureLoad> m_picturesToStart;
    // Laid-out strings, kept between passes; those unused for a pass are dropped once many gather.
    struct TextEntry {
        std::shared_ptr<CanvasTextBlock> block;
        quint64 pass = 0;
    };
    QHash<QString, TextEntry> m_textBlocks;
    // The first node of each id, built on first need after the document changes.
    mutable QHash<QString, qsizetype> m_nodeIndex;
    mutable bool m_nodeIndexValid = false;
    mutable std::shared_ptr<PassGeometry> m_passGeometry;
    // The node list the content bounds were measured from, and those bounds.
    mutable std::optional<QList<CanvasDocument::Node>> m_measuredNodes;
    mutable QRectF m_contentBounds;
    QList<DrawnText> m_drawnText;
    QList<DrawnSymbol> m_drawnSymbols;
    std::unique_ptr<BasePicture> m_basePicture;
    std::unique_ptr<LevelTiles> m_levelTiles;
    std::optional<Redraw> m_redraw;
    // Bumped whenever the host hands the board another document, or a picture arrives: its lookups
    // may answer differently. The board's own edits leave it.
    quint64 m_lookupGeneration = 0;
    // The pass asked something that answered "not there" and may be there by the next pass (a
    // file on disk, a picture that did not load): its base is not kept.
    bool m_passAskedVolatile = false;
    QHash<QString, QImage> m_shadows;
    QHash<QString, QImage> m_symbols;
    quint64 m_pass = 0;
    bool m_spaceHeld = false;
    QList<CursorRect> m_cursorRects;
    // Where the pointer last moved over the board, active window or not.
    std::optional<QPointF> m_pointer;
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
    QPointer<CanvasCardEditor> m_editor;
    QRectF m_editorFrame;
    std::shared_ptr<CanvasAnnouncer> m_announcer;
    Preferences *m_preferences = nullptr;
    Pasteboard *m_pasteboard = nullptr;
    bool m_draggingOut = false;
};
