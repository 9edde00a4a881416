/*
 * Drives the move panel with key presses and clicks over a vault on disk, then checks the list,
 * the store's overlay state and the files themselves. Each test builds a MovePanel, which creates
 * the folders, selects a note and opens the overlay before the panel is constructed. Changes made
 * to the store afterwards need runQueued() before the list is read. Whether the panel counts as
 * open is read from the store, not from the widget, which lives as long as the fixture.
 */
#include "Tovel/Overlay/MoveNoteList.h"
#include "Tovel/Overlay/MoveNoteOverlay.h"
#include "Tovel/Overlay/OverlayPanelSurface.h"
#include "Tovel/Overlay/SearchPalette.h"

#include "common/VaultOnDisk.h"

#include "Shared/Themes/SymbolIcon.h"
#include "ShellTestSupport.h"
#include "TovelCore/Daily/DailyNote.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString inbox = QStringLiteral("Inbox.md");
const QString plan = QStringLiteral("Projects/Plan.md");
const QString day = QStringLiteral("Daily/2024-05-01.md");
const QString longFolder = QStringLiteral("Archive/An uncommonly long folder name that cannot fit/and one more level");

// A vault with notes at the top, in a folder and in the journal, and folders whose names do and
// do not hold "top"; the move panel shown for whatever note a test selects.
struct MovePanel : VaultOnDisk {
    // Destroyed before the base class, so the store it refers to is still there.
    std::unique_ptr<MoveNoteOverlay> panel;

    explicit MovePanel(std::optional<QString> selected)
        : VaultOnDisk({{inbox, "inbox"}, {plan, "plan"}, {day, "day"}})
    {
        for (const QString &folder : {QStringLiteral("Archive"), QStringLiteral("Laptop"), QStringLiteral("STOPS"),
                                      QStringLiteral("Projects/Desktop"), longFolder})
            QDir().mkpath(path(folder));
        // Makes Daily the journal folder, so that `day` is treated as a journal entry when moved.
        preferences.setValue(DailyNote::folderKey, QStringLiteral("Daily"));
        // The folders were made behind the store's back, so it has to read them again.
        store->refreshFolderPaths();
        if (selected)
            store->setSelectedNoteID(*selected);
        store->setOverlay(VaultStore::Overlay::move);
        panel = std::make_unique<MoveNoteOverlay>(*store);
        panel->show();
        // The query field can only hold the keyboard focus in an active window.
        QApplication::setActiveWindow(panel.get());
        runQueued();
    }
    QLineEdit *field() const { return panel->field(); }
    // The rows' titles as the list view holds them.
    QStringList titles() const
    {
        QStringList list;
        const QAbstractItemModel *model = panel->list()->model();
        // A hidden list gives no titles even if its model has rows, so an empty result means that
        // nothing is shown.
        if (panel->list()->isVisible())
            for (int row = 0; row < model->rowCount(); ++row)
                list.append(model->index(row, 0).data().toString());
        return list;
    }
    // value() gives an empty string when the index is out of range, as with an empty list.
    QString highlighted() const { return titles().value(panel->highlightedIndex()); }
    // Where the row of `destination` is drawn, in the list viewport's coordinates.
    QRect rowRect(const QString &destination) const
    {
        const QAbstractItemModel *model = panel->list()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex index = model->index(row, 0);
            // Matches the destination path rather than the displayed title; an unknown path gives
            // an empty rectangle.
            if (index.data(MoveDestinationModel::destinationRole).toString() == destination)
                return panel->list()->visualRect(index);
        }
        return {};
    }
    // Arrows and Return go to the query field too, not to the list, because the field keeps the
    // focus.
    void key(Qt::Key key) { QTest::keyClick(field(), key); }
    void type(const QString &text) { QTest::keyClicks(field(), text); }
    bool open() const { return store->overlay() == VaultStore::Overlay::move; }
};

} // namespace

TEST(MoveNoteOverlay, WithoutASelectedNoteNothingMovesAndEscapeCloses)
{
    MovePanel m(std::nullopt);
    EXPECT_TRUE(m.field()->hasFocus());
    EXPECT_EQ(m.field()->placeholderText(), QStringLiteral("Move to folder"));
    EXPECT_TRUE(m.titles().isEmpty());
    EXPECT_TRUE(m.panel->emptyText()->isVisible());
    EXPECT_EQ(m.panel->emptyText()->text(), QStringLiteral("No note is selected."));
    // With no rows the arrows must leave the index at 0 instead of wrapping to a row that does not
    // exist.
    m.key(Qt::Key_Down);
    m.key(Qt::Key_Up);
    EXPECT_EQ(m.panel->highlightedIndex(), 0);
    m.key(Qt::Key_Return);
    EXPECT_TRUE(m.open());
    m.key(Qt::Key_Escape);
    EXPECT_FALSE(m.open());
}

TEST(MoveNoteOverlay, ANoteIsNotOfferedItsOwnFolder)
{
    // Inbox.md lies at the top level, so the top of the vault is its own folder.
    MovePanel top(inbox);
    EXPECT_FALSE(top.titles().contains(QStringLiteral("Top of Vault")));
    EXPECT_TRUE(top.titles().contains(QStringLiteral("Projects")));
    // The open panel follows the selection.
    top.store->setSelectedNoteID(plan);
    runQueued();
    EXPECT_TRUE(top.titles().contains(QStringLiteral("Top of Vault")));
    EXPECT_FALSE(top.titles().contains(QStringLiteral("Projects")));
    // The row symbols are in the symbol table.
    EXPECT_FALSE(SymbolIcon::named(QStringLiteral("tray")).isNull());
    EXPECT_FALSE(SymbolIcon::named(QStringLiteral("folder")).isNull());

    MovePanel nested(plan);
    EXPECT_EQ(nested.titles().value(0), QStringLiteral("Top of Vault"));
    EXPECT_FALSE(nested.titles().contains(QStringLiteral("Projects")));
    // Only the exact folder is left out; one nested inside it is still a valid destination.
    EXPECT_TRUE(nested.titles().contains(QStringLiteral("Projects/Desktop")));
    EXPECT_EQ(nested.highlighted(), QStringLiteral("Top of Vault"));
}

TEST(MoveNoteOverlay, TheQueryKeepsMatchingFoldersInTheStoresOrder)
{
    MovePanel m(plan);
    const QStringList all = m.titles();
    // The match ignores case and may fall anywhere in the path: "STOPS" and "Projects/Desktop"
    // both contain "top".
    m.type(QStringLiteral("top"));
    EXPECT_EQ(m.titles(), (QStringList{QStringLiteral("Top of Vault"), QStringLiteral("Laptop"), QStringLiteral("Projects/Desktop"),
                                       QStringLiteral("STOPS")}));
    // The store's order, only narrowed.
    QStringList narrowed = all;
    // Filtering the full list taken earlier keeps its order, so equality proves that the query did
    // not reorder the rows.
    narrowed.removeIf([&](const QString &t) { return !m.titles().contains(t); });
    EXPECT_EQ(m.titles(), narrowed);

    // Without clearing, the query would become "topzzz".
    m.field()->clear();
    m.type(QStringLiteral("zzz"));
    EXPECT_TRUE(m.titles().isEmpty());
    EXPECT_EQ(m.panel->emptyText()->text(), QStringLiteral("No folder matches."));
    m.key(Qt::Key_Return);
    EXPECT_TRUE(m.open());
    EXPECT_TRUE(FileAccess::exists(m.path(plan)));
}

TEST(MoveNoteOverlay, ArrowsWrapAndTypingBringsTheHighlightBack)
{
    MovePanel m(plan);
    const QStringList all = m.titles();
    // With at least four rows, index 2 is neither the first nor the last, so the steps below
    // cannot be mistaken for a wrap.
    ASSERT_GT(all.size(), 3);
    m.key(Qt::Key_Up);
    EXPECT_EQ(m.highlighted(), all.last());
    m.key(Qt::Key_Down);
    EXPECT_EQ(m.highlighted(), all.first());
    m.key(Qt::Key_Down);
    m.key(Qt::Key_Down);
    EXPECT_EQ(m.panel->highlightedIndex(), 2);
    m.type(QStringLiteral("a"));
    EXPECT_EQ(m.panel->highlightedIndex(), 0);
    EXPECT_EQ(m.highlighted(), m.titles().first());
}

TEST(MoveNoteOverlay, ReturnMovesToTheHighlightedFolderAClickToItsOwn)
{
    {
        // The inner scope ends this panel and its vault before the second one starts with the note
        // back in Projects.
        MovePanel m(plan);
        // Matches Archive and the folders below it; Archive comes first, so Return takes the note
        // there.
        m.type(QStringLiteral("arch"));
        m.key(Qt::Key_Return);
        EXPECT_EQ(m.read(QStringLiteral("Archive/Plan.md")), "plan");
        EXPECT_FALSE(m.open());
    }
    MovePanel m(plan);
    ASSERT_EQ(m.panel->highlightedIndex(), 0);
    const QRect laptop = m.rowRect(QStringLiteral("Laptop"));
    ASSERT_FALSE(laptop.isEmpty());
    // The click has to land on a row other than the highlighted one, or it could not show which of
    // the two decides.
    ASSERT_NE(m.highlighted(), QStringLiteral("Laptop"));
    QTest::mouseClick(m.panel->list()->viewport(), Qt::LeftButton, {}, laptop.center());
    EXPECT_EQ(m.read(QStringLiteral("Laptop/Plan.md")), "plan");
    // The highlighted row was the top of the vault, so a file here would mean the click had used
    // the highlight.
    EXPECT_FALSE(FileAccess::exists(m.path(QStringLiteral("Plan.md"))));
    EXPECT_FALSE(m.open());
    runQueued();
}

TEST(MoveNoteOverlay, AJournalEntryIsAskedAboutAndThePanelClosesAnyway)
{
    MovePanel m(day);
    m.type(QStringLiteral("arch"));
    m.key(Qt::Key_Return);
    // Asserted because the next line dereferences the prompt. Until it is answered the file stays
    // where it was, although the overlay has closed.
    ASSERT_TRUE(m.store->movePrompt());
    EXPECT_EQ(m.store->movePrompt()->destination, QStringLiteral("Archive"));
    EXPECT_TRUE(FileAccess::exists(m.path(day)));
    EXPECT_FALSE(m.open());
}

TEST(MoveNoteOverlay, ALongFolderPathStaysOnOneLineCutAtItsEnd)
{
    MovePanel m(plan);
    const QRect longRow = m.rowRect(longFolder);
    const QRect shortRow = m.rowRect(QStringLiteral("Laptop"));
    ASSERT_TRUE(!longRow.isEmpty() && !shortRow.isEmpty());
    const QString shown = MoveNoteRowDelegate::shownTitle(longFolder, longRow.width());
    // U+2026 is the ellipsis; at the end it shows that the tail was cut and not the middle.
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("Archive/An uncommonly")));
    // Equal heights rule out a long title wrapping onto a second line.
    EXPECT_EQ(longRow.height(), shortRow.height());
    EXPECT_EQ(MoveNoteRowDelegate::shownTitle(QStringLiteral("Laptop"), shortRow.width()), QStringLiteral("Laptop"));
    EXPECT_EQ(m.panel->surface()->panelRect().width(), 460);
}

TEST(MoveNoteOverlay, TheRowsLieOnThePanelsSurface)
{
    MovePanel m(plan);
    const QRect panel = m.panel->surface()->panelRect();
    QWidget *viewport = m.panel->list()->viewport();
    // Row 0 is highlighted on opening and so painted differently; row 1 shows the plain
    // background.
    const QRect second = m.panel->list()->visualRect(m.panel->list()->model()->index(1, 0));
    ASSERT_FALSE(second.isEmpty());
    // The far end of a row that is not highlighted, away from its text.
    const QPoint point = viewport->mapTo(m.panel.get(), QPoint(second.right() - 12, second.center().y()));
    ASSERT_TRUE(panel.contains(point));
    const QColor surface = SearchPalette(SearchPalette::tokens(false)).surface.color();
    // The point was mapped to the panel because grab() renders the whole panel. rgb() leaves alpha
    // out of the comparison.
    EXPECT_EQ(m.panel->grab().toImage().pixelColor(point).rgb(), surface.rgb());
}

// Thousands of folders: the list holds them all, draws only what shows, and narrows them.
TEST(MoveNoteOverlay, AVaultOfThousandsOfFoldersListsAndNarrowsThemAll)
{
    MovePanel m(plan);
    // Padding to four digits turns 7 into "Folder 0007", so "folder 2999" can match one folder
    // only.
    for (int i = 0; i < 3000; ++i)
        QDir().mkpath(m.path(QStringLiteral("Many/Folder %1").arg(i, 4, 10, QLatin1Char('0'))));
    m.store->refreshFolderPaths();
    runQueued();
    // More than 3000, since "Many" and the fixture's own folders are listed as well.
    EXPECT_GT(m.titles().size(), 3000);
    EXPECT_LE(m.panel->list()->height(), MoveNoteOverlay::listMaximumHeight);
    m.type(QStringLiteral("folder 2999"));
    EXPECT_EQ(m.titles(), QStringList{QStringLiteral("Many/Folder 2999")});
    m.key(Qt::Key_Return);
    EXPECT_EQ(m.read(QStringLiteral("Many/Folder 2999/Plan.md")), "plan");
}
