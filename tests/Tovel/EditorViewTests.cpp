/*
 * Runs the editor pane against a vault on disk and checks when typing reaches the file, and what
 * becomes of it when the view, the pane or the note changes. Text typed or set goes into the
 * pane's draft, which the store mirrors as its live draft while it differs from the stored body. A
 * change schedules a save on a manual scheduler, and the write itself runs on the harness's
 * executor. Time therefore moves only when a test advances the queue, and file() drains the
 * executor before it reads. Later tests cover renaming, focus mode, source mode, font changes and
 * dropped files.
 */
#include "Tovel/Editor/EditorView.h"

#include "Tovel/Editor/PropertiesCardView.h"
#include "Tovel/TovelEditorFont.h"
#include "TovelCore/Support/FileCoordinator.h"
#include "common/DiskVault.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMimeData>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <limits>
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

namespace {

// A vault with one note and an editor pane on it, on the manual scheduler.
struct PaneTest : ::testing::Test {
    DiskVault vault{{{QStringLiteral("Plan.md"), "Hello"}}};
    // Bound to the scheduler inside the vault, so the vault has to be declared first.
    ManualScheduler &queue = vault.harness.scheduler;
    std::unique_ptr<EditorView> pane;

    EditorView &open(const std::optional<QString> &draft = std::nullopt)
    {
        // When a pane is already open, the new one is built before the old one is destroyed. Tests
        // that need the old pane's last save to come first reset it themselves.
        pane = std::make_unique<EditorView>(*vault.store, vault.note("Plan.md"), draft);
        pane->resize(900, 700);
        return *pane;
    }
    // The autosave writes on the store's file queue: what it queued is written before the file is read.
    QByteArray file()
    {
        vault.harness.executor.runAll();
        return vault.read("Plan.md");
    }
    void setDelay(double seconds) { vault.harness.preferences.setValue(EditorView::autosaveDelayKey, seconds); }
    // The pane saves as it goes away, so it is closed while the vault and its queues still exist.
    void TearDown() override { pane.reset(); }
};

} // namespace

TEST_F(PaneTest, ABurstOfChangesWritesOnceWithTheLastText)
{
    open();
    pane->setDraftBody("Hello w");
    queue.advance(300);
    pane->setDraftBody("Hello wo");
    queue.advance(300);
    pane->setDraftBody("Hello world");
    EXPECT_EQ(vault.store->liveDraft("Plan.md"), "Hello world");
    // Each change restarts the 500 ms wait. The last one came at 600 ms, so nothing is written up
    // to 1099 ms and the write falls at 1100 ms.
    queue.advance(499);
    EXPECT_EQ(file(), "Hello");
    queue.advance(1);
    EXPECT_EQ(file(), "Hello world");
    EXPECT_FALSE(pane->hasPendingSave());
}

// The draft reads the typing from the text view while the view holds it: a view built anew (a
// change of mode), a view deleted under the pane and the pane going away leave the typing with the
// store all the same, here while
// another writer holds the note's file, so that the pane's last save does not land.
TEST_F(PaneTest, TypingOutlivesItsTextViewAndItsPane)
{
    open();
    pane->textView()->setSelectedRange({5, 0});
    QTest::keyClicks(pane->textView(), ", typed");
    EXPECT_EQ(vault.store->liveDraft("Plan.md"), "Hello, typed");
    vault.store->setEditorMode(EditorViewMode::source);
    // The mode change deleted the earlier text view, so the pointer has to be fetched again before
    // typing goes on.
    TovelNSTextView *rebuilt = pane->textView();
    ASSERT_EQ(rebuilt->string(), "Hello, typed");
    rebuilt->setSelectedRange({rebuilt->string().size(), 0});
    QTest::keyClicks(rebuilt, " on");
    EXPECT_EQ(pane->draftBody(), "Hello, typed on");
    // A view taken away behind the pane's back leaves its text with the draft, not an empty one.
    delete rebuilt;
    EXPECT_EQ(pane->draftBody(), "Hello, typed on");
    EXPECT_EQ(vault.store->liveDraft("Plan.md"), "Hello, typed on");
    {
        // The lock makes the leaving save fail. The inner scope releases it before the retry
        // below, which could not write otherwise.
        const FileCoordinator::WriteLock held(vault.path("Plan.md"));
        pane.reset();
    }
    EXPECT_EQ(vault.read("Plan.md"), "Hello");
    EXPECT_EQ(vault.store->liveDraft("Plan.md"), "Hello, typed on");
    EXPECT_TRUE(vault.store->hasUnsavedDraft("Plan.md"));
    // The save tried again writes it.
    vault.store->retryUnsavedTyping();
    EXPECT_EQ(file(), "Hello, typed on");
}

TEST_F(PaneTest, SteadyTypingIsWrittenWhileItLasts)
{
    // A change every 200 ms never lets the debounce run out: the typing is written all the same
    // 2 s after its first unsaved change, then again 2 s after the next one.
    open();
    QString text = QStringLiteral("Hello");
    // The first change comes at 0 ms and step 10 ends at 2000 ms, where the longest wait runs out.
    // Step 11 makes the next unsaved change at 2000 ms, so the second write falls at 4000 ms, the
    // end of step 20. Steps 11 to 19 are not checked.
    for (int step = 1; step <= 20; ++step) {
        text += QLatin1Char('a');
        pane->setDraftBody(text);
        queue.advance(200);
        if (step % 10 == 0)
            EXPECT_EQ(QString::fromUtf8(file()), text) << "after " << step * 200 << " ms";
        else if (step < 10)
            EXPECT_EQ(file(), "Hello");
    }

    // A longer autosave delay is kept: then that is the longest wait.
    setDelay(5);
    // With a delay of 5 s, 24 steps of 200 ms make 4800 ms and nothing may be written yet; step 25
    // reaches 5000 ms and the text is stored.
    for (int step = 1; step <= 25; ++step) {
        text += QLatin1Char('b');
        pane->setDraftBody(text);
        queue.advance(200);
        if (step == 24)
            EXPECT_FALSE(QString::fromUtf8(file()).endsWith(QLatin1Char('b')));
    }
    EXPECT_EQ(QString::fromUtf8(file()), text);
}

TEST_F(PaneTest, TypingThroughTheTextViewReachesTheFile)
{
    open();
    pane->textView()->setSelectedRange({5, 0});
    QTest::keyClicks(pane->textView(), "!!");
    EXPECT_EQ(pane->draftBody(), "Hello!!");
    queue.advance(500);
    EXPECT_EQ(file(), "Hello!!");
}

TEST_F(PaneTest, NoDelaySavesOnTheNextTurnAndALaterChangeReplacesIt)
{
    // Zero and a negative delay behave alike: the save is due at once but still waits for the
    // scheduler's turn.
    for (double delay : {0.0, -3.0}) {
        SCOPED_TRACE(delay);
        setDelay(delay);
        open();
        const QString stored = pane->draftBody();
        pane->setDraftBody(stored + "a");
        pane->setDraftBody(stored + "ab");
        // Time does not move here. Both changes were made before the turn, so only the second text
        // is written.
        queue.runDue();
        EXPECT_EQ(QString::fromUtf8(file()), stored + "ab");
        // Back to the stored text before the turn: the pending save of "x" is replaced and nothing is written.
        pane->setDraftBody(stored + "x");
        pane->setDraftBody(stored + "ab");
        // An outside write that the store has not read shows up any stray save: the file would no
        // longer read "outside", or a conflict would follow.
        vault.write("Plan.md", "outside");
        queue.runDue();
        EXPECT_EQ(file(), "outside");
        EXPECT_FALSE(pane->hasPendingSave());
        // The pane goes before the file is put back and loaded, so the second delay starts from
        // "Hello" with no old pane listening.
        pane.reset();
        vault.write("Plan.md", "Hello");
        vault.load();
    }
}

TEST_F(PaneTest, AHugeDelayWaitsTheLongestTimeInsteadOfOverflowing)
{
    // In milliseconds this is far beyond an int, so the wait is held at the largest int: one
    // millisecond short of it nothing is written, and the next one writes.
    setDelay(1e300);
    open();
    pane->setDraftBody("x");
    queue.advance(std::numeric_limits<int>::max() - 1);
    EXPECT_EQ(file(), "Hello");
    queue.advance(1);
    EXPECT_EQ(file(), "x");
    // A NaN counts as no delay. The open pane uses the new value for its next change, without
    // being built again.
    setDelay(std::numeric_limits<double>::quiet_NaN());
    pane->setDraftBody("y");
    queue.runDue();
    EXPECT_EQ(file(), "y");
}

TEST_F(PaneTest, TextEditedBackToTheStoredBodyWritesNothing)
{
    open();
    pane->setDraftBody("Hello there");
    pane->setDraftBody("Hello");
    // The live draft goes as soon as the text equals the stored body, not only when the pending
    // save comes due.
    EXPECT_EQ(vault.store->liveDraft("Plan.md"), std::nullopt);
    // An outside write the store hasn't read: a save now would be taken for a conflict.
    vault.write("Plan.md", "outside");
    queue.advance(1000);
    EXPECT_EQ(file(), "outside");
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);
}

TEST_F(PaneTest, LeavingSavesAtOnceAndClearsTheDraftOnlyWhenStored)
{
    open();
    pane->setDraftBody("Goodbye");
    // Destroying the pane saves without the scheduler moving.
    pane.reset();
    EXPECT_EQ(file(), "Goodbye");
    EXPECT_EQ(vault.store->liveDraft("Plan.md"), std::nullopt);

    // A save that meets an outside edit puts the typing in a conflict copy: the next pane shows
    // the other program's text, which a resumed draft would write over.
    open();
    pane->setDraftBody("Mine");
    vault.write("Plan.md", "Theirs, written later");
    // This waits in real time. The manual scheduler stands still, so the autosave of "Mine" does
    // not run before the pane goes, and the leaving save is the one that meets the outside edit.
    QTest::qWait(20);
    pane.reset();
    EXPECT_EQ(vault.store->liveDraft("Plan.md"), std::nullopt);
    // The live draft passed in is empty here, so the pane falls back to the note's stored body.
    EXPECT_EQ(open(vault.store->liveDraft("Plan.md")).draftBody(), "Theirs, written later");
    EXPECT_EQ(file(), "Theirs, written later");
}

TEST_F(PaneTest, QuittingSavesAtOnceAndKeepsTheDraft)
{
    open();
    pane->setDraftBody("Late words");
    // The signal is private to Qt and can't be emitted from here, so it is invoked by name. The
    // direct connection runs the pane's handler before the next line.
    QMetaObject::invokeMethod(qApp, "aboutToQuit", Qt::DirectConnection);
    EXPECT_EQ(file(), "Late words");
    EXPECT_FALSE(pane->hasPendingSave());
    // Unlike a pane that is closed, quitting leaves the live draft in place even though the text
    // has been written.
    EXPECT_EQ(vault.store->liveDraft("Plan.md"), "Late words");
}

TEST_F(PaneTest, OutsideChangeIsTakenOnlyWithoutUnsavedTyping)
{
    open();
    vault.write("Plan.md", "Changed outside");
    // Loading makes the store read the disk. A pane whose draft equals the old stored body follows
    // the new text, while the second half shows unsaved typing standing against it.
    vault.load();
    EXPECT_EQ(pane->draftBody(), "Changed outside");
    EXPECT_EQ(pane->textView()->string(), "Changed outside");
    EXPECT_EQ(vault.store->liveDraft("Plan.md"), std::nullopt);

    pane->setDraftBody("My typing");
    vault.write("Plan.md", "Again outside");
    vault.load();
    EXPECT_EQ(pane->draftBody(), "My typing");
    EXPECT_EQ(pane->textView()->string(), "My typing");
}

TEST_F(PaneTest, TypingPutInAConflictCopyGivesWayToTheTextOnDisk)
{
    open();
    pane->setDraftBody("Mine");
    vault.write("Plan.md", "Theirs");
    // This goes past the debounce, so the save is queued. It meets the outside text once the
    // executor runs, and only then does the pane change its draft.
    queue.advance(1000);
    vault.harness.executor.runAll();
    EXPECT_EQ(pane->draftBody(), "Theirs");
    EXPECT_EQ(pane->textView()->string(), "Theirs");
    EXPECT_EQ(vault.store->liveDraft("Plan.md"), std::nullopt);
    // The next typing goes on from the other program's text, into the note's own file.
    pane->setDraftBody("Theirs, and more");
    queue.advance(1000);
    EXPECT_EQ(file(), "Theirs, and more");
}

TEST_F(PaneTest, ARenamedNoteKeepsItsPaneAndTextView)
{
    open();
    TovelNSTextView *view = pane->textView();
    pane->setDraftBody("Hello, typed");
    pane->titleField()->setText("Final");
    pane->commitRename();
    EXPECT_EQ(pane->note().id(), "Final.md");
    EXPECT_EQ(pane->pathLabel()->text(), "Final.md");
    EXPECT_EQ(pane->textView(), view);
    // "Hello" was the body when the pane opened, but the rename stored "Hello, typed". The pane
    // has to compare with the newer text; measured against the old body, this change would look
    // like no change and never be written.
    pane->setDraftBody("Hello");
    queue.advance(1000);
    vault.harness.executor.runAll();
    EXPECT_EQ(vault.read("Final.md"), "Hello");
    EXPECT_FALSE(QFileInfo::exists(vault.path("Plan.md")));
}

TEST_F(PaneTest, RenameTrimsAndSavesFirst)
{
    open();
    QLineEdit *title = pane->titleField();
    EXPECT_EQ(title->text(), "Plan");
    EXPECT_EQ(title->placeholderText(), "Untitled");
    EXPECT_EQ(title->accessibleName(), "Note name");
    EXPECT_EQ(pane->pathLabel()->accessibleName(), "Note path");

    // Trimmed, this is the name the note already has, so the field is tidied and no error is
    // raised.
    title->setText(" \tPlan\t ");
    pane->commitRename();
    EXPECT_EQ(title->text(), "Plan");
    EXPECT_EQ(vault.store->errorMessage(), std::nullopt);

    pane->setDraftBody("Unsaved");
    // A blank name is refused and stays in the field, yet the draft is saved all the same: the
    // save comes before the name is checked.
    title->setText("   ");
    pane->commitRename();
    EXPECT_EQ(vault.store->errorMessage(), "A note needs a name.");
    EXPECT_EQ(title->text(), "   ");
    EXPECT_EQ(file(), "Unsaved");
    EXPECT_FALSE(pane->hasPendingSave());

    pane->setDraftBody("Unsaved too");
    title->setText("Project ");
    // Return in the field commits the rename like the direct calls above. The draft is stored
    // first, so the renamed file already holds it.
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_EQ(vault.read("Project.md"), "Unsaved too");
    EXPECT_FALSE(QFile::exists(vault.path("Plan.md")));
}

TEST_F(PaneTest, FocusModeHidesChromeAndPassesItsSwitches)
{
    vault.harness.preferences.setValue(EditorView::focusTypewriterKey, true);
    open();
    // isVisible() is true only when the ancestors are shown too, so the checks on the chrome need
    // the pane itself on show.
    pane->show();
    // inputs() returns a value, not a live view of the settings, so it is taken again after each
    // switch.
    TovelTextView in = pane->inputs();
    EXPECT_FALSE(in.focusViewDimsSentence);
    EXPECT_FALSE(in.focusViewTypewriter);
    EXPECT_TRUE(pane->header()->isVisible());
    EXPECT_TRUE(pane->propertiesCard()->parentWidget()->isVisible());
    EXPECT_TRUE(pane->formattingBarSlot()->isVisible());

    vault.store->setIsFocusing(true);
    in = pane->inputs();
    // The preference for dimming was never set, so it counts as on in focus mode. The typewriter
    // preference was stored beforehand and has no effect until focus mode starts.
    EXPECT_TRUE(in.focusViewDimsSentence);
    EXPECT_TRUE(in.focusViewTypewriter);
    EXPECT_TRUE(pane->textView()->focusViewTypewriter);
    EXPECT_FALSE(pane->header()->isVisible());
    EXPECT_FALSE(pane->propertiesCard()->parentWidget()->isVisible());
    EXPECT_FALSE(pane->formattingBarSlot()->isVisible());

    vault.harness.preferences.setValue(EditorView::focusDimSentenceKey, false);
    EXPECT_FALSE(pane->inputs().focusViewDimsSentence);
    EXPECT_FALSE(pane->textView()->focusViewDimsSentence);
}

TEST_F(PaneTest, ModesAndSyntaxSwitchShapeTheTextView)
{
    open();
    pane->show();
    TovelTextView in = pane->inputs();
    EXPECT_TRUE(in.renderMarkdown);
    EXPECT_FALSE(in.plainSource);
    EXPECT_EQ(in.sourceLineOffset, 0);
    const qreal measure = pane->measure();
    EXPECT_EQ(pane->textColumn()->width(), int(measure));

    vault.harness.preferences.setValue(EditorView::showMarkdownSyntaxKey, true);
    EXPECT_FALSE(pane->inputs().renderMarkdown);
    vault.harness.preferences.setValue(EditorView::showMarkdownSyntaxKey, false);

    pane->setDraftBody("kept");
    // The QPointer turns null when the view is deleted, which proves that the mode change replaced
    // the view and did not just restyle it.
    QPointer<TovelNSTextView> before = pane->textView();
    const QString identity = pane->textViewIdentity();
    vault.store->setEditorMode(EditorViewMode::source);
    EXPECT_NE(pane->textViewIdentity(), identity);
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(pane->textView()->string(), "kept");
    // Replacing the view neither saves nor drops the draft: its pending save is still waiting.
    EXPECT_TRUE(pane->hasPendingSave());
    in = pane->inputs();
    EXPECT_FALSE(in.renderMarkdown);
    EXPECT_TRUE(in.plainSource);
    const qreal reserve = TovelTextViewHost::sourceGutterReserve();
    EXPECT_EQ(pane->textColumn()->width(), int(measure + 2 * reserve));
    // The column grows by the gutter reserve on both sides, and each 40 pixel margin shrinks by
    // the same amount but not below 0. Column and margins are centred together. With a reserve of
    // 30, say, a measure of 640 and a pane 900 wide, the column is 700, the margins are 10 and x
    // is (900 - 700 - 20) / 2 + 10 = 100.
    EXPECT_EQ(pane->textColumn()->x(), (pane->width() - int(measure + 2 * reserve) - 2 * int(std::max<qreal>(40 - reserve, 0))) / 2 +
                                           int(std::max<qreal>(40 - reserve, 0)));
}

TEST_F(PaneTest, SourceLineOffsetCountsTheFrontmatterLines)
{
    vault.write("Plan.md", "---\ntitle: x\ntags: [a]\n---\nBody");
    vault.load();
    open();
    EXPECT_EQ(pane->inputs().sourceLineOffset, 4);
    EXPECT_EQ(pane->draftBody(), vault.note("Plan.md").body);
}

TEST_F(PaneTest, FontSizeChangeRebuildsTheTextViewKeepingTheDraft)
{
    open();
    pane->setDraftBody("draft");
    pane->titleField()->setText("Typed title");
    QPointer<TovelNSTextView> before = pane->textView();
    // The view is rebuilt as soon as the preference changes. The title typed but not yet committed
    // stays, and so does the save already pending.
    vault.harness.preferences.setValue(TovelEditorFont::sizeKey, 18.0);
    EXPECT_TRUE(before.isNull());
    EXPECT_EQ(pane->textView()->string(), "draft");
    EXPECT_EQ(pane->titleField()->text(), "Typed title");
    queue.advance(500);
    EXPECT_EQ(file(), "draft");
}

TEST_F(PaneTest, AFileDraggedOntoTheTextIsImportedAndGoesOnALineOfItsOwn)
{
    open(QStringLiteral("abc\ndef"));
    pane->show();
    // The drag below goes to the pane's window handle, which exists only once the pane has been
    // shown.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    const QString outside = vault.harness.folder.filePath(QStringLiteral("outside/Scan.pdf"));
    QDir().mkpath(QFileInfo(outside).path());
    QFile file(outside);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("pdf");
    file.close();

    // Dragged and dropped as the window system delivers it, at the end of the first line.
    TovelNSTextView *view = pane->textView();
    // Offset 3 is the end of "abc", before its line break; downstream picks the side of the caret.
    const QRectF caret = view->caretRectForInsertionPoint(3, SelectionAffinity::downstream);
    // The window system reports positions in the window, so the point is mapped from the viewport
    // to the pane, two pixels right of the caret.
    const QPoint at = view->viewport()->mapTo(pane.get(), view->viewportPoint(caret.center()).toPoint() + QPoint(2, 0));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(outside)});
    const QPlatformDragQtResponse drag = QWindowSystemInterface::handleDrag(pane->windowHandle(), &data, at, Qt::CopyAction | Qt::MoveAction,
                                                                            Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(drag.isAccepted());
    // Both copy and move are offered. The view has to pick copy, because a move would allow the
    // source to remove its own file.
    EXPECT_EQ(drag.acceptedAction(), Qt::CopyAction);
    const QPlatformDropQtResponse drop = QWindowSystemInterface::handleDrop(pane->windowHandle(), &data, at, Qt::CopyAction | Qt::MoveAction,
                                                                            Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(drop.isAccepted());

    const QStringList lines = pane->draftBody().split(QLatin1Char('\n'));
    // The import adds one line and leaves "abc" and "def" whole. The size has to hold before the
    // lines are read by index.
    ASSERT_EQ(lines.size(), 3) << pane->draftBody().toStdString();
    EXPECT_EQ(lines.at(0), QStringLiteral("abc"));
    EXPECT_TRUE(lines.at(1).contains(QStringLiteral("Scan.pdf"))) << lines.at(1).toStdString();
    EXPECT_EQ(lines.at(2), QStringLiteral("def"));
    const QString folder = TovelVaultFolders::attachments(vault.harness.preferences);
    EXPECT_TRUE(QFileInfo::exists(vault.path(folder + QStringLiteral("/Scan.pdf"))));
}
