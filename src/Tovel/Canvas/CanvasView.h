#pragma once

#include "Shared/CanvasKit/CanvasDocument.h"
#include "TovelCore/Vault/TovelNote.h"
#include "Tovel/Canvas/CanvasSurface.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class CanvasController;
class CanvasFindPanel;
class CanvasSeedCache;
class CanvasSelectionToolbar;
class CanvasShortcutSheet;
class CanvasToolCapsule;
class CanvasViewRail;
class CanvasZoomCapsule;
class FileOpenPanel;
class QGraphicsOpacityEffect;
class QLabel;
class QPropertyAnimation;
class VaultStore;

// The main window's pane for a board note: reads the board file, shows it in a `CanvasSurface`
// with the chrome's places over it, saves every committed edit through the store and reads the
// file again when the vault changes, unless the file is still the pane's own last write.
// Everything it shows is refreshed from its state (`refresh`), on every change of that state and
// of the store's note list.
class CanvasView : public QWidget {
    Q_OBJECT
public:
    CanvasView(VaultStore &store, const TovelNote &note, QWidget *parent = nullptr);
    ~CanvasView() override;

    // The board of the note's file, from the seed cache when its file is unchanged; none when the
    // file can't be read or isn't a board.
    static std::optional<CanvasDocument> documentIfReadable(const TovelNote &note,
                                                            CanvasSeedCache *cache = nullptr);

    // Another note for the same pane: its board is loaded; the pane's own state stays.
    void setNote(const TovelNote &note);
    const TovelNote &note() const { return m_note; }

    // -- State
    const std::optional<CanvasDocument> &document() const { return m_document; }
    const std::optional<QString> &loadError() const { return m_loadError; }
    bool isFinding() const { return m_isFinding; }
    const QString &findQuery() const { return m_findQuery; }
    int matchIndex() const { return m_matchIndex; }
    bool shortcutsShown() const { return m_shortcutsShown; }
    void setShortcutsShown(bool shown);

    // -- Find in canvas. The matches are worked out afresh from the board at every read.
    QStringList matches() const;
    std::optional<QString> focusedMatch() const;
    // The board's find request: the panel, the keyboard in its field, the first match current;
    // the query stays.
    void openFind();
    // A new query starts again at the first match.
    void setFindQuery(const QString &query);
    // Return in the field: the next match, the first after the last.
    void findNext();
    // Empties the query and takes every highlight off; the view stays where it is.
    void closeFind();

    // -- Tools
    // The notes the tool capsule offers, as (title, id).
    QList<std::pair<QString, QString>> noteChoices();
    // The picture picker: the chosen pictures go on the board as a drop at the centre of the view.
    void chooseImages();
    // Where the picker asks; the desktop's file dialog when none is set.
    void setFilePanel(FileOpenPanel *panel) { m_filePanel = panel; }
    static QStringList pictureNameFilters();
    static inline const QString pickerMessage = QStringLiteral("Choose pictures to put on the board.");
    CanvasController &controller() const { return *m_controller; }

    // -- What it shows
    CanvasSurface *surface() const { return m_surface; }
    // The two lines over an empty board; hidden otherwise.
    QWidget *emptyHint() const { return m_hint; }
    QLabel *errorLabel() const { return m_error; }
    // The floating chrome's places: the zoom and tool capsules (bottom leading), the view rail and
    // the find panel (top trailing), the selection toolbar (placing itself). Shown only with a board.
    QWidget *bottomLeadingChrome() const { return m_bottomLeading; }
    QWidget *topTrailingChrome() const { return m_topTrailing; }
    QWidget *selectionToolbarSlot() const { return m_selectionSlot; }
    QWidget *findPanelSlot() const { return m_findSlot; }
    CanvasSelectionToolbar *selectionToolbar() const { return m_selectionToolbar; }
    CanvasZoomCapsule *zoomCapsule() const { return m_zoomCapsule; }
    CanvasToolCapsule *toolCapsule() const { return m_toolCapsule; }
    CanvasViewRail *viewRail() const { return m_viewRail; }
    CanvasFindPanel *findPanel() const { return m_findPanel; }
    // The find panel fades in and out, at once under Reduce Motion; a closed panel stays on
    // screen until its fade has run.
    QPropertyAnimation *findPanelFade() const { return m_findFade; }
    // How opaque the find panel is drawn: 0 while it is hidden.
    qreal findPanelOpacity() const;
    // While the shortcuts are shown.
    CanvasShortcutSheet *shortcutSheet() const;
    // Where the selection toolbar is going (its slot's geometry holds the shadow's margins too).
    QRect selectionToolbarTarget() const { return m_toolbarTarget; }
    static constexpr int toolbarMotionMilliseconds = 120;

    static constexpr int chromeInset = 22;
    static inline const QString errorPrefix = QStringLiteral("Couldn't read this canvas: ");
    static inline const QString hintTitle = QStringLiteral("Double-click anywhere, or press N.");
    static inline const QString hintDetail = QStringLiteral("N new card  \u00B7  Return to edit");

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void load();
    void reloadIfChanged();
    void refresh();
    void showBoard(const CanvasDocument &document, bool withHandlers);
    void setHandlersConnected(bool connected);
    void zoom(const QString &command);
    void placeChrome();
    void setFindPanelShown(bool shown, bool animated);
    void showFindState(const QStringList &found);
    void presentShortcuts();
    // Follows the controller's summary; a change of the toolbar's rows moves it smoothly.
    void placeSelectionToolbar(bool animated);
    CanvasSurface::Hooks hooks();

    VaultStore &m_store;
    TovelNote m_note;
    std::optional<CanvasDocument> m_document;
    std::optional<QString> m_loadError;
    bool m_isFinding = false;
    QString m_findQuery;
    int m_matchIndex = 0;
    bool m_shortcutsShown = false;
    CanvasController *m_controller = nullptr;

    QPointer<CanvasSurface> m_surface;
    QWidget *m_hint = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_bottomLeading = nullptr;
    QWidget *m_topTrailing = nullptr;
    QWidget *m_selectionSlot = nullptr;
    QWidget *m_findSlot = nullptr;
    CanvasSelectionToolbar *m_selectionToolbar = nullptr;
    CanvasZoomCapsule *m_zoomCapsule = nullptr;
    CanvasToolCapsule *m_toolCapsule = nullptr;
    CanvasViewRail *m_viewRail = nullptr;
    CanvasFindPanel *m_findPanel = nullptr;
    QPointer<CanvasShortcutSheet> m_shortcutSheet;
    FileOpenPanel *m_filePanel = nullptr;
    QPropertyAnimation *m_toolbarMotion = nullptr;
    QGraphicsOpacityEffect *m_findOpacity = nullptr;
    QPropertyAnimation *m_findFade = nullptr;
    QRect m_toolbarTarget;
    QList<QMetaObject::Connection> m_handlers;
};
