/*
 * Checks how the main window's content follows the store: which surface each pane shows, when
 * surfaces are rebuilt or destroyed, and how side panels, sidebar and focus mode behave. A test
 * changes the store through the fixture, calls flush so that pending work is done, and then looks
 * at the working window's slots. The fixture's views are recorded in `made` and `destroyed`, so a
 * rebuild can be told from a surface that was kept. A slot's identity is what decides between the
 * two. Tests that need final sizes at once turn motion off first; the others wait for a slide to
 * end.
 */
#include "MainWindowTestSupport.h"
#include "TovelTestSupport.h"

#include "Shared/Themes/FloatingAvailability.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Shared/UIComponents/EmptyStateView.h"
#include "Shared/UIComponents/SymbolView.h"
#include "Tovel/Sidebar/SidebarView.h"
#include "Tovel/SidebarSplitBridge.h"
#include "Tovel/ThemedRoot.h"
#include "Tovel/TabStrip/TabStripView.h"
#include "Tovel/Toolbar/TovelToolbar.h"
#include "Tovel/StatusBar/StatusBarView.h"
#include "Tovel/Window/PaneChoice.h"
#include "Tovel/Window/SidePanelFrame.h"
#include "Tovel/Window/SlotStandIn.h"
#include "Tovel/Window/SplitPaneHeaderView.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QStringList standInNames(const QWidget *root)
{
    QStringList names;
    for (const SlotStandIn *standIn : root->findChildren<SlotStandIn *>()) {
        // isVisibleTo asks whether the widget would show if its window did, so the result does not
        // depend on the window being on screen.
        if (standIn->isVisibleTo(root->window()))
            names.append(standIn->name());
    }
    // Sorted so that a comparison does not depend on the order of the widget tree.
    names.sort();
    return names;
}

// The user dragging the split view's divider by `dx`.
void dragDivider(QSplitter *split, int dx)
{
    // handle(1) lies between the first and second widgets; a splitter's handle 0 is never shown.
    QWidget *handle = split->handle(1);
    const QPoint start(handle->width() / 2, handle->height() / 2);
    // Events are sent straight to the handle in its own coordinates. The move carries no button of
    // its own but has the left one held, which is how a real drag arrives.
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, at, handle->mapToGlobal(at), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(dx, 0), Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, start + QPoint(dx, 0), Qt::LeftButton, Qt::NoButton);
    flush();
}

// Lets running animations finish (a panel slides for a fifth of a second).
bool settlesWithin(const std::function<bool()> &done, int ms = 2000)
{
    QElapsedTimer timer;
    timer.start();
    // Returns as soon as the condition holds, so a slow machine costs time but does not break the
    // test. The condition is asked once more at the end, so the result is its latest state.
    while (!done() && timer.elapsed() < ms)
        QTest::qWait(10);
    return done();
}

int countOf(const QSignalSpy &spy, VaultStore::Prop prop)
{
    // The first argument of the changed signal says which property changed; other changes in the
    // same spy are skipped.
    return int(std::count_if(spy.begin(), spy.end(), [prop](const QList<QVariant> &call) { return call.at(0).value<VaultStore::Prop>() == prop; }));
}

} // namespace

TEST(MainWindowLayout, PageColourAloneWithoutAVaultAndTheWorkingLayoutWithOne)
{
    MainWindowFixture f(MainWindowFixture::standardFiles(), false);
    EXPECT_EQ(f.working(), nullptr);
    // Renders the widget to an image, so the test sees the colour as painted and not just as set.
    const QImage page = f.content->grab().toImage();
    const QColor canvas = ZanthTheme::canvasBg().resolved();
    EXPECT_TRUE(near(page.pixelColor(5, 5), canvas)) << rgba(page.pixelColor(5, 5)).toStdString();
    EXPECT_TRUE(near(page.pixelColor(page.width() / 2, page.height() / 2), canvas));

    // With a vault and no selection: sidebar, toolbar, tab strip, the status bar and the empty
    // state; neither graph panel nor inspector, whatever their flags.
    f.store().setIsGraphShown(true);
    // Both flags are set before there is a vault, so the working window is built with them already
    // on and must still keep the two panels shut.
    f.store().setIsInspectorShown(true);
    f.store().setVault(std::make_shared<Vault>(f.vault.root));
    f.vault.load();
    flush();
    ASSERT_NE(f.working(), nullptr);
    EXPECT_EQ(standInNames(f.working()), QStringList());
    EXPECT_NE(f.working()->findChild<SidebarView *>(), nullptr);
    EXPECT_NE(f.working()->findChild<StatusBarView *>(), nullptr);
    EXPECT_NE(f.working()->findChild<TovelToolbar *>(), nullptr);
    EXPECT_NE(f.working()->findChild<TabStripView *>(), nullptr);
    const auto *empty = f.working()->primarySlot()->findChild<EmptyStateView *>();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->titleLabel()->text(), QStringLiteral("All quiet"));
    EXPECT_EQ(empty->subtitleLabel()->text(),
              QStringLiteral("Every good vault started as one empty folder and one nagging thought. Pick a note, or press Ctrl+O."));
    EXPECT_FALSE(empty->symbolView()->symbol().isNull());
    EXPECT_FALSE(f.working()->graphFrame()->isVisible());
    EXPECT_FALSE(f.working()->inspectorFrame()->isVisible());
    // Without a selected note not one of the recorded views is built, the hidden graph and
    // inspector included.
    EXPECT_TRUE(f.views.made.isEmpty());

    // A selected id the store no longer holds counts as none.
    f.select(QStringLiteral("Gone.md"));
    EXPECT_EQ(f.primaryIdentity(), QStringLiteral("empty"));

    // Closing the vault leaves the page colour again and tears the working window down.
    QPointer<WorkingWindow> working = f.working();
    f.store().setVault(nullptr);
    flush();
    // The pointer clears itself when the window is deleted, so this proves destruction and not
    // just hiding.
    EXPECT_TRUE(working.isNull());
}

TEST(MainWindowLayout, SurfaceFollowsTheLowerCasedExtensionAndTheEditorMode)
{
    struct Case {
        const char *id;
        EditorViewMode mode;
        const char *slot;
    };
    // Canvas and PDF notes appear in two modes each to show that the mode does not matter for
    // them. For Markdown, read gives the reading surface, while write and source both give the
    // editor. The upper case extension checks that case is ignored.
    const Case cases[] = {
        {"Board.CANVAS", EditorViewMode::write, "canvas"}, {"Board.CANVAS", EditorViewMode::read, "canvas"},
        {"Paper.pdf", EditorViewMode::read, "document"},   {"Paper.pdf", EditorViewMode::write, "document"},
        {"Alpha.md", EditorViewMode::read, "reading"},     {"Alpha.md", EditorViewMode::write, "editor"},
        {"Alpha.md", EditorViewMode::source, "editor"},
    };
    MainWindowFixture f;
    // The typed text differs from the saved one, so the checks below can tell them apart: the
    // editor must get "Alpha typed", while the reading surface copies the saved "Alpha body".
    f.store().registerLiveDraft(QStringLiteral("Alpha typed"), QStringLiteral("Alpha.md"));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.slot);
        f.store().setEditorMode(c.mode);
        f.select(QString::fromLatin1(c.id));
        const QList<MadeView> alive = f.views.alive(QString::fromLatin1(c.slot));
        ASSERT_EQ(alive.size(), 1);
        EXPECT_EQ(alive[0].noteID, QString::fromLatin1(c.id));
        // In the first pane the identity is the plain note id; the second pane puts "split-" in
        // front.
        EXPECT_EQ(alive[0].identity, QString::fromLatin1(c.id));
        EXPECT_EQ(alive[0].widget->parentWidget(), f.working()->primarySlot());
        if (QLatin1String(c.slot) == QLatin1String("editor")) {
            EXPECT_EQ(alive[0].draft, std::optional<QString>(QStringLiteral("Alpha typed")));
        }
        if (QLatin1String(c.slot) == QLatin1String("reading")) {
            EXPECT_EQ(alive[0].copySource(), QStringLiteral("Alpha body\n"));
        }
    }
    // One surface at a time: every earlier one is gone.
    int alive = 0;
    // `made` also keeps the entries of destroyed views, whose widget pointer has become null, so
    // the live ones have to be counted.
    for (const MadeView &view : f.views.made)
        alive += view.widget ? 1 : 0;
    EXPECT_EQ(alive, 1 + 2); // the editor, and the graph panel and inspector of the selection
}

TEST(MainWindowLayout, SecondPaneNoteFromTheSplitNoteOrTheTabAfterTheSelection)
{
    QHash<QString, TovelNote> notes;
    for (const char *id : {"A.md", "B.md", "C.md"})
        notes.insert(QString::fromLatin1(id), makeNote(QString::fromLatin1(id)));
    const QStringList three{"A.md", "B.md", "C.md"};
    struct Case {
        std::optional<QString> split;
        QStringList tabs;
        std::optional<QString> selected;
        std::optional<QString> expected;
    };
    // A split note that exists wins. Otherwise the tab after the selected one is taken, wrapping
    // at the end: with C selected, the third of three, the next is A. There is no second note when
    // the selection is not a tab, when the next tab is the selected one itself, or when the next
    // tab's note does not exist.
    const Case cases[] = {
        {QStringLiteral("B.md"), {}, std::nullopt, QStringLiteral("B.md")},
        {std::nullopt, three, QStringLiteral("C.md"), QStringLiteral("A.md")}, // wraps to the first tab
        {std::nullopt, three, QStringLiteral("A.md"), QStringLiteral("B.md")},
        {QStringLiteral("Gone.md"), three, QStringLiteral("B.md"), QStringLiteral("C.md")},
        {std::nullopt, three, QStringLiteral("Other.md"), std::nullopt},
        {std::nullopt, {"A.md"}, QStringLiteral("A.md"), std::nullopt},
        {std::nullopt, three, std::nullopt, std::nullopt},
        {std::nullopt, {"A.md", "Gone.md"}, QStringLiteral("A.md"), std::nullopt},
    };
    for (const Case &c : cases) {
        // A plain function of its arguments, so the table needs neither a window nor a store.
        const std::optional<TovelNote> note = PaneChoice::secondPaneNote(c.split, c.tabs, c.selected, notes);
        EXPECT_EQ(note ? std::optional<QString>(note->id()) : std::nullopt, c.expected) << c.tabs.join(',').toStdString();
    }
}

TEST(MainWindowLayout, SplitShowsTheSecondPaneOnlyWhenItFindsANote)
{
    MainWindowFixture f;
    // Gamma is the last tab, so the second pane has to wrap round to Alpha.
    f.tabs({"Alpha.md", "Beta.md", "Gamma.md"}, QStringLiteral("Gamma.md"));
    f.split(true);
    EXPECT_TRUE(f.working()->secondPane()->isVisible());
    EXPECT_TRUE(f.working()->paneDivider()->isVisible());
    EXPECT_EQ(f.views.alive(QStringLiteral("editor")).size(), 2);
    // Relies on the views being listed in the order they were made, with the second pane's editor
    // made last.
    EXPECT_EQ(f.views.alive(QStringLiteral("editor")).last().identity, QStringLiteral("split-Alpha.md"));
    auto *header = qobject_cast<SplitPaneHeaderView *>(f.working()->headerSlot()->view());
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->note().id(), QStringLiteral("Alpha.md"));

    // Selection outside the tabs: one pane, no divider, and the split flag untouched.
    f.select(QStringLiteral("Paper.pdf"));
    // The user's wish to split is kept even though there is no note for the second pane now, so
    // the pane can come back with a later selection.
    EXPECT_TRUE(f.store().isSplit());
    EXPECT_FALSE(f.working()->secondPane()->isVisible());
    EXPECT_FALSE(f.working()->paneDivider()->isVisible());
    // Both are gone: the first pane now holds a PDF, which is not shown in an editor, and the
    // second pane is empty.
    EXPECT_EQ(f.views.alive(QStringLiteral("editor")).size(), 0);
    EXPECT_EQ(f.working()->headerSlot()->view(), nullptr);
}

TEST(MainWindowLayout, SurfacesAreRebuiltExactlyWhenTheirIdentityChanges)
{
    MainWindowFixture f;
    f.tabs({"Alpha.md", "Beta.md"}, QStringLiteral("Alpha.md"));
    f.split(true, QStringLiteral("Alpha.md"));
    // The same note in both panes: two independent surfaces.
    QList<MadeView> editors = f.views.alive(QStringLiteral("editor"));
    ASSERT_EQ(editors.size(), 2);
    EXPECT_EQ(editors[0].identity, QStringLiteral("Alpha.md"));
    EXPECT_EQ(editors[1].identity, QStringLiteral("split-Alpha.md"));
    EXPECT_NE(editors[0].widget, editors[1].widget);
    // Watched through the next change, to prove that this very widget survives and is not swapped
    // for an equal one.
    QPointer<QWidget> secondSurface = editors[1].widget;

    // Another selection rebuilds the first pane, the graph panel and the inspector, not the second pane.
    f.views.destroyed.clear();
    f.select(QStringLiteral("Beta.md"));
    // The order in which the views are torn down is not part of what is promised, so the list is
    // sorted before comparing.
    f.views.destroyed.sort();
    EXPECT_EQ(f.views.destroyed, (QStringList{"editor Alpha.md", "graph Alpha.md", "inspector Alpha.md"}));
    EXPECT_FALSE(secondSurface.isNull());
    // value(0) gives an empty entry when nothing is alive, so a lost view fails the comparison
    // without reading past the list.
    EXPECT_EQ(f.views.alive(QStringLiteral("graph")).value(0).noteID, QStringLiteral("Beta.md"));
    EXPECT_EQ(f.views.alive(QStringLiteral("inspector")).value(0).noteID, QStringLiteral("Beta.md"));

    // A change that keeps every identity rebuilds nothing.
    f.views.destroyed.clear();
    // Kept because a needless view could be built without an old one being destroyed; the two
    // checks together rule out both.
    const int made = int(f.views.made.size());
    f.store().setIsGraphShown(true);
    // A third tab would change the second pane if it followed the tabs, but its note was set to
    // Alpha explicitly above.
    f.store().setOpenTabs({"Alpha.md", "Beta.md", "Gamma.md"});
    flush();
    EXPECT_TRUE(f.views.destroyed.isEmpty());
    EXPECT_EQ(f.views.made.size(), made);

    // The second pane's own note changing rebuilds only the second pane.
    f.split(true, QStringLiteral("Gamma.md"));
    // `destroyed` was last cleared before the unchanged step, so this one entry is all that has
    // gone since then.
    EXPECT_EQ(f.views.destroyed, QStringList{"editor split-Alpha.md"});
    // The identity joins the kind of surface and the note with a line break, so the same note in
    // another kind of surface counts as a different identity.
    EXPECT_EQ(f.secondIdentity(), QStringLiteral("editor\nsplit-Gamma.md"));
}

TEST(MainWindowLayout, ASurfaceThatGoesAwayIsDestroyed)
{
    MainWindowFixture f;
    f.tabs({"Alpha.md", "Beta.md"}, QStringLiteral("Alpha.md"));
    f.split(true, QStringLiteral("Beta.md"));

    // The mode switched to read replaces both Markdown surfaces; back to write replaces them again.
    f.views.destroyed.clear();
    f.store().setEditorMode(EditorViewMode::read);
    flush();
    // Alpha and Beta are both Markdown, so the mode reaches both panes. The graph and inspector do
    // not depend on it and are not in the list.
    f.views.destroyed.sort();
    EXPECT_EQ(f.views.destroyed, (QStringList{"editor Alpha.md", "editor split-Beta.md"}));
    f.views.destroyed.clear();
    f.store().setEditorMode(EditorViewMode::write);
    flush();
    // These two are the reading surfaces that had replaced the editors.
    EXPECT_EQ(f.views.destroyed.size(), 2);

    // The split ended.
    f.views.destroyed.clear();
    f.store().toggleSplit();
    flush();
    EXPECT_EQ(f.views.destroyed, QStringList{"editor split-Beta.md"});

    // Its tab closed: the selection moves on and the old surface goes.
    f.views.destroyed.clear();
    f.store().closeTab(QStringLiteral("Alpha.md"));
    flush();
    // Asks for this one entry and not the whole list, since a new selection rebuilds the graph and
    // inspector as well.
    EXPECT_TRUE(f.views.destroyed.contains(QStringLiteral("editor Alpha.md")));

    // The content rebuilt (a theme change): everything it hosted goes.
    f.views.destroyed.clear();
    delete f.content;
    flush();
    // After Alpha's tab was closed the selection had moved to Beta, so Beta's editor is the one
    // alive when the content goes. The loop below then covers all views the test ever made, not
    // just the last ones.
    EXPECT_TRUE(f.views.destroyed.contains(QStringLiteral("editor Beta.md")));
    for (const MadeView &view : f.views.made)
        EXPECT_TRUE(view.widget.isNull()) << view.slot.toStdString();
}

TEST(MainWindowLayout, ExploringWinsInTheFirstPaneOnly)
{
    MainWindowFixture f;
    f.tabs({"Alpha.md", "Beta.md"}, QStringLiteral("Alpha.md"));
    // No split note is named, so the second pane takes Beta, the tab after Alpha.
    f.split(true);
    f.store().setIsExploring(true);
    flush();
    // Exploring replaces the surface of the selected note without changing the selection, which is
    // why Alpha's editor is back once it ends.
    EXPECT_EQ(f.primaryIdentity(), QStringLiteral("explore"));
    EXPECT_EQ(f.views.alive(QStringLiteral("explore")).size(), 1);
    EXPECT_EQ(f.secondIdentity(), QStringLiteral("editor\nsplit-Beta.md"));
    // The one editor left is the second pane's; the first pane's was destroyed, not covered.
    EXPECT_EQ(f.views.alive(QStringLiteral("editor")).size(), 1);
    f.store().setIsExploring(false);
    flush();
    EXPECT_EQ(f.views.alive(QStringLiteral("explore")).size(), 0);
    EXPECT_EQ(f.primaryIdentity(), QStringLiteral("editor\nAlpha.md"));
}

TEST(MainWindowLayout, HiddenPanelsStayAliveAtWidthZero)
{
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce ? "reduce motion" : "motion");
        // Declared before the fixture, so the window is built under this setting and is gone
        // before the setting ends.
        ScopedReduceMotion motion(reduce);
        MainWindowFixture f;
        f.select(QStringLiteral("Alpha.md"));
        SidePanelFrame *graph = f.working()->graphFrame();
        // The panel is shut by its width and not by hiding it, so it still counts as visible.
        EXPECT_TRUE(graph->isVisible());
        EXPECT_EQ(graph->width(), 0);
        ASSERT_NE(graph->slot()->view(), nullptr); // alive while hidden
        // With motion the width alone hides the panel and it stays opaque. Under Reduce Motion the
        // opacity changes too, from 0 when shut to 1 when open.
        EXPECT_EQ(graph->panelOpacity(), reduce ? 0.0 : 1.0);

        f.store().setIsGraphShown(true);
        flush();
        if (!reduce) { // the panel slides open
            // flush does not wait for the slide, so the panel is still on its way here.
            EXPECT_LT(graph->width(), 400);
        }
        EXPECT_TRUE(settlesWithin([&] { return graph->width() == 400; }));
        EXPECT_EQ(graph->slot()->width(), 400);
        EXPECT_EQ(graph->panelOpacity(), 1.0);

        f.store().setIsGraphShown(false);
        flush();
        if (reduce) {
            // No motion: shut at once, and transparent.
            EXPECT_EQ(graph->width(), 0);
            EXPECT_EQ(graph->panelOpacity(), 0.0);
        }
        EXPECT_TRUE(settlesWithin([&] { return graph->width() == 0; }));
        EXPECT_NE(graph->slot()->view(), nullptr);
        // The view keeps its full 400 while the frame around it is 0 wide, so closing covers the
        // content and does not squeeze it.
        EXPECT_EQ(graph->slot()->view()->width(), 400);
    }
}

TEST(MainWindowLayout, PanelWidthsFollowTheFloatingPresentation)
{
    // Without motion the panels have their final width right after the selection, and no waiting
    // is needed.
    ScopedReduceMotion motion(true);
    // The floating presentation adds 8 to each panel: 400 becomes 408 and 288 becomes 296.
    for (const auto &[floating, graphWidth, inspectorWidth] : {std::tuple{false, 400, 288}, std::tuple{true, 408, 296}}) {
        // Set before the fixture is made, so its window is laid out for this presentation from the
        // start.
        setFloatingAvailable(floating);
        MainWindowFixture f;
        f.store().setIsGraphShown(true);
        f.store().setIsInspectorShown(true);
        f.select(QStringLiteral("Alpha.md"));
        EXPECT_EQ(f.working()->graphFrame()->width(), graphWidth);
        EXPECT_EQ(f.working()->inspectorFrame()->width(), inspectorWidth);
        // The inspector is the last column of the body row.
        EXPECT_GT(f.working()->inspectorFrame()->x(), f.working()->graphFrame()->x());
    }
    // The setting outlives the fixtures, so it is put back for the tests that run after this one.
    setFloatingAvailable(false);
}

TEST(MainWindowLayout, SidebarSplitKeepsTheStoresFlagAndWidth)
{
    ScopedReduceMotion motion(true);
    MainWindowFixture f;
    QSplitter *split = f.working()->split();
    EXPECT_EQ(split->sizes().value(0), 248);
    EXPECT_EQ(f.working()->sidebarColumn()->maximumWidth(), WorkingWindow::sidebarMax);

    // Widths reported past the limits are stored at the limits.
    QSignalSpy spy(f.vault.store.get(), &VaultStore::changed);
    dragDivider(split, 400);
    // From 248 a drag of 400 asks for 648, which is stored as 520.
    EXPECT_EQ(f.store().sidebarWidth(), 520);
    dragDivider(split, -400 + 5);
    // The drag back asks for less than 170 but not so little that the column collapses, so the
    // lower limit is stored and the sidebar stays open.
    EXPECT_EQ(f.store().sidebarWidth(), 170);
    // Moves that keep the sidebar open write no visibility.
    EXPECT_EQ(countOf(spy, VaultStore::Prop::isSidebarShown), 0);

    // Collapsing with the divider hides the sidebar in the store; dragging it open shows it.
    dragDivider(split, -160);
    // Dragging 160 further in from a stored width of 170 leaves too little for the column, and it
    // closes to 0.
    EXPECT_EQ(split->sizes().value(0), 0);
    EXPECT_FALSE(f.store().isSidebarShown());
    dragDivider(split, 250);
    EXPECT_GT(split->sizes().value(0), 0);
    EXPECT_TRUE(f.store().isSidebarShown());
    // One change for closing and one for opening; the moves in between report nothing more.
    EXPECT_EQ(countOf(spy, VaultStore::Prop::isSidebarShown), 2);

    // The store's flag drives the column, at once under Reduce Motion.
    f.store().setIsSidebarShown(false);
    flush();
    EXPECT_EQ(split->sizes().value(0), 0);
    f.store().setIsSidebarShown(true);
    flush();
    // Closing does not lose the width: the column comes back as wide as the store remembers it.
    EXPECT_EQ(split->sizes().value(0), int(f.store().sidebarWidth()));

    // A visibility equal to the flag writes nothing.
    spy.clear();
    // This is the path by which the splitter reports to the store. Writing an equal value back
    // would send a change for nothing.
    f.working()->setSidebarVisibility(true);
    EXPECT_EQ(countOf(spy, VaultStore::Prop::isSidebarShown), 0);
}

TEST(MainWindowLayout, FocusModeSwapsTheChromeAndItsKeysAndPointerReachTheStore)
{
    ScopedReduceMotion motion(true);
    MainWindowFixture f;
    f.tabs({"Alpha.md", "Beta.md"}, QStringLiteral("Alpha.md"));
    f.split(true);
    // Makes sure that there is a header to lose, otherwise the null check in focus mode would
    // prove nothing.
    ASSERT_NE(f.working()->headerSlot()->view(), nullptr);
    f.store().toggleFocus();
    flush();
    ASSERT_TRUE(f.store().isFocusing());
    // The same slot holds the tab strip in normal use and the chrome row in focus mode; its
    // identity tells which.
    EXPECT_EQ(f.working()->topSlot()->identity(), QStringLiteral("focusChromeRow"));
    EXPECT_EQ(f.working()->topSlot()->y(), 0);
    // The views are removed from their slots, not just hidden, so view() gives null for all three.
    EXPECT_EQ(f.working()->statusSlot()->view(), nullptr);
    EXPECT_EQ(f.working()->headerSlot()->view(), nullptr);
    EXPECT_EQ(f.working()->toolbarSlot()->view(), nullptr);

    // The pointer reaching the chrome row brings the faded chrome back.
    f.store().setIsFocusChromeFaded(true);
    // The three points are the local, window and global positions. Sending the event directly runs
    // the handler before the next line, so no flush is needed to see the store change.
    QEnterEvent entering(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(f.working()->topSlot()->view(), &entering);
    EXPECT_FALSE(f.store().isFocusChromeFaded());

    // Escape leaves focus mode from the editor, but a text field being edited keeps it.
    QWidget *editor = f.views.alive(QStringLiteral("editor")).value(0).widget;
    // A child of the editor, so both Escape presses come from the same surface and differ just in
    // whether a text field has the focus.
    auto *field = new QLineEdit(editor);
    field->show();
    field->setFocus();
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_TRUE(f.store().isFocusing());
    // With the focus gone no field is being edited, and the next Escape ends focus mode.
    field->clearFocus();
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(f.store().isFocusing());
    // The store changes at once, but the slots are filled again when pending work runs.
    flush();
    EXPECT_EQ(f.working()->topSlot()->identity(), QStringLiteral("tabStrip"));
    EXPECT_NE(f.working()->toolbarSlot()->view(), nullptr);
    EXPECT_NE(f.working()->statusSlot()->view(), nullptr);
    EXPECT_NE(f.working()->headerSlot()->view(), nullptr);
    // Out of focus mode Escape is left to the views.
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(f.store().isFocusing());
}

TEST(MainWindowLayout, KeyboardFocusReportsThePaneOnce)
{
    MainWindowFixture f;
    f.window.activateWindow();
    // Widgets get keyboard focus for real just in an active window, so the test stops here if the
    // window does not become one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    f.tabs({"Alpha.md", "Beta.md"}, QStringLiteral("Alpha.md"));
    f.split(true);
    QList<MadeView> editors = f.views.alive(QStringLiteral("editor"));
    ASSERT_EQ(editors.size(), 2);
    const auto fieldIn = [](QWidget *surface) {
        auto *field = new QLineEdit(surface);
        field->setGeometry(10, 10, 120, 24);
        field->show();
        return field;
    };
    QLineEdit *first = fieldIn(editors[0].widget);
    QLineEdit *second = fieldIn(editors[1].widget);
    flush();
    // Attached after the split is set up, so the counts below hold just what the focus moves
    // cause.
    QSignalSpy spy(f.vault.store.get(), &VaultStore::changed);
    second->setFocus();
    flush();
    EXPECT_EQ(f.store().focusedPane(), TovelPane::secondary);
    // Exactly one, so a single focus move does not write the pane twice.
    EXPECT_EQ(countOf(spy, VaultStore::Prop::focusedPane), 1);
    first->setFocus();
    flush();
    EXPECT_EQ(f.store().focusedPane(), TovelPane::primary);
    // Focus moving within the same pane writes nothing.
    auto *another = fieldIn(editors[0].widget);
    another->move(10, 50);
    another->setFocus();
    flush();
    // Still 2, one for going to the second pane and one for coming back. The move to another field
    // in the first pane added none.
    EXPECT_EQ(countOf(spy, VaultStore::Prop::focusedPane), 2);
}

TEST(MainWindowLayout, ThemeChangeMakesTheContentAnew)
{
    MainWindowFixture f;
    f.select(QStringLiteral("Alpha.md"));
    StoreHarness &h = f.vault.harness;
    // Built from the fixture's own store, scheduler and windows, so a second content works on the
    // same store as the fixture's.
    ShellContext context{f.store(), h.scheduler, f.windows, f.welcome};
    RecordingViews &views = f.views;
    // ThemedRoot calls this whenever it needs new content. The context is copied into the lambda,
    // but `views` is a reference; it belongs to the fixture, which is declared first and so
    // outlives the root.
    ThemedRoot root(h.preferences, [context, &views](QWidget *parent) { return new ContentView(context, views.factory(), parent); });
    root.resize(1200, 700);
    root.show();
    flush();
    const QList<MadeView> before = views.alive(QStringLiteral("editor"));
    ASSERT_EQ(before.size(), 2); // the fixture's and the root's
    // Writing the preference is the whole trigger; the root notices the change by itself, and
    // flush lets the swap finish.
    h.preferences.setValue(QStringLiteral("TovelTheme"), QStringLiteral("paper"));
    flush();
    const QList<MadeView> after = views.alive(QStringLiteral("editor"));
    // Two again: the fixture's content is not inside this root and keeps its editor, while the
    // root's old editor has made way for a new one.
    ASSERT_EQ(after.size(), 2);
    EXPECT_TRUE(before[1].widget.isNull());
    EXPECT_FALSE(after[1].widget.isNull());
}
