/*
 * Builds the widget tree of the working window once, in the constructor, and then brings it in
 * line with the store through refresh(). Each refresh computes a key for every SurfaceSlot; a slot
 * keeps its view while the key stays the same and makes a new one when it changes, so the keys
 * decide how long an editor and its state live. For notes the key joins the kind of surface to the
 * note's identity, and followMovedNote() has to adjust it before show() compares it. The sidebar
 * goes both ways: store changes move the split, and a drag of the divider writes back to the
 * store, with m_sidebarApplied keeping the two from answering each other.
 */
#include "Tovel/Window/WorkingWindow.h"

#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/Themes/SystemSettings.h"
#include "Shared/Themes/ZanthMotion.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/EmptyStateView.h"
#include "Shared/UIComponents/SplitColumnFit.h"
#include "Tovel/PaneFocusReporter.h"
#include "Tovel/SidebarSplitBridge.h"
#include "Tovel/Theme/ThemeLook.h"
#include "Tovel/Theme/TovelThemeManager.h"
#include "Tovel/Window/CloseShortcutRouting.h"
#include "TovelEditorKit/FocusEscape.h"
#include "Tovel/Window/PaneChoice.h"
#include "Tovel/Window/SidePanelFrame.h"
#include "Tovel/Window/SurfaceSlot.h"
#include "Tovel/Window/TovelWindowChrome.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QSplitter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

// A one-point line in the divider colour.
class DividerLine : public QWidget {
public:
    // `along` is the direction the line runs in, so the thickness is fixed across it and the
    // layout stretches the other dimension.
    DividerLine(Qt::Orientation along, QWidget *parent) : QWidget(parent)
    {
        if (along == Qt::Vertical)
            setFixedWidth(1);
        else
            setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), ZanthTheme::dividerColor().resolved()); }
};

// A plain area in one colour role.
class Backdrop : public QWidget {
public:
    Backdrop(Color (*role)(), QWidget *parent = nullptr) : QWidget(parent), m_role(role) {}

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_role().resolved()); }

private:
    // A function rather than a colour: paintEvent calls it on each paint, so a repaint after a
    // theme change picks up the role's new value. It must not be null.
    Color (*m_role)();
};

// A pane: its content fills it, and a focus reporter lies over the whole of it.
class PaneBox : public Backdrop {
public:
    // The box starts with an empty column; buildDetailColumn() adds the slots through layout().
    // The reporter stays out of that column, so it takes no room from them.
    PaneBox(TovelPane pane, VaultStore &store, QWidget *parent) : Backdrop(&ZanthTheme::canvasBg, parent)
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // The reporter's callback holds the store weakly, so a focus change that arrives after the
        // store is destroyed does nothing.
        QPointer<VaultStore> guarded(&store);
        m_reporter = new PaneFocusReporter(pane, [guarded](TovelPane focused) {
            // An equal value is not written, so nothing observing the pane wakes.
            if (guarded && guarded->focusedPane() != focused)
                guarded->setFocusedPane(focused);
        }, this);
        // At the bottom of the stacking order, the reporter leaves the slots in front of it for
        // painting and for the mouse.
        m_reporter->lower();
    }

protected:
    // No layout manages the reporter, so its geometry has to follow the box by hand.
    void resizeEvent(QResizeEvent *event) override
    {
        Backdrop::resizeEvent(event);
        m_reporter->setGeometry(rect());
    }

private:
    PaneFocusReporter *m_reporter;
};

// The split view's divider: one point of the divider colour in a slightly wider grip.
class DividerSplitter : public QSplitter {
public:
    using QSplitter::QSplitter;

protected:
    // QSplitter calls this for each widget added to it, so the class has to be in place before the
    // columns go in.
    QSplitterHandle *createHandle() override
    {
        class Handle : public QSplitterHandle {
        public:
            using QSplitterHandle::QSplitterHandle;

        protected:
            void paintEvent(QPaintEvent *) override
            {
                QPainter painter(this);
                painter.fillRect(rect(), ZanthTheme::windowBg().resolved());
                // With the handle width of 3 set by the window, width() / 2 is 1: the line fills
                // the middle column and the window colour shows on both sides of it. The line is
                // vertical, which suits a horizontal splitter.
                painter.fillRect(QRect(width() / 2, 0, 1, height()), ZanthTheme::dividerColor().resolved());
            }
        };
        return new Handle(orientation(), this);
    }
};

// These names become the first part of a slot's key, so they must stay distinct: two surfaces
// sharing a name would share a view when the mode switches. They must not contain a line break
// either, because followMovedNote() cuts the key at the first one.
const char *surfaceKindName(PaneChoice::Surface surface)
{
    switch (surface) {
    case PaneChoice::Surface::canvas:
        return "canvas";
    case PaneChoice::Surface::documentPreview:
        return "document";
    case PaneChoice::Surface::reading:
        return "reading";
    case PaneChoice::Surface::editor:
        break;
    }
    return "editor";
}

// Installs the layout on the widget, so the widget must not have one yet.
QVBoxLayout *stack(QWidget *widget)
{
    auto *layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// Without a theme colour the result is empty, which the chrome turns into the system's window
// colour.
std::optional<QColor> themeWindowColour()
{
    const std::optional<Color> colour = TovelThemeManager::windowNSColor();
    return colour ? std::optional<QColor>(colour->resolved()) : std::nullopt;
}

} // namespace

// The order matters: refresh() at the end uses the slots, the panels, the bridge and the focus
// escape without checking them, so all of them have to exist by then.
WorkingWindow::WorkingWindow(VaultStore &store, ContentViewFactory factory, QWidget *parent)
    : QWidget(parent), m_store(store), m_factory(std::move(factory)), m_sidebarAnimation(new QVariantAnimation(this))
{
    auto *root = stack(this);
    m_toolbar = new SurfaceSlot(this);
    root->addWidget(m_toolbar);

    m_split = new DividerSplitter(Qt::Horizontal, this);
    m_split->setHandleWidth(3);
    m_split->setChildrenCollapsible(true);
    root->addWidget(m_split, 1);

    auto *sidebarHost = new Backdrop(&ZanthTheme::windowBg);
    stack(sidebarHost)->addWidget(m_factory.sidebar(sidebarHost));
    // refresh() builds the key in the same way; the two must agree, or the first refresh would
    // hand the bridge a different vault than the one it was made for.
    const QString vaultKey = m_store.vault() ? m_store.vault()->rootUrl() : QStringLiteral("none");
    m_bridge = new SidebarSplitBridge(vaultKey, m_store.sidebarWidth(), SidebarSplitBridge::savingTo(m_store), sidebarHost);
    // The bridge is a child of the sidebar's host but in no layout, so at size zero it neither
    // shows nor takes room.
    m_bridge->setFixedSize(0, 0);
    m_sidebarColumn = splitColumn(sidebarHost, sidebarMin);
    // Open, the column can be dragged between 170 and 520; below that it can only collapse to 0,
    // which setCollapsible(0, true) allows.
    m_sidebarColumn->setMaximumWidth(sidebarMax);
    m_split->addWidget(m_sidebarColumn);
    m_split->addWidget(splitColumn(buildDetailColumn(), detailMin));
    // Collapsibility and stretch are set by index, so both columns must have been added before
    // these calls.
    m_split->setCollapsible(0, true);
    m_split->setCollapsible(1, false);
    // Extra width from a growing window goes to the detail column, and the sidebar keeps the width
    // the user gave it.
    m_split->setStretchFactor(0, 0);
    m_split->setStretchFactor(1, 1);
    // QSplitter emits this for a moved handle and not for setSizes(), so the steps of the sidebar
    // animation don't come back as if they were a drag.
    connect(m_split, &QSplitter::splitterMoved, this, &WorkingWindow::sidebarDividerMoved);
    connect(m_sidebarAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) { setSidebarSize(value.toInt()); });
    // Restores the minimum that refreshSidebar() lowers to 1 for the length of the animation.
    connect(m_sidebarAnimation, &QVariantAnimation::finished, this, [this] { m_sidebarColumn->setMinimumWidth(sidebarMin); });

    // Invisible helpers of the working window.
    m_chrome = new TovelWindowChrome(themeWindowColour(), this);
    // The chrome is the context of the connection, so the connection ends with it and the captured
    // pointer is not used after its destruction.
    connect(&ThemeLook::shared(), &ThemeLook::changed, m_chrome,
            [chrome = m_chrome] { chrome->update(themeWindowColour()); });
    m_closeInstaller = new CloseShortcutInstaller(m_store, this);
    QPointer<VaultStore> guarded(&m_store);
    // The leading :: is needed: inside the class, the accessor focusEscape() hides the free
    // function of the same name.
    m_focusEscape = ::focusEscape(this, m_store.isFocusing(), [guarded] {
        if (guarded)
            guarded->toggleFocus();
    });

    // The layers over the window come last, so that they lie on top.
    m_overlayLayer = m_factory.overlayLayer(this);
    m_undoLayer = m_factory.undoLayer(this);
    refresh();
}

// Sets the slots, the dividers and the two side frames as it goes, and returns a widget without a
// parent, which the constructor puts into the split.
QWidget *WorkingWindow::buildDetailColumn()
{
    auto *detail = new Backdrop(&ZanthTheme::windowBg);
    auto *column = stack(detail);
    m_top = new SurfaceSlot(detail);
    column->addWidget(m_top);

    auto *bodyRow = new QWidget(detail);
    auto *row = new QHBoxLayout(bodyRow);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The stretch gives spare height to the body row; the strip above it and the status bar below
    // keep their own heights.
    column->addWidget(bodyRow, 1);

    auto *paneArea = new QWidget(bodyRow);
    auto *panes = new QHBoxLayout(paneArea);
    panes->setContentsMargins(0, 0, 0, 0);
    panes->setSpacing(0);
    // The note panes take the width that the graph panel and the inspector leave.
    row->addWidget(paneArea, 1);

    auto *primaryPane = new PaneBox(TovelPane::primary, m_store, paneArea);
    m_primary = new SurfaceSlot(primaryPane);
    primaryPane->layout()->addWidget(m_primary);
    // Both panes have stretch 1, so they share the width when the second one is shown; hidden, it
    // leaves all of it to the first.
    panes->addWidget(primaryPane, 1);

    m_paneDivider = new DividerLine(Qt::Vertical, paneArea);
    panes->addWidget(m_paneDivider);
    m_secondPane = new PaneBox(TovelPane::secondary, m_store, paneArea);
    m_header = new SurfaceSlot(m_secondPane);
    m_headerDivider = new DividerLine(Qt::Horizontal, m_secondPane);
    m_second = new SurfaceSlot(m_secondPane);
    m_secondPane->layout()->addWidget(m_header);
    m_secondPane->layout()->addWidget(m_headerDivider);
    m_secondPane->layout()->addWidget(m_second);
    // The cast relies on PaneBox installing a QVBoxLayout, since QLayout itself has no stretch
    // factors. The stretch keeps the header at its own height above the note.
    static_cast<QVBoxLayout *>(m_secondPane->layout())->setStretchFactor(m_second, 1);
    panes->addWidget(m_secondPane, 1);

    // These widths are a starting point; refreshPanels() sets them again while a note is selected,
    // so a change in floating availability is followed there.
    const bool floating = floatingAvailable();
    m_graph = new SidePanelFrame(PaneChoice::graphPanelWidth(floating), bodyRow);
    m_inspector = new SidePanelFrame(PaneChoice::inspectorWidth(floating), bodyRow);
    row->addWidget(m_graph);
    row->addWidget(m_inspector);

    m_status = new SurfaceSlot(detail);
    column->addWidget(m_status);
    return detail;
}

// The second pane gets the focus only if the store names it, it holds a view and it is on screen;
// otherwise the primary pane does. isVisible() is also false while the window itself is hidden, so
// then the primary pane is chosen.
void WorkingWindow::focusPaneView()
{
    const bool second = m_store.focusedPane() == TovelPane::secondary && m_second->view() && m_secondPane->isVisible();
    (second ? m_second : m_primary)->focusView();
}

bool WorkingWindow::reduceMotion() const
{
    return SystemSettings::shared().reduceMotion();
}

// Repeating this without a change in the store leaves the views in place: the slots compare their
// keys, and refreshSidebar() returns when the state is already applied.
void WorkingWindow::refresh()
{
    m_focusEscape->setActive(m_store.isFocusing());
    const QString vaultKey = m_store.vault() ? m_store.vault()->rootUrl() : QStringLiteral("none");
    m_bridge->update(vaultKey, m_store.sidebarWidth(), SidebarSplitBridge::savingTo(m_store));
    refreshChrome();
    refreshPanes();
    refreshPanels();
    refreshSidebar();
}

void WorkingWindow::refreshChrome()
{
    const bool focusing = m_store.isFocusing();
    if (focusing) {
        m_toolbar->clear();
        m_status->clear();
        // One slot serves both strips. The different keys make it drop the tab strip for the focus
        // row on entering focus mode, and the other way round on leaving.
        m_top->show(QStringLiteral("focusChromeRow"), m_factory.focusChromeRow);
    } else {
        m_toolbar->show(QStringLiteral("toolbar"), m_factory.toolbar);
        m_status->show(QStringLiteral("statusBar"), m_factory.statusBar);
        m_top->show(QStringLiteral("tabStrip"), m_factory.tabStrip);
    }
}

// The key is the kind, a line break, then the identity: "editor" and "n1" for note n1 in an
// editor. Any change to either part makes the slot build a new view. `shownIdentity` is the slot's
// present key and matters only for the size limit.
QString WorkingWindow::surfaceKey(const TovelNote &note, const QString &identity, const QString &shownIdentity) const
{
    // A note that can't be read shows why, whatever the mode; read again later, it gets its view.
    if (note.unreadableReason)
        return QStringLiteral("unreadable\n") + identity;
    // The editor mode is part of the choice, so switching modes changes the key and thereby
    // replaces the view.
    const PaneChoice::Surface surface = PaneChoice::surface(note, m_store.editorMode());
    const QString opened = QString::fromLatin1(surfaceKindName(surface)) + QLatin1Char('\n') + identity;
    // The size limit is for opening a note: an editor already showing it keeps it when typing or a
    // paste takes it past, or the keys typed after would reach no editor.
    const bool alreadyEditing = surface == PaneChoice::Surface::editor && shownIdentity == opened;
    if (PaneChoice::sizePastOpenedLimit(note) && !alreadyEditing)
        return QStringLiteral("tooLarge\n") + identity;
    return opened;
}

// Runs from SurfaceSlot::show() when the key has changed. Its branches must follow those of
// surfaceKey() in the same order, or a slot would hold a view that doesn't match its key.
QWidget *WorkingWindow::makeSurface(const TovelNote &note, const QString &identity, QWidget *parent) const
{
    if (note.unreadableReason) {
        // No editor: it would show an empty note, and the first keystroke would write that over
        // the file.
        auto *backdrop = new Backdrop(&ZanthTheme::canvasBg, parent);
        stack(backdrop)->addWidget(new EmptyStateView(QStringLiteral("exclamationmark.triangle"),
                                                      QStringLiteral("Couldn't read ") + note.title(),
                                                      *note.unreadableReason, backdrop));
        return backdrop;
    }
    const PaneChoice::Surface surface = PaneChoice::surface(note, m_store.editorMode());
    // The size message stands in for the two text surfaces; a canvas or a document preview goes to
    // its own maker whatever the size.
    const bool textSurface = surface == PaneChoice::Surface::editor || surface == PaneChoice::Surface::reading;
    if (const std::optional<qsizetype> size = PaneChoice::sizePastOpenedLimit(note); size && textSurface) {
        auto *backdrop = new Backdrop(&ZanthTheme::canvasBg, parent);
        // The default locale groups the digits of both numbers in the message.
        const QLocale locale;
        stack(backdrop)->addWidget(new EmptyStateView(
            QStringLiteral("exclamationmark.triangle"), note.title() + QStringLiteral(" is too large to open here"),
            QStringLiteral("It holds ") + locale.toString(*size) + QStringLiteral(" characters; Tovel opens notes of up to ")
                + locale.toString(PaneChoice::openedNoteCharacterLimit)
                + QStringLiteral(". The file is left as it is: open it in another editor, or split it into smaller notes."),
            backdrop));
        return backdrop;
    }
    // The last two members start empty: reading fills in copySource, and the editor fills in
    // draft.
    NoteSurfaceRequest request{note, identity, std::nullopt, {}};
    switch (surface) {
    case PaneChoice::Surface::canvas:
        return m_factory.canvas(request, parent);
    case PaneChoice::Surface::documentPreview:
        return m_factory.documentPreview(request, parent);
    case PaneChoice::Surface::reading: {
        // The callback can run long after this call, so it holds the store weakly and a copy of
        // the note to fall back on.
        QPointer<VaultStore> guarded(&m_store);
        request.copySource = [guarded, note] {
            // The Markdown as the store has it now; the note as it was given when the store no longer has it.
            if (guarded) {
                const auto found = guarded->notesByID().constFind(note.id());
                if (found != guarded->notesByID().cend())
                    return found->body;
            }
            return note.body;
        };
        return m_factory.reading(request, parent);
    }
    case PaneChoice::Surface::editor:
        // Only the editor's request carries the store's live draft, looked up at the moment the
        // editor is made.
        request.draft = m_store.liveDraft(note.id());
        return m_factory.editor(request, parent);
    }
    // Reached only for a value outside the enum; SurfaceSlot::show() accepts a null view.
    return nullptr;
}

// Must run before show(). Say the slot holds an editor for id a, and the store now maps a to b,
// the id of `note`. The key the note would have under a equals the slot's key, so the slot is
// renamed from a to b; show() then finds the key for b already there and keeps the view. If any
// condition fails, the slot keeps its old key and show() replaces the view.
void WorkingWindow::followMovedNote(SurfaceSlot &slot, QString &shownId, const TovelNote &note, bool split)
{
    // The editor follows its note by itself; kept, it keeps the typing, the caret and the undo
    // history, which a new editor would start without.
    const auto identity = [split](const QString &id) { return split ? PaneChoice::splitIdentity(id) : id; };
    // The slot's own key is passed as the shown one, so an editor whose text has grown past the
    // size limit still matches and is kept.
    if (!shownId.isEmpty() && shownId != note.id() && m_store.currentNoteId(shownId) == note.id()
        && PaneChoice::surface(note, m_store.editorMode()) == PaneChoice::Surface::editor
        && slot.identity() == surfaceKey(note, identity(shownId), slot.identity()))
        slot.rename(slot.identity().section(QLatin1Char('\n'), 0, 0) + QLatin1Char('\n') + identity(note.id()));
    // Recorded whether or not the slot was renamed, so the next refresh compares against this
    // note.
    shownId = note.id();
}

// Exploring wins over a selected note, and without either the empty state shows. The second pane
// is decided separately afterwards.
void WorkingWindow::refreshPanes()
{
    const std::optional<TovelNote> selected = m_store.selectedNote();
    if (m_store.isExploring()) {
        // Forgetting the id keeps a note selected later from being compared with the one shown
        // before exploring.
        m_primaryNoteId.clear();
        m_primary->show(QStringLiteral("explore"), m_factory.explore);
    } else if (selected) {
        followMovedNote(*m_primary, m_primaryNoteId, *selected, false);
        // The slot's key is read after followMovedNote(), which may just have changed it.
        m_primary->show(surfaceKey(*selected, selected->id(), m_primary->identity()),
                        [this, note = *selected](QWidget *parent) { return makeSurface(note, note.id(), parent); });
    } else {
        m_primaryNoteId.clear();
        m_primary->show(QStringLiteral("empty"), [](QWidget *parent) -> QWidget * {
            auto *backdrop = new Backdrop(&ZanthTheme::canvasBg, parent);
            stack(backdrop)->addWidget(new EmptyStateView(
                QStringLiteral("note.text"), QStringLiteral("All quiet"),
                QStringLiteral("Every good vault started as one empty folder and one nagging thought. Pick a note, or press Ctrl+O."),
                backdrop));
            return backdrop;
        });
    }

    // The second pane needs both the split flag and a note that secondPaneNote() finds; without
    // either it is emptied and hidden.
    const std::optional<TovelNote> second = m_store.isSplit() ? PaneChoice::secondPaneNote(m_store.splitNoteID(), m_store.openTabs(),
                                                                                          m_store.selectedNoteID(), m_store.notesByID())
                                                              : std::nullopt;
    if (!second) {
        m_secondNoteId.clear();
        m_header->clear();
        m_second->clear();
        m_paneDivider->hide();
        m_secondPane->hide();
        return;
    }
    followMovedNote(*m_second, m_secondNoteId, *second, true);
    // followMovedNote() with `split` true applies the same mapping; if the two differed, a renamed
    // note would lose its editor in this pane.
    const QString identity = PaneChoice::splitIdentity(second->id());
    m_second->show(surfaceKey(*second, identity, m_second->identity()), [this, note = *second, identity](QWidget *parent) { return makeSurface(note, identity, parent); });
    if (m_store.isFocusing()) {
        m_header->clear();
    } else {
        const ContentViewFactory::NoteView &header = m_factory.splitPaneHeader;
        m_header->show(second->id(), [header, note = *second](QWidget *parent) { return header(note, parent); });
    }
    // Asks for the view rather than for visibility, so the line also goes when the header's maker
    // returns null.
    m_headerDivider->setVisible(m_header->view() != nullptr);
    // Has to be read before show(). isHidden() reports the pane's own state and ignores whether
    // the window is on screen, so a refresh of an already open split starts no fade.
    const bool appearing = m_secondPane->isHidden();
    m_paneDivider->show();
    m_secondPane->show();
    if (appearing)
        fadeInSecondPane();
}

void WorkingWindow::fadeInSecondPane()
{
    const Animation motion = ZanthTheme::panelMotion(reduceMotion());
    if (motion.isNone() || !isVisible())
        return;
    // The effect draws the pane through a buffer, so it is there only while the pane fades in.
    auto *effect = new QGraphicsOpacityEffect(m_secondPane);
    // Set before the animation starts, so the pane doesn't flash at full opacity first.
    effect->setOpacity(0);
    m_secondPane->setGraphicsEffect(effect);
    auto *fade = new QVariantAnimation(m_secondPane);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    motion.applyTo(*fade);
    // The effect is the context of both connections. A second fade replaces the effect, which
    // destroys the old one, so the older animation can no longer change the opacity or remove the
    // newer effect.
    connect(fade, &QVariantAnimation::valueChanged, effect, [effect](const QVariant &value) { effect->setOpacity(value.toReal()); });
    connect(fade, &QVariantAnimation::finished, effect, [pane = m_secondPane] { pane->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void WorkingWindow::refreshPanels()
{
    const std::optional<TovelNote> selected = m_store.selectedNote();
    const bool reduce = reduceMotion();
    const bool floating = floatingAvailable();
    const auto place = [&](SidePanelFrame *frame, const ContentViewFactory::NoteView &make, int width, bool shown) {
        if (!selected) {
            // Without a note the frame closes at once, with no motion, and is hidden as well, so
            // it leaves no gap in the body row.
            frame->slot()->clear();
            frame->setShown(false, true);
            frame->hide();
            return;
        }
        frame->setFullWidth(width);
        // The view is made even when the panel is closed, since only setShown() depends on the
        // store's flag. The key is the note's id, so selecting another note makes a new view.
        frame->slot()->show(selected->id(), [make, note = *selected](QWidget *parent) { return make(note, parent); });
        frame->show();
        frame->setShown(shown, reduce);
    };
    place(m_graph, m_factory.graphPanel, PaneChoice::graphPanelWidth(floating), m_store.isGraphShown());
    place(m_inspector, m_factory.inspector, PaneChoice::inspectorWidth(floating), m_store.isInspectorShown());
}

void WorkingWindow::refreshSidebar()
{
    const bool shown = m_store.isSidebarShown();
    // On the first call m_sidebarApplied is empty, which equals neither true nor false, so the
    // first state is always applied.
    if (m_sidebarApplied == shown)
        return;
    const bool first = !m_sidebarApplied.has_value();
    m_sidebarApplied = shown;
    const int target = shown ? int(std::lround(m_store.sidebarWidth())) : 0;
    // Stopping midway doesn't emit finished, so the minimum width may still be 1 here; both paths
    // below set it again.
    m_sidebarAnimation->stop();
    const Animation motion = ZanthTheme::panelMotion(reduceMotion());
    if (first || motion.isNone() || !isVisible()) {
        setSidebarSize(target);
        m_sidebarColumn->setMinimumWidth(sidebarMin);
        return;
    }
    // On its way the column passes widths below its minimum, where the split view would snap it shut.
    m_sidebarColumn->setMinimumWidth(1);
    // Starts from the present width, so a toggle during the motion turns round from where the
    // column is.
    m_sidebarAnimation->setStartValue(m_split->sizes().value(0));
    m_sidebarAnimation->setEndValue(target);
    motion.applyTo(*m_sidebarAnimation);
    m_sidebarAnimation->start();
}

// Keeps the sum of both columns: from 240 and 760, a width of 100 gives 100 and 900. If the width
// exceeds the sum, the second size stops at 0 instead of going negative.
void WorkingWindow::setSidebarSize(int width)
{
    QList<int> sizes = m_split->sizes();
    if (sizes.size() < 2)
        return;
    const int total = sizes.at(0) + sizes.at(1);
    sizes[0] = width;
    sizes[1] = std::max(0, total - width);
    m_split->setSizes(sizes);
}

void WorkingWindow::setSidebarVisibility(bool sidebarShown)
{
    if (sidebarShown == m_store.isSidebarShown())
        return;
    // Set before the store is written, so a refresh caused by that write finds the state applied
    // and doesn't animate against the user's drag.
    m_sidebarApplied = sidebarShown;
    m_store.setIsSidebarShown(sidebarShown);
}

// Runs for each step of a drag. Going from 200 to 180 is still shown and writes nothing; reaching
// 0 writes false once.
void WorkingWindow::sidebarDividerMoved()
{
    // Only the user's drag lands here: collapsing the column hides the sidebar, opening it shows it.
    setSidebarVisibility(m_split->sizes().value(0) > 0);
}

void WorkingWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeLayers();
}

// The layers are in no layout, so each resize gives them the whole window. Raising them in this
// order leaves the undo layer on top of the overlay layer.
void WorkingWindow::placeLayers()
{
    for (QWidget *layer : {m_overlayLayer.data(), m_undoLayer.data()}) {
        // A layer is null if the factory gave none or if it has been destroyed since.
        if (!layer)
            continue;
        layer->setGeometry(rect());
        layer->raise();
    }
}
