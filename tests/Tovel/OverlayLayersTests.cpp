/*
 * Drives the undo banner and the overlay panels from outside, through the store, real clicks and a
 * clock moved by hand. The banner is first tested alone with counting callbacks, then inside a
 * main window, where a record set in the store makes the undo layer show it and its end clears the
 * record again. The panel tests open each overlay through the store and check its placement,
 * dimming, animation and closing. Store changes reach the layers only after flush(), so that call
 * must come between a change and any look at the views.
 */
#include "MainWindowTestSupport.h"
#include "TovelTestSupport.h"

#include "Tovel/Overlay/CommandPaletteView.h"
#include "Tovel/Overlay/MoveNoteOverlay.h"
#include "Tovel/Overlay/OverlayLayer.h"
#include "Tovel/Overlay/OverlayPanelSurface.h"
#include "Tovel/Overlay/OverlayTransition.h"
#include "Tovel/Overlay/UndoBannerView.h"
#include "Tovel/Overlay/UndoLayer.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVariantAnimation>
#include <gtest/gtest.h>

namespace {

// A banner on its own over the virtual clock, counting what its buttons and lifetime call.
struct Banner {
    // The order of the members matters: the scheduler is built on the clock, and the view,
    // declared last, is destroyed first, while the scheduler and counters it uses still exist.
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    int undone = 0;
    int dismissed = 0;
    std::unique_ptr<UndoBannerView> view;

    // The identity is passed apart from the title, so a test can change one and keep the other.
    // The callbacks capture this object, which therefore has to outlive the view and stay where it
    // is.
    UndoBannerView::Content content(const QString &identity, const QString &title = QStringLiteral("Deleted Alpha"),
                                    double lifetime = 12)
    {
        return {QStringLiteral("trash"), title, QStringLiteral("Moved to the Trash."), identity, QStringLiteral("Undo"),
                [this] { ++undone; }, [this] { ++dismissed; }, lifetime};
    }
    void show(UndoBannerView::Content c)
    {
        view = std::make_unique<UndoBannerView>(std::move(c), scheduler);
        view->show();
    }
    // Takes milliseconds, while a banner's lifetime is given in seconds: the default 12 runs out
    // after advance(12000).
    void advance(qint64 ms) { scheduler.advance(ms); }
};

OverlayLayer *overlayLayer(MainWindowFixture &f)
{
    return f.working()->findChild<OverlayLayer *>();
}

UndoLayer *undoLayer(MainWindowFixture &f)
{
    return f.working()->findChild<UndoLayer *>();
}

// A click delivered to the window at `pos` (working-window coordinates), found by whatever lies there.
void clickWindowAt(MainWindowFixture &f, const QPoint &pos)
{
    const QPoint inWindow = f.working()->mapTo(&f.window, pos);
    // Clicks the native window rather than a widget, so Qt's own hit testing picks the receiver. A
    // click sent straight to a widget would arrive even if something lay on top of it.
    QTest::mouseClick(f.window.windowHandle(), Qt::LeftButton, {}, inWindow);
    flush();
}

// Gives the panel as drawn, in the layer's coordinates. The surface widget itself is larger
// because of its shadow room, so its own geometry would not do. A panel must be open.
QRect surfaceRect(OverlayLayer *layer)
{
    auto *surface = layer->panel()->findChild<OverlayPanelSurface *>();
    return QRect(surface->mapTo(layer, surface->panelRect().topLeft()), surface->panelRect().size());
}

VaultStore::DeleteUndo deletion(const QString &id)
{
    VaultStore::DeleteUndo record;
    record.noteID = id;
    // Drops the folder and the last suffix, so "Alpha.md" becomes the title "Alpha".
    record.title = QFileInfo(id).completeBaseName();
    return record;
}

VaultStore::RenameUndo renaming(const QString &newTitle, int rewritten)
{
    VaultStore::RenameUndo record;
    record.oldTitle = QStringLiteral("Old");
    record.newTitle = newTitle;
    // Each pass adds a different path, so the number of entries equals the count asked for, and
    // that is the number the banner text reports.
    for (int i = 0; i < rewritten; ++i)
        record.previousContents.insert(QStringLiteral("/vault/n%1.md").arg(i), QStringLiteral("text"));
    return record;
}

} // namespace

TEST(UndoBannerView, ALifetimeOfZeroDismissesRightAfterShowing)
{
    Banner b;
    b.show(b.content(QStringLiteral("delete-a"), QStringLiteral("Deleted Alpha"), 0));
    // A lifetime of 0 still goes through the scheduler: nothing is dismissed during show(), but
    // the call is due without the clock moving at all.
    EXPECT_EQ(b.dismissed, 0);
    b.scheduler.runDue();
    EXPECT_EQ(b.dismissed, 1);
    EXPECT_EQ(b.undone, 0);
}

TEST(UndoBannerView, ANewIdentityRestartsTheLifetimeAndNewTextsDoNot)
{
    for (const bool newIdentity : {true, false}) {
        SCOPED_TRACE(newIdentity);
        Banner b;
        b.show(b.content(QStringLiteral("delete-a")));
        // One second before the first lifetime ends. With the old identity the banner goes at 12
        // s. With a new one it starts over at 11 s and goes at 23 s, so it must still be there
        // after 22.999 s.
        b.advance(11000);
        b.view->setContent(b.content(newIdentity ? QStringLiteral("delete-b") : QStringLiteral("delete-a"),
                                     QStringLiteral("Deleted Beta")));
        // The texts change in both cases; the identity decides just about the lifetime.
        EXPECT_EQ(b.view->titleLabel()->text(), QStringLiteral("Deleted Beta"));
        b.advance(1000);
        EXPECT_EQ(b.dismissed, newIdentity ? 0 : 1);
        b.advance(10999);
        EXPECT_EQ(b.dismissed, newIdentity ? 0 : 1);
        b.advance(1);
        // In the case with the old identity this also shows that the lifetime fires once and does
        // not repeat.
        EXPECT_EQ(b.dismissed, 1);
    }
}

TEST(UndoBannerView, CloseCallsDismissOnceAndTheLifetimeAgainOnlyForACardKeptOnScreen)
{
    for (const bool kept : {true, false}) {
        SCOPED_TRACE(kept);
        Banner b;
        b.show(b.content(QStringLiteral("delete-a")));
        EXPECT_EQ(b.view->closeButton()->toolTip(), QStringLiteral("Dismiss"));
        QTest::mouseClick(b.view->closeButton(), Qt::LeftButton);
        EXPECT_EQ(b.dismissed, 1);
        EXPECT_EQ(b.undone, 0);
        // Closing only makes the callback; removing the card is left to its owner. A card that is
        // kept has its lifetime still running and dismisses a second time, while a destroyed one
        // must take its pending call with it.
        if (!kept)
            b.view.reset();
        b.advance(12000);
        EXPECT_EQ(b.dismissed, kept ? 2 : 1);
    }
}

TEST(UndoBannerView, UndoCallsOnlyUndoAndTheCardStaysWithin420Points)
{
    Banner b;
    // 192 characters in all, far more than fit on one line of the card, so the width limit is
    // really put to use.
    const QString longTitle = QStringLiteral("Deleted ") + QString(QStringLiteral("A very long note title ")).repeated(8);
    b.show(b.content(QStringLiteral("delete-a"), longTitle));
    b.view->adjustSize();
    EXPECT_LE(b.view->width(), UndoBannerView::maximumWidth);
    QTest::mouseClick(b.view->actionButton(), Qt::LeftButton);
    EXPECT_EQ(b.undone, 1);
    // Undo does not dismiss as well, so an owner has to remove the card in response to the undo
    // itself.
    EXPECT_EQ(b.dismissed, 0);

    // A short card is narrower than the limit and keeps each text on one line.
    Banner small;
    UndoBannerView::Content c = small.content(QStringLiteral("delete-b"), QStringLiteral("Deleted B"));
    c.subtitle = QStringLiteral("Moved to the Trash. Undo puts it back.");
    small.show(c);
    small.view->adjustSize();
    // Applies the layout now, so that the subtitle has its final height before it is measured.
    small.view->layout()->activate();
    EXPECT_LT(small.view->width(), UndoBannerView::maximumWidth);
    QLabel *subtitle = small.view->subtitleLabel();
    // Less than two line heights means the text was not wrapped.
    EXPECT_LT(subtitle->height(), 2 * subtitle->fontMetrics().lineSpacing());
}

TEST(UndoLayer, TheFirstPendingRecordGivesTheBannerTexts)
{
    // Each case changes the store through its function and lists the texts the banner must then
    // show. Together they cover the singular and plural wordings and the order in which pending
    // records are chosen.
    struct Case {
        std::function<void(VaultStore &)> set;
        QString title;
        QString subtitle;
        QString action;
    };
    const QList<Case> cases{
        {[](VaultStore &s) { s.setExternalRename(VaultStore::ExternalRename{QStringLiteral("Old"), QStringLiteral("New"), {QStringLiteral("a.md"), QStringLiteral("b.md")}}); },
         QStringLiteral("Old was renamed to New"), QStringLiteral("2 notes link to the old name."), QStringLiteral("Update links")},
        {[](VaultStore &s) { s.setExternalRename(VaultStore::ExternalRename{QStringLiteral("Old"), QStringLiteral("New"), {QStringLiteral("a.md")}}); },
         QStringLiteral("Old was renamed to New"), QStringLiteral("One note links to the old name."), QStringLiteral("Update links")},
        {[](VaultStore &s) { s.setUndoableRename(renaming(QStringLiteral("Fresh"), 0)); },
         QStringLiteral("Renamed to Fresh"), QStringLiteral("No other notes linked to it."), QStringLiteral("Undo")},
        {[](VaultStore &s) { s.setUndoableRename(renaming(QStringLiteral("Fresh"), 1)); },
         QStringLiteral("Renamed to Fresh"), QStringLiteral("Links updated in 1 other note."), QStringLiteral("Undo")},
        {[](VaultStore &s) { s.setUndoableRename(renaming(QStringLiteral("Fresh"), 5)); },
         QStringLiteral("Renamed to Fresh"), QStringLiteral("Links updated in 5 other notes."), QStringLiteral("Undo")},
        {[](VaultStore &s) { s.setUndoableDelete(deletion(QStringLiteral("Alpha.md"))); },
         QStringLiteral("Deleted Alpha"), QStringLiteral("Moved to the Trash. Undo puts it back where it was."), QStringLiteral("Undo")},
        // A deletion waits behind a rename.
        {[](VaultStore &s) {
             // The deletion is set first and the rename still wins. The test with an outside
             // rename sets its deletion second, so there the waiting one is the newer.
             s.setUndoableDelete(deletion(QStringLiteral("Alpha.md")));
             s.setUndoableRename(renaming(QStringLiteral("Fresh"), 0));
         },
         QStringLiteral("Renamed to Fresh"), QStringLiteral("No other notes linked to it."), QStringLiteral("Undo")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.subtitle.toStdString());
        // A new window for each case, so no record from the one before can be pending.
        MainWindowFixture f;
        UndoLayer *layer = undoLayer(f);
        ASSERT_TRUE(layer);
        EXPECT_FALSE(layer->bannerView());
        // Without a banner the layer itself is hidden too, and so cannot cover the window.
        EXPECT_FALSE(layer->isVisible());
        c.set(f.store());
        flush();
        UndoBannerView *banner = layer->bannerView();
        ASSERT_TRUE(banner);
        EXPECT_TRUE(banner->isVisible());
        EXPECT_EQ(banner->titleLabel()->text(), c.title);
        EXPECT_EQ(banner->subtitleLabel()->text(), c.subtitle);
        EXPECT_EQ(banner->actionButton()->text(), c.action);
        // QRect::bottom() is the last row of the card, so the extra 1 gives the true gap below it.
        EXPECT_EQ(layer->height() - banner->geometry().bottom() - 1, UndoLayer::bottomInset);
        EXPECT_LE(banner->width(), UndoBannerView::maximumWidth);
    }
}

TEST(UndoLayer, ASecondDeletionReplacesTheBannerAndRestartsItsLifetime)
{
    MainWindowFixture f;
    ManualScheduler &clock = f.vault.harness.scheduler;
    f.store().setUndoableDelete(deletion(QStringLiteral("Alpha.md")));
    flush();
    // Short of the 12 second lifetime, so the first banner is still up when the second deletion
    // arrives.
    clock.advance(10000);
    f.store().setUndoableDelete(deletion(QStringLiteral("Beta.md")));
    flush();
    UndoBannerView *banner = undoLayer(f)->bannerView();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->titleLabel()->text(), QStringLiteral("Deleted Beta"));
    // Now 21.999 s after the first deletion, well past the 12 s at which its own lifetime would
    // have ended. The record still being there shows that the old timer no longer acts.
    clock.advance(11999);
    EXPECT_TRUE(f.store().undoableDelete().has_value());
    clock.advance(1);
    flush();
    // The end of the lifetime clears the record in the store, so the deletion can no longer be
    // undone from there, and the layer then drops its banner.
    EXPECT_FALSE(f.store().undoableDelete().has_value());
    EXPECT_FALSE(undoLayer(f)->bannerView());
}

TEST(UndoLayer, ADeletionBehindAnOutsideRenameShowsWithItsOwnLifetimeAfterward)
{
    // The three ways an outside rename can leave the screen: its action, its close button, or time
    // running out.
    enum class Leave { updateLinks, close, lifetime };
    for (const Leave leave : {Leave::updateLinks, Leave::close, Leave::lifetime}) {
        SCOPED_TRACE(int(leave));
        MainWindowFixture f;
        ManualScheduler &clock = f.vault.harness.scheduler;
        f.store().setExternalRename(VaultStore::ExternalRename{QStringLiteral("Old"), QStringLiteral("Gamma"), {QStringLiteral("Beta.md")}});
        flush();
        // Four seconds of the rename's lifetime pass here, so eight more end it in the last case:
        // 4 + 8 = 12.
        clock.advance(4000);
        f.store().setUndoableDelete(deletion(QStringLiteral("Alpha.md")));
        flush();
        UndoLayer *layer = undoLayer(f);
        // The deletion is newer but has to wait, and its arrival leaves the banner on screen
        // alone.
        EXPECT_EQ(layer->bannerView()->titleLabel()->text(), QStringLiteral("Old was renamed to Gamma"));
        switch (leave) {
        case Leave::updateLinks: QTest::mouseClick(layer->bannerView()->actionButton(), Qt::LeftButton); break;
        case Leave::close: QTest::mouseClick(layer->bannerView()->closeButton(), Qt::LeftButton); break;
        case Leave::lifetime: clock.advance(8000); break;
        }
        flush();
        EXPECT_FALSE(f.store().externalRename().has_value());
        ASSERT_TRUE(layer->bannerView());
        EXPECT_EQ(layer->bannerView()->titleLabel()->text(), QStringLiteral("Deleted Alpha"));
        // The deletion gets its full 12 seconds from the moment its banner appears, not from when
        // it was recorded. In the lifetime case it had already waited 8 seconds, and counting
        // those would end it after 4.
        clock.advance(11999);
        EXPECT_TRUE(f.store().undoableDelete().has_value());
        clock.advance(1);
        EXPECT_FALSE(f.store().undoableDelete().has_value());
    }
}

TEST(UndoLayer, UndoPutsADeletedNoteBackAndClicksAroundTheCardReachTheWindow)
{
    MainWindowFixture f;
    // Goes through the real deletion, so the file leaves the vault and undo has something to
    // restore; the tests above just set a record.
    f.store().deleteNote(f.vault.note(QStringLiteral("Alpha.md")));
    flush();
    EXPECT_FALSE(QFile::exists(f.vault.path(QStringLiteral("Alpha.md"))));
    UndoLayer *layer = undoLayer(f);
    ASSERT_TRUE(layer->bannerView());
    // Beside the card the window takes the click, not the layer.
    const QPoint beside(10, layer->bannerView()->geometry().center().y());
    // childAt() finds the widget a click would land on, so this checks the way through the layer
    // without sending a click that could change the window.
    QWidget *under = f.working()->childAt(beside);
    EXPECT_TRUE(under && under != layer && !layer->isAncestorOf(under));
    QTest::mouseClick(layer->bannerView()->actionButton(), Qt::LeftButton);
    flush();
    EXPECT_TRUE(QFile::exists(f.vault.path(QStringLiteral("Alpha.md"))));
    EXPECT_FALSE(f.store().undoableDelete().has_value());
    EXPECT_FALSE(layer->bannerView());
}

TEST(OverlayLayer, AClickOnTheDimmedAreaClosesEachPanelAndTheToolbarRowIsLeftAlone)
{
    for (const VaultStore::Overlay overlay : {VaultStore::Overlay::switcher, VaultStore::Overlay::palette, VaultStore::Overlay::move}) {
        SCOPED_TRACE(int(overlay));
        MainWindowFixture f;
        f.select(QStringLiteral("Alpha.md"));
        QWidget *toolbar = f.working()->toolbarSlot();
        const QRect toolbarRect(toolbar->mapTo(f.working(), QPoint(0, 0)), toolbar->size());
        // Near the lower left corner, away from the panel, which is centred near the top.
        const QPoint dimmedPoint(30, f.working()->height() - 30);
        // Has to be taken before the overlay opens, to serve as the picture without dimming.
        const QImage before = f.working()->grab().toImage();

        f.store().setOverlay(overlay);
        flush();
        OverlayLayer *layer = overlayLayer(f);
        ASSERT_TRUE(layer && layer->panel());
        // Comparing two truth values checks both directions: the palette gets this view and no
        // other overlay does. With the next check, the switcher must show neither of the two.
        EXPECT_EQ(overlay == VaultStore::Overlay::palette, bool(qobject_cast<CommandPaletteView *>(layer->panel())));
        EXPECT_EQ(overlay == VaultStore::Overlay::move, bool(qobject_cast<MoveNoteOverlay *>(layer->panel())));
        // Jumps to the end of the entry, so that position and dimming are final when they are
        // measured.
        layer->entry()->setCurrentTime(layer->entry()->totalDuration());
        EXPECT_EQ(layer->dimmedRect().top(), toolbarRect.bottom() + 1);
        const QRect surface = surfaceRect(layer);
        EXPECT_EQ(surface.top(), layer->dimmedRect().top() + OverlayLayer::panelInset);
        // QRect::center() rounds to whole pixels, hence the allowance of one.
        EXPECT_LE(std::abs(surface.center().x() - layer->width() / 2), 1);

        // Drawn: the toolbar row as before, the window below it darker.
        const QImage after = f.working()->grab().toImage();
        const QPoint inToolbar = toolbarRect.center();
        EXPECT_EQ(after.pixelColor(inToolbar), before.pixelColor(inToolbar));
        EXPECT_LT(after.pixelColor(dimmedPoint).lightness(), before.pixelColor(dimmedPoint).lightness());

        // A click on the toolbar row reaches the toolbar and closes nothing; one on the panel
        // stays in the panel.
        QWidget *under = f.working()->childAt(inToolbar);
        // The layer must not lie over the toolbar for hit testing either, not just leave it
        // undimmed.
        EXPECT_TRUE(under == toolbar || toolbar->isAncestorOf(under));
        clickWindowAt(f, inToolbar);
        clickWindowAt(f, surface.topLeft() + QPoint(6, 10));
        // One check covers both clicks, since either of them could have closed the overlay.
        EXPECT_EQ(f.store().overlay(), overlay);

        clickWindowAt(f, dimmedPoint);
        // The click changes the store, and the layer follows it: the panel goes and nothing stays
        // dimmed.
        EXPECT_EQ(f.store().overlay(), VaultStore::Overlay::none);
        EXPECT_FALSE(layer->panel());
        EXPECT_TRUE(layer->dimmedRect().isEmpty());
    }
}

TEST(OverlayLayer, PanelsScaleFromTheTopUnlessReduceMotionAndEveryOpeningStartsAfresh)
{
    for (const bool reduce : {false, true}) {
        SCOPED_TRACE(reduce);
        // In force before the window exists, so the entry animation is set up under this setting.
        ScopedReduceMotion motion(reduce);
        MainWindowFixture f;
        f.store().setOverlay(VaultStore::Overlay::palette);
        flush();
        OverlayLayer *layer = overlayLayer(f);
        // A QPointer turns null when its widget is deleted, which is how the test learns that the
        // first panel is really gone.
        QPointer<QWidget> first = layer->panel();
        ASSERT_TRUE(layer->entry() && layer->panelEffect());
        // Moves the animation back to its first frame. The panel starts fully transparent in both
        // cases, and reduce motion takes away just the scaling, so its scale is 1 from the start.
        layer->entry()->setCurrentTime(0);
        EXPECT_NEAR(layer->panelEffect()->opacity(), 0, 1e-9);
        EXPECT_NEAR(layer->panelEffect()->scale(), reduce ? 1.0 : OverlayLayer::entryScale, 1e-9);
        layer->entry()->setCurrentTime(layer->entry()->totalDuration());
        // The effect is there for the entry alone; once that ends the panel is drawn directly.
        EXPECT_FALSE(layer->panelEffect());

        // Another overlay replaces the panel; the palette comes back as a new one.
        f.store().setOverlay(VaultStore::Overlay::switcher);
        flush();
        // Null by now: the switcher replaced the palette and the old panel was destroyed, not kept
        // for reuse.
        EXPECT_FALSE(first);
        f.store().setOverlay(VaultStore::Overlay::palette);
        flush();
        EXPECT_TRUE(layer->panel() && layer->panel() != first.data());
    }
}
