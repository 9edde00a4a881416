/*
 * Drives the sidebar as a user would, with mouse, drag and context-menu events on its rows, and
 * checks the result in the store, on disk and in painted pixels. Most tests use a fixture that
 * writes a small vault, fills the store and shows the view at a fixed size, so that rows have real
 * positions. Rows are addressed by id: a note by its path in the vault, a folder by its path after
 * "folder:". Events go to the tree's viewport, since row rectangles are in its coordinates.
 */
#include "Shared/CanvasBoardKit/CanvasColor.h"
#include "Shared/CanvasBoardKit/NoteDragItem.h"
#include "Shared/Themes/SystemColors.h"
#include "Shared/Themes/ZanthTheme.h"
#include "Tovel/FolderDropTarget.h"
#include "Tovel/Sidebar/FolderRowDropZone.h"
#include "Tovel/Sidebar/LinkedFolderPrompts.h"
#include "Tovel/Sidebar/OutlineTreeModel.h"
#include "Tovel/Sidebar/RowDragSource.h"
#include "Tovel/Sidebar/SidebarRow.h"
#include "Tovel/Sidebar/SidebarView.h"
#include "Tovel/Sidebar/TovelOutlineSidebar.h"
#include "TovelCore/Daily/DailyNote.h"

#include "TovelTestSupport.h"
#include "WorkspaceFakes.h"
#include "common/DiskVault.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The sidebar over a real store on a small vault on disk.
struct SidebarFixture {
    // Declared before the view, which refers to the store inside it.
    DiskVault vault;
    std::unique_ptr<SidebarView> view;

    // The folder paths and the expanded folders are stored before the view exists, so both are in
    // place when it first builds its tree.
    explicit SidebarFixture(const QList<std::pair<QString, QByteArray>> &files, const QStringList &expanded = {})
        : vault(files)
    {
        vault.store->refreshFolderPaths();
        if (!expanded.isEmpty())
            vault.harness.preferences.setValue(QStringLiteral("TovelExpandedFolders-vault"), expanded);
        view = std::make_unique<SidebarView>(*vault.store);
        // The tests depend on row positions and painted pixels, so the view gets a fixed size, is
        // shown, and has its pending events handled before a test uses it.
        view->resize(280, 500);
        view->show();
        QApplication::processEvents();
    }
    ~SidebarFixture() { view.reset(); }

    VaultStore &store() { return *vault.store; }
    TovelOutlineSidebar *tree() { return view->tree(); }
    QModelIndex index(const QString &id) { return tree()->outlineModel().indexOf(id); }
    // A point on the row's content, 30 pixels in from its left edge and halfway down. The row has
    // to be laid out: one inside a closed folder has an empty rectangle, and the point would miss
    // it.
    QPoint content(const QString &id)
    {
        const QRect rect = tree()->visualRect(index(id));
        return QPoint(rect.left() + 30, rect.center().y());
    }
    // The id must be in the tree, because the item found is used without a check.
    const TovelTreeNode &node(const QString &id) { return tree()->outlineModel().item(id)->node; }
    SidebarRowLook look(const QString &id, bool selected = false) { return SidebarRow::look(store(), node(id), selected); }

    // Sends the four events Qt delivers for a double click: press, release, double click, release.
    // The held buttons are empty on a release, since they describe the state after the event.
    void doubleClick(const QString &id)
    {
        QWidget *viewport = tree()->viewport();
        const QPoint at = content(id);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                        QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(viewport, &event);
        }
    }

    // A file dragged from elsewhere and dropped on a row; whether the drop was taken.
    bool drop(const QString &fileUrl, const QString &onRow)
    {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(fileUrl)});
        QWidget *viewport = tree()->viewport();
        const QPoint at = content(onRow);
        // Enter, move and drop are sent in the order of a real drag. The drop is sent even if the
        // earlier events were refused, so the answer comes from the drop itself.
        QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        QDropEvent dropped(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &dropped);
        return dropped.isAccepted();
    }
};

QList<std::pair<QString, QByteArray>> standardFiles()
{
    return {{QStringLiteral("Paper.pdf"), "%PDF-1.4\n"},
            {QStringLiteral("Board.canvas"), "{\"nodes\":[],\"edges\":[]}"},
            {QStringLiteral("Goal.md"), "---\nword-goal: 500\n---\nthree words here\n"},
            {QStringLiteral("Plain.md"), "plain\n"},
            {QStringLiteral("Projects/Plan.md"), "plan\n"},
            {QStringLiteral("Archive/Old.md"), "old\n"}};
}

} // namespace

// The title and the sort menu are checked against the store, first with the vault open and then
// without one.
TEST(SidebarView, HeaderNamesTheVaultAndTheSortMenuCarriesTheOrder)
{
    SidebarFixture f(standardFiles());
    EXPECT_EQ(f.view->title()->text(), QStringLiteral("vault"));
    EXPECT_EQ(f.view->title()->toolTip(), f.vault.root);
    EXPECT_EQ(f.view->sortButton()->toolTip(), QStringLiteral("Change Sort Order"));

    QStringList labels;
    QStringList checked;
    for (QAction *action : f.view->sortMenu()->actions()) {
        labels.append(action->text());
        if (action->isChecked())
            checked.append(action->text());
    }
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Name (A to Z)"), QStringLiteral("Name (Z to A)"),
                                   QStringLiteral("Recently modified"), QStringLiteral("Least recently modified")}));
    // A new store sorts by name from A to Z, so exactly that entry is ticked.
    EXPECT_EQ(checked, QStringList{QStringLiteral("Name (A to Z)")});
    f.view->sortMenu()->actions().at(1)->trigger();
    EXPECT_EQ(f.store().sortOrder(), NoteSortOrder::nameDescending);
    // The tick has to move, not be added: the new order is checked and the old one is cleared.
    EXPECT_TRUE(f.view->sortMenu()->actions().at(1)->isChecked());
    EXPECT_FALSE(f.view->sortMenu()->actions().at(0)->isChecked());

    // Without a vault the title falls back to the application's name, the tooltip says so, and the
    // expansion key becomes "none".
    f.store().setVault(nullptr);
    EXPECT_EQ(f.view->title()->text(), QStringLiteral("Tovel"));
    EXPECT_EQ(f.view->title()->toolTip(), QStringLiteral("No vault open"));
    EXPECT_EQ(SidebarView::expansionKey(f.store()), QStringLiteral("none"));
}

TEST(SidebarView, RowsShowTheirKindTitleAndGoal)
{
    SidebarFixture f(standardFiles());
    // Gives one folder a goal, so that a ring can be expected on "Projects" and none on "Archive".
    f.store().setFolderGoal(1000, QStringLiteral("Projects"));
    struct Case {
        QString id;
        QString title;
        QString symbol;
        bool ring;
    };
    // The document keeps its extension in the title, while notes and the board lose theirs. A ring
    // is expected just for the note and the folder that have a goal.
    for (const Case &c : {Case{QStringLiteral("Paper.pdf"), QStringLiteral("Paper.pdf"), QStringLiteral("doc.richtext"), false},
                          Case{QStringLiteral("Board.canvas"), QStringLiteral("Board"), QStringLiteral("square.grid.2x2"), false},
                          Case{QStringLiteral("Goal.md"), QStringLiteral("Goal"), QStringLiteral("text.alignleft"), true},
                          Case{QStringLiteral("Plain.md"), QStringLiteral("Plain"), QStringLiteral("text.alignleft"), false},
                          Case{QStringLiteral("folder:Projects"), QStringLiteral("Projects"), QStringLiteral("folder"), true},
                          Case{QStringLiteral("folder:Archive"), QStringLiteral("Archive"), QStringLiteral("folder"), false}}) {
        SCOPED_TRACE(c.id.toStdString());
        const SidebarRowLook look = f.look(c.id);
        EXPECT_EQ(look.title, c.title);
        EXPECT_EQ(look.symbol, c.symbol);
        EXPECT_EQ(look.goal.has_value(), c.ring);
    }
    // The count is 3 of 500: the body "three words here" counts and the front matter above it does
    // not.
    EXPECT_EQ(f.look(QStringLiteral("Goal.md")).goal, WritingGoalProgress(3, 500));
    EXPECT_EQ(f.look(QStringLiteral("folder:Projects")).goal->target, 1000);

    // The ring is drawn at the row's trailing edge, and only there.
    const QRect row = f.tree()->visualRect(f.index(QStringLiteral("Goal.md")));
    // The ring is placed from the right edge, so the row is stretched from its own left side to
    // the end of the viewport before the ring's place is worked out.
    const QRectF ring = SidebarRow::Painter::ringRect(QRect(row.left(), row.top(), f.tree()->viewport()->width() - row.left(), row.height()));
    const QImage image = paintedImage(*f.tree()->viewport());
    // Counts the pixels in an area whose alpha is above 60. The viewport is painted on a
    // transparent ground, so this separates drawn content from background and faint edges.
    const auto inked = [&](const QRectF &area) {
        int count = 0;
        for (int x = int(area.left()); x < int(area.right()); ++x)
            for (int y = int(area.top()); y < int(area.bottom()); ++y)
                count += image.pixelColor(x, y).alpha() > 60;
        return count;
    };
    EXPECT_GT(inked(ring), 10);
    // Its help tag tells the progress; the rest of the row has none.
    EXPECT_EQ(f.view->helpTag(ring.center().toPoint()), WritingGoalProgress(3, 500).label());
    // The same row, away from the ring, has no help text.
    EXPECT_EQ(f.view->helpTag(f.content(QStringLiteral("Goal.md"))), QString());
    const QRect plain = f.tree()->visualRect(f.index(QStringLiteral("Plain.md")));
    // Looks at the same columns one row over, by shifting the ring's area by the distance between
    // the two rows. Plain.md has no goal, so nothing may be drawn there.
    EXPECT_EQ(inked(ring.translated(0, plain.top() - row.top())), 0);
}

// A folder's colour affects its icon and leaves the title as it was. On a selected row both give
// way to the selection ink, so the tint cannot clash with the highlight.
TEST(SidebarView, FolderColourTintsTheDefaultSymbolUntilSelected)
{
    SidebarFixture f(standardFiles());
    f.store().setFolderColour(QStringLiteral("1"), QStringLiteral("Projects"));
    const SidebarRowLook plain = f.look(QStringLiteral("folder:Projects"));
    EXPECT_EQ(plain.symbol, QStringLiteral("folder"));
    EXPECT_EQ(plain.iconColor.resolved(), CanvasColor::color(QStringLiteral("1"))->resolved());
    EXPECT_EQ(plain.titleColor.resolved(), SystemColors::secondaryLabel().resolved());
    const SidebarRowLook selected = f.look(QStringLiteral("folder:Projects"), true);
    EXPECT_EQ(selected.iconColor.resolved(), SidebarRow::selectedInk().resolved());
    EXPECT_EQ(selected.titleColor.resolved(), SidebarRow::selectedInk().resolved());
    // The neighbouring folder keeps the ordinary colour, so the tint belongs to one path.
    EXPECT_EQ(f.look(QStringLiteral("folder:Archive")).iconColor.resolved(), SystemColors::secondaryLabel().resolved());
}

TEST(SidebarView, DocumentsOpenOutsideAndDragWithoutTheirExtension)
{
    FakeWorkspace workspace;
    // Set up before the fixture, so that the recording desktop is still in place when the view is
    // destroyed.
    Desktop::Scoped desktop({&workspace, nullptr, nullptr});
    SidebarFixture f(standardFiles());
    f.doubleClick(QStringLiteral("Paper.pdf"));
    EXPECT_EQ(workspace.opened, QStringList{f.vault.path(QStringLiteral("Paper.pdf"))});
    // The double click both opens the document outside and selects its row.
    EXPECT_EQ(f.store().selectedNoteID(), QStringLiteral("Paper.pdf"));

    // A note row opens nothing outside.
    f.doubleClick(QStringLiteral("Plain.md"));
    // The count is still 1, from the document before.
    EXPECT_EQ(workspace.opened.size(), 1);

    // A document that opening would run is refused with a sentence in the error slot.
    f.vault.write(QStringLiteral("Paper.pdf"), "#!/bin/sh\necho ran\n");
    QFile paper(f.vault.path(QStringLiteral("Paper.pdf")));
    paper.setPermissions(paper.permissions() | QFileDevice::ExeOwner);
    f.doubleClick(QStringLiteral("Paper.pdf"));
    EXPECT_EQ(workspace.opened.size(), 1);
    EXPECT_TRUE(f.store().errorMessage().has_value());

    QStringList texts;
    QList<QImage> previews;
    // Stands in for the start of a real drag, which would take over the event loop until the drop.
    // The callback owns the data it is handed.
    f.view->dragSource()->setBeginDrag([&](std::unique_ptr<QMimeData> item, const QImage &image, const QPoint &) {
        texts.append(item->text());
        // The text and the URL have to name the same file, since a drop target may read either
        // one.
        EXPECT_EQ(item->urls(), QList<QUrl>{QUrl::fromLocalFile(item->text())});
        previews.append(image);
    });
    QTest::mousePress(f.tree()->viewport(), Qt::LeftButton, {}, f.content(QStringLiteral("Paper.pdf")));
    // Moves 10 pixels with the button held, enough to count as a drag and not a click.
    QTest::mouseMove(f.tree()->viewport(), f.content(QStringLiteral("Paper.pdf")) + QPoint(10, 0));
    QTest::mouseRelease(f.tree()->viewport(), Qt::LeftButton, {}, f.content(QStringLiteral("Paper.pdf")) + QPoint(10, 0));
    // Exactly one drag may begin. The check also guards the access to the first preview below.
    ASSERT_EQ(texts, QStringList{f.vault.path(QStringLiteral("Paper.pdf"))});
    // The picture shows "Paper" while the dragged path keeps ".pdf".
    EXPECT_EQ(previews.first(), NoteDragItem::previewImage(QStringLiteral("Paper")));
}

// A folder accepts notes of the same vault that lie elsewhere, and the result is checked on disk
// and in the store.
TEST(SidebarView, FolderRowsTakeNotesFromOtherFolders)
{
    SidebarFixture f(standardFiles());
    f.vault.write(QStringLiteral("Daily/2024-05-01.md"), "day\n");
    // Names "Daily" as the journal folder, which makes the dated note a journal entry for the last
    // part of this test.
    f.vault.harness.preferences.setValue(DailyNote::folderKey, QStringLiteral("Daily"));
    f.vault.load();
    f.store().refreshFolderPaths();
    QApplication::processEvents();

    // Three refusals: a note dropped on the folder it is already in, a path that climbs out of the
    // vault, and a drop on a note's row instead of a folder's.
    EXPECT_FALSE(f.drop(f.vault.path(QStringLiteral("Projects/Plan.md")), QStringLiteral("folder:Projects")));
    EXPECT_FALSE(f.drop(f.vault.root + QStringLiteral("/../elsewhere.md"), QStringLiteral("folder:Archive")));
    EXPECT_FALSE(f.drop(f.vault.path(QStringLiteral("Plain.md")), QStringLiteral("Goal.md")));
    EXPECT_TRUE(QFileInfo::exists(f.vault.path(QStringLiteral("Plain.md"))));

    EXPECT_TRUE(f.drop(f.vault.path(QStringLiteral("Projects/Plan.md")), QStringLiteral("folder:Archive")));
    EXPECT_TRUE(QFileInfo::exists(f.vault.path(QStringLiteral("Archive/Plan.md"))));
    // The store knows the note under its new path without the test reloading anything.
    EXPECT_TRUE(f.store().notesByID().contains(QStringLiteral("Archive/Plan.md")));

    // Unconfirmed: a journal entry leaving the journal waits for the store's question.
    EXPECT_TRUE(f.drop(f.vault.path(QStringLiteral("Daily/2024-05-01.md")), QStringLiteral("folder:Archive")));
    ASSERT_TRUE(f.store().movePrompt().has_value());
    EXPECT_EQ(f.store().movePrompt()->destination, QStringLiteral("Archive"));
    EXPECT_TRUE(QFileInfo::exists(f.vault.path(QStringLiteral("Daily/2024-05-01.md"))));
}

// A filter that matches nothing must still show how to get rid of it, so the chip appears together
// with the message for an empty list.
TEST(SidebarView, AnEmptyTagFilterShowsItsChipAndNoNotes)
{
    SidebarFixture f(standardFiles());
    // isVisibleTo asks about visibility relative to the view, so the answer does not depend on the
    // window being shown.
    EXPECT_FALSE(f.view->tagChipRow()->isVisibleTo(f.view.get()));
    f.store().setSidebarTagFilter(QStringLiteral("nothing"));
    // The filter is part of the key, "vault#tag:nothing", which keeps the expanded folders of a
    // filtered tree apart from those of the full one.
    EXPECT_EQ(SidebarView::expansionKey(f.store()), QStringLiteral("vault#tag:nothing"));
    ASSERT_TRUE(f.view->tagChipRow()->isVisibleTo(f.view.get()));
    EXPECT_TRUE(f.view->noNotes()->isVisibleTo(f.view.get()));
    EXPECT_EQ(f.view->tagChip()->accessibleName(), QStringLiteral("Remove tag filter #nothing"));
    // Folder rows disappear as well, not just notes.
    EXPECT_EQ(f.tree()->outlineModel().rowCount(), 0);

    QTest::mouseClick(f.view->tagChip(), Qt::LeftButton);
    EXPECT_EQ(f.store().sidebarTagFilter(), std::nullopt);
    EXPECT_FALSE(f.view->tagChipRow()->isVisibleTo(f.view.get()));
    EXPECT_GT(f.tree()->outlineModel().rowCount(), 0);
}

TEST(SidebarView, PaintsThePaletteOverridesWindowColourOnly)
{
    SidebarFixture f(standardFiles());
    const QImage bare = paintedImage(*f.view);
    // Samples a pixel close to the bottom right corner, away from the rows. Alpha 0 means the view
    // paints no background of its own.
    EXPECT_EQ(bare.pixelColor(f.view->width() - 3, f.view->height() - 3).alpha(), 0);

    ZanthTheme::PaletteOverride palette{QColor(10, 80, 40), QColor(1, 1, 1), Qt::white, Qt::gray, Qt::gray, Qt::red, Qt::red, {}};
    ZanthTheme::setPaletteOverride(palette);
    const QImage themed = paintedImage(*f.view);
    // The override is shared by the whole process, so it is taken back as soon as the image is
    // made and does not reach later tests.
    ZanthTheme::setPaletteOverride(std::nullopt);
    // The pixel has to match the first colour of the override, the window colour; near() leaves
    // room for small rounding differences.
    EXPECT_TRUE(near(themed.pixelColor(f.view->width() - 3, f.view->height() - 3), QColor(10, 80, 40)))
        << rgba(themed.pixelColor(f.view->width() - 3, f.view->height() - 3)).toStdString();
}

namespace {

// Grants by folder path; the user grants every folder asked about.
struct GrantingAccess final : ExternalFolderAccess {
    QSet<QString> grants;
    std::optional<QString> beginSessionAccess(const QString &folderPath) override
    {
        return grants.contains(folderPath) ? std::optional(folderPath) : std::nullopt;
    }
    bool grantFolder(const QString &folderUrl, const std::optional<QString> &) override
    {
        // The path is cleaned and then given one slash, so "/x/Archive" and "/x/Archive/" are
        // stored alike as "/x/Archive/". Lookups compare the exact text and need that slash too.
        grants.insert(QDir::cleanPath(folderUrl) + QLatin1Char('/'));
        return true;
    }
    void endSessionAccess() override {}
};

} // namespace

// Starts with two folders linked into the vault but not yet readable, and grants them one after
// the other by clicking their rows.
TEST(SidebarView, GrantedLinkedFoldersLeaveTheListAndTheLastTakesTheSection)
{
    StoreHarness harness;
    GrantingAccess access;
    StoreServices services = harness.services();
    // The store receives a pointer, so the access object is declared before it and outlives it.
    services.externalAccess = &access;
    VaultStore store(services);
    const QString root = harness.folder.filePath(QStringLiteral("vault"));
    writeVaultFile(root, QStringLiteral("Home.md"), QStringLiteral("home"));
    for (const QString &name : {QStringLiteral("Archive"), QStringLiteral("Research")}) {
        const QString target = harness.folder.filePath(QStringLiteral("elsewhere/") + name);
        writeVaultFile(target, QStringLiteral("Paper.md"), QStringLiteral("paper"));
        // Makes the vault's "Archive" a symbolic link to a folder outside it, and "Research"
        // likewise.
        QFile::link(target, root + QLatin1Char('/') + name);
    }
    store.setVault(std::make_shared<Vault>(root));
    store.reloadNotes();
    SidebarView view(store);
    view.resize(280, 500);
    view.show();

    LinkedFolderPrompts *prompts = view.linkedFolders();
    ASSERT_TRUE(prompts->isVisibleTo(&view));
    ASSERT_EQ(prompts->rows().size(), 2);
    EXPECT_EQ(prompts->rows().first()->toolTip(),
              QStringLiteral("This folder lives outside the vault, at ") + store.linkedFolders().first().target +
                  QStringLiteral(". Tovel needs your permission to read it."));
    QTest::mouseClick(prompts->rows().first(), Qt::LeftButton);
    // Lets the list rebuild itself after the grant. The rows are then fetched anew, because the
    // clicked one may be gone.
    QApplication::processEvents();
    ASSERT_EQ(prompts->rows().size(), 1);
    EXPECT_EQ(prompts->rows().first()->accessibleName(), QStringLiteral("Research"));
    // The note is known under its path through the link, "Archive/Paper.md", not under its real
    // place outside the vault.
    EXPECT_TRUE(store.notesByID().contains(QStringLiteral("Archive/Paper.md")));
    QTest::mouseClick(prompts->rows().first(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(prompts->rows().isEmpty());
    // Once the last folder is granted the whole section hides, and no empty heading is left
    // behind.
    EXPECT_FALSE(prompts->isVisibleTo(&view));
}

TEST(SidebarView, ARightClickOpensTheRowsMenuThroughItsHook)
{
    SidebarFixture f(standardFiles());
    QStringList opened;
    // Replaces the opening of a real menu, which would wait for the user, and records the row it
    // was asked for.
    f.view->setRowMenu([&](const TovelTreeNode &node, const QPoint &) { opened.append(node.id()); });
    const QPoint at = f.content(QStringLiteral("folder:Projects"));
    // The event carries the position in the viewport and on the screen: the first finds the row,
    // the second is where a menu would open.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, f.tree()->viewport()->mapToGlobal(at));
    QApplication::sendEvent(f.tree()->viewport(), &menu);
    EXPECT_EQ(opened, QStringList{QStringLiteral("folder:Projects")});
}
