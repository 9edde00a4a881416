#pragma once

#include "Tovel/Window/ContentViewFactory.h"
#include "TovelStore/VaultStore.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class CloseShortcutInstaller;
class FocusEscape;
class PaneFocusReporter;
class QSplitter;
class QVariantAnimation;
class SidePanelFrame;
class SidebarSplitBridge;
class SurfaceSlot;
class TovelWindowChrome;

// The main window while a vault is open: the toolbar over a split of the sidebar column and the
// detail column. The detail column stacks the tab strip (or, in focus mode, the focus chrome row),
// the body row and the status bar; the body row holds one or two note panes, the graph panel and
// the inspector. Everything shown is read from the store; the only writes are the sidebar's
// visibility and width, the focused pane, and leaving focus mode.
class WorkingWindow : public QWidget {
    Q_OBJECT
public:
    static constexpr int sidebarMin = 170;
    static constexpr int sidebarMax = 520;
    static constexpr int detailMin = 380;

    WorkingWindow(VaultStore &store, ContentViewFactory factory, QWidget *parent = nullptr);

    // Brings what the window shows in line with the store.
    void refresh();
    // The split view's column visibility: the sidebar shown or only the detail column. A value
    // that matches the store's flag writes nothing.
    void setSidebarVisibility(bool sidebarShown);
    // Gives the keyboard focus to what the focused pane shows.
    void focusPaneView();

    QSplitter *split() const { return m_split; }
    QWidget *sidebarColumn() const { return m_sidebarColumn; }
    SurfaceSlot *toolbarSlot() const { return m_toolbar; }
    SurfaceSlot *topSlot() const { return m_top; }
    SurfaceSlot *statusSlot() const { return m_status; }
    SurfaceSlot *primarySlot() const { return m_primary; }
    QWidget *secondPane() const { return m_secondPane; }
    QWidget *paneDivider() const { return m_paneDivider; }
    SurfaceSlot *headerSlot() const { return m_header; }
    SurfaceSlot *secondSlot() const { return m_second; }
    SidePanelFrame *graphFrame() const { return m_graph; }
    SidePanelFrame *inspectorFrame() const { return m_inspector; }
    TovelWindowChrome *chrome() const { return m_chrome; }
    CloseShortcutInstaller *closeInstaller() const { return m_closeInstaller; }
    SidebarSplitBridge *splitBridge() const { return m_bridge; }
    FocusEscape *focusEscape() const { return m_focusEscape; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildDetailColumn();
    QWidget *makeSurface(const TovelNote &note, const QString &identity, QWidget *parent) const;
    QString surfaceKey(const TovelNote &note, const QString &identity, const QString &shownIdentity) const;
    void refreshChrome();
    void refreshPanes();
    // An editor whose note was renamed or moved since keeps its slot under the note's new id.
    void followMovedNote(SurfaceSlot &slot, QString &shownId, const TovelNote &note, bool split);
    void refreshPanels();
    // The second pane arrives with a fade, except under Reduce Motion.
    void fadeInSecondPane();
    void refreshSidebar();
    void setSidebarSize(int width);
    void sidebarDividerMoved();
    void placeLayers();
    bool reduceMotion() const;

    VaultStore &m_store;
    ContentViewFactory m_factory;
    QSplitter *m_split = nullptr;
    QWidget *m_sidebarColumn = nullptr;
    SidebarSplitBridge *m_bridge = nullptr;
    SurfaceSlot *m_toolbar = nullptr;
    SurfaceSlot *m_top = nullptr;
    SurfaceSlot *m_status = nullptr;
    SurfaceSlot *m_primary = nullptr;
    QWidget *m_paneDivider = nullptr;
    QWidget *m_secondPane = nullptr;
    SurfaceSlot *m_header = nullptr;
    QWidget *m_headerDivider = nullptr;
    SurfaceSlot *m_second = nullptr;
    // The ids of the notes the two slots were last asked to show; empty for anything else.
    QString m_primaryNoteId;
    QString m_secondNoteId;
    SidePanelFrame *m_graph = nullptr;
    SidePanelFrame *m_inspector = nullptr;
    TovelWindowChrome *m_chrome = nullptr;
    CloseShortcutInstaller *m_closeInstaller = nullptr;
    FocusEscape *m_focusEscape = nullptr;
    QPointer<QWidget> m_overlayLayer;
    QPointer<QWidget> m_undoLayer;
    QVariantAnimation *m_sidebarAnimation = nullptr;
    std::optional<bool> m_sidebarApplied;
};
