/*
 * Runs the command palette inside the main window and checks filtering, keyboard and pointer
 * highlighting, and the effect of running a command. The store holds the open overlay and the
 * query; the palette view shows them and sends typed text back. After setting the query or overlay
 * directly, a test calls flush() before it reads the widgets. A new Palette starts with an empty
 * query and the first row highlighted, and closing by Return, click or Escape leaves the next
 * opening in that same state.
 */
#include "MainWindowTestSupport.h"
#include "TovelTestSupport.h"

#include "Tovel/Overlay/CommandPaletteView.h"
#include "Tovel/Overlay/OverlayLayer.h"

#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The whole command table in display order. Tests count on the positions too: index 2 is Toggle
// inspector and the last is Open vault.
const QStringList allTitles{QStringLiteral("Create daily note"), QStringLiteral("Toggle graph panel"),
                            QStringLiteral("Toggle inspector"),  QStringLiteral("Open note..."),
                            QStringLiteral("New note"),          QStringLiteral("Show backlinks"),
                            QStringLiteral("Show properties"),   QStringLiteral("Show outline"),
                            QStringLiteral("Open vault...")};

// The main window over a small vault with the palette open and its field focused.
struct Palette : MainWindowFixture {
    Palette()
    {
        // Keyboard focus belongs to the active window, so without this hasFocus() on the palette's
        // field could fail.
        QApplication::setActiveWindow(&window);
        open();
    }
    void open()
    {
        store().setOverlay(VaultStore::Overlay::palette);
        flush();
    }
    // Looked up anew on each call because the layer's panel changes with the overlay. With another
    // overlay's panel the cast gives null, so the helpers below need the palette to be showing.
    CommandPaletteView *view() { return qobject_cast<CommandPaletteView *>(working()->findChild<OverlayLayer *>()->panel()); }
    QStringList titles()
    {
        QStringList list;
        for (const CommandPaletteRow *row : view()->rows())
            list.append(row->title());
        return list;
    }
    int highlighted() { return view()->highlightedIndex(); }
    // Asks the rows themselves rather than the index, so a second row left highlighted would show
    // up in the list.
    QStringList highlightedRows()
    {
        QStringList list;
        for (const CommandPaletteRow *row : view()->rows())
            if (row->isHighlighted())
                list.append(row->title());
        return list;
    }
    void key(Qt::Key key) { QTest::keyClick(view()->field(), key); }
    void type(const QString &text) { QTest::keyClicks(view()->field(), text); }
    // Null when the query filters the title out. Do not keep the pointer across typing, which
    // rebuilds the rows.
    CommandPaletteRow *row(const QString &title)
    {
        for (CommandPaletteRow *row : view()->rows())
            if (row->title() == title)
                return row;
        return nullptr;
    }
};

} // namespace

TEST(CommandPalette, QueriesNarrowTheTableByTitleInTableOrder)
{
    struct Case {
        QString query;
        QStringList titles;
    };
    // Matching ignores case and outer whitespace but treats the rest as one phrase: "show o" finds
    // Show outline, not Show properties, though that title holds both "show" and an "o".
    const QList<Case> cases{
        {QString(), allTitles},
        {QStringLiteral(" \t  \t"), allTitles},
        {QStringLiteral("note"), {QStringLiteral("Create daily note"), QStringLiteral("Open note..."), QStringLiteral("New note")}},
        {QStringLiteral("INSPECTOR"), {QStringLiteral("Toggle inspector")}},
        {QStringLiteral(" graph"), {QStringLiteral("Toggle graph panel")}},
        {QStringLiteral("\tshow o "), {QStringLiteral("Show outline")}},
        // Symbols and shortcut texts are not searched.
        {QStringLiteral("calendar"), {}},
        {QStringLiteral("ctrl"), {}},
    };
    Palette p;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        p.store().setOverlayQuery(c.query);
        flush();
        // The field keeps the query as given, spaces and tabs included; trimming applies to the
        // matching.
        EXPECT_EQ(p.view()->field()->text(), c.query);
        EXPECT_EQ(p.titles(), c.titles);
        EXPECT_EQ(p.view()->emptyText()->isVisible(), c.titles.isEmpty());
        EXPECT_EQ(p.view()->list()->isVisible(), !c.titles.isEmpty());
        if (!c.titles.isEmpty()) {
            // The rows and their 4-point margins, at most 300 points, inside the panel.
            const int rowsHeight = int(c.titles.size()) * p.view()->rows().first()->sizeHint().height() + 8;
            EXPECT_EQ(p.view()->list()->height(), std::min(rowsHeight, CommandPaletteView::listMaximumHeight));
            const QRect listInPanel(p.view()->list()->mapTo(p.view(), QPoint(0, 0)), p.view()->list()->size());
            EXPECT_TRUE(p.view()->rect().contains(listInPanel));
        }
    }
    EXPECT_EQ(p.view()->emptyText()->text(), QStringLiteral("No matching commands"));

    // Typed keys go to the store's query.
    p.store().setOverlayQuery(QString());
    // The last case left "ctrl" in the query, hence the reset before typing.
    p.type(QStringLiteral("NOTE"));
    EXPECT_EQ(p.store().overlayQuery(), QStringLiteral("NOTE"));
    EXPECT_EQ(p.titles().size(), 3);
}

TEST(CommandPalette, ShortcutBadgesInDesktopNotationOnSixCommands)
{
    Palette p;
    QMap<QString, QString> badges;
    for (const CommandPaletteRow *row : p.view()->rows()) {
        EXPECT_EQ(row->shortcut().has_value(), !row->badgeRect().isEmpty());
        if (row->shortcut())
            badges.insert(row->title(), *row->shortcut());
    }
    const QMap<QString, QString> expected{{QStringLiteral("Create daily note"), QStringLiteral("Ctrl+Shift+D")},
                                          {QStringLiteral("Toggle graph panel"), QStringLiteral("Ctrl+Alt+G")},
                                          {QStringLiteral("Toggle inspector"), QStringLiteral("Ctrl+Alt+I")},
                                          {QStringLiteral("Open note..."), QStringLiteral("Ctrl+O")},
                                          {QStringLiteral("New note"), QStringLiteral("Ctrl+N")},
                                          {QStringLiteral("Open vault..."), QStringLiteral("Ctrl+Shift+O")}};
    // Comparing whole maps also proves that the three Show commands carry no shortcut.
    EXPECT_EQ(badges, expected);
}

TEST(CommandPalette, UpAndDownWrapAndWithoutMatchesStayAtZero)
{
    Palette p;
    EXPECT_TRUE(p.view()->field()->hasFocus());
    EXPECT_EQ(p.highlighted(), 0);
    // Up from index 0 wraps to the last row, Down from there goes back to 0, and two more presses
    // reach index 2.
    p.key(Qt::Key_Up);
    EXPECT_EQ(p.highlightedRows(), QStringList{QStringLiteral("Open vault...")});
    p.key(Qt::Key_Down);
    EXPECT_EQ(p.highlighted(), 0);
    p.key(Qt::Key_Down);
    p.key(Qt::Key_Down);
    EXPECT_EQ(p.highlightedRows(), QStringList{QStringLiteral("Toggle inspector")});

    // Nothing matches, so there is no row count to wrap around: the index has to stay 0, and
    // Return below must leave the palette and its query alone.
    p.type(QStringLiteral("zzz"));
    for (const Qt::Key key : {Qt::Key_Up, Qt::Key_Down}) {
        p.key(key);
        EXPECT_EQ(p.highlighted(), 0);
    }
    p.key(Qt::Key_Return);
    EXPECT_EQ(p.store().overlay(), VaultStore::Overlay::palette);
    EXPECT_EQ(p.store().overlayQuery(), QStringLiteral("zzz"));
}

TEST(CommandPalette, PointerPicksARowAndTypingPutsTheHighlightBackOnTheFirst)
{
    Palette p;
    CommandPaletteRow *target = p.row(QStringLiteral("Show backlinks"));
    ASSERT_TRUE(target);
    QTest::mouseMove(target, target->rect().center());
    // Shifts the pointer three pixels within the row, so that the row sees movement and not just
    // the pointer's arrival.
    QTest::mouseMove(target, target->rect().center() + QPoint(3, 0));
    flush();
    EXPECT_EQ(p.highlightedRows(), QStringList{QStringLiteral("Show backlinks")});
    // The pointer stays where it is while the rows are made afresh under it.
    p.type(QStringLiteral("o"));
    flush();
    // Every title contains an "o", so Show backlinks is still listed. The highlight must go to the
    // first row all the same, even though a new row appears beneath the resting pointer.
    EXPECT_EQ(p.highlighted(), 0);
    EXPECT_EQ(p.highlightedRows(), QStringList{p.titles().value(0)});
}

TEST(CommandPalette, ReturnAndClickCloseThePaletteBeforeRunningTheCommand)
{
    Palette p;
    // Return: the switcher opens on an empty query, which it could not if closing came after.
    p.type(QStringLiteral("open note"));
    p.key(Qt::Key_Return);
    flush();
    EXPECT_EQ(p.store().overlay(), VaultStore::Overlay::switcher);
    EXPECT_TRUE(p.store().overlayQuery().isEmpty());

    p.open();
    CommandPaletteRow *graph = p.row(QStringLiteral("Toggle graph panel"));
    ASSERT_TRUE(graph);
    QTest::mouseClick(graph, Qt::LeftButton);
    flush();
    EXPECT_EQ(p.store().overlay(), VaultStore::Overlay::none);
    EXPECT_TRUE(p.store().isGraphShown());

    p.open();
    // Reopening starts on an empty query, so two presses go from index 0 to Toggle inspector.
    p.key(Qt::Key_Down);
    p.key(Qt::Key_Down);
    p.key(Qt::Key_Return);
    flush();
    EXPECT_TRUE(p.store().isInspectorShown());
}

TEST(CommandPalette, ShowCommandsPickTheTabAndKeepTheInspectorShown)
{
    using Tab = VaultStore::InspectorTab;
    // Starting with the inspector both shown and hidden tells setting from toggling: a toggle
    // would hide it in the first round.
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        Palette p;
        p.store().setInspectorTab(Tab::backlinks);
        p.store().setIsInspectorShown(shown);
        p.type(QStringLiteral("properties"));
        p.key(Qt::Key_Return);
        flush();
        EXPECT_EQ(p.store().inspectorTab(), Tab::properties);
        EXPECT_TRUE(p.store().isInspectorShown());
    }
}

TEST(CommandPalette, NewNoteTwiceTakesTheNextFreeTitle)
{
    Palette p;
    for (int i = 0; i < 2; ++i) {
        // The constructor opened the palette for the first round; running the command closed it
        // again.
        if (i > 0)
            p.open();
        p.type(QStringLiteral("new note"));
        p.key(Qt::Key_Return);
        flush();
    }
    EXPECT_TRUE(QFile::exists(p.vault.path(QStringLiteral("Untitled.md"))));
    // The first note has taken the plain title, so the second gets a number, which starts at 2.
    EXPECT_TRUE(QFile::exists(p.vault.path(QStringLiteral("Untitled 2.md"))));
    ASSERT_TRUE(p.store().selectedNote());
    EXPECT_EQ(p.store().selectedNote()->title(), QStringLiteral("Untitled 2"));
}

TEST(CommandPalette, EscapeClosesAndTheNextOpeningStartsOnTheFirstRow)
{
    Palette p;
    p.type(QStringLiteral("o"));
    // Moves off the first row, so that index 0 after reopening proves a reset.
    p.key(Qt::Key_Down);
    EXPECT_EQ(p.highlighted(), 1);
    p.key(Qt::Key_Escape);
    flush();
    EXPECT_EQ(p.store().overlay(), VaultStore::Overlay::none);
    EXPECT_TRUE(p.store().overlayQuery().isEmpty());
    p.open();
    EXPECT_EQ(p.highlighted(), 0);
    EXPECT_TRUE(p.view()->field()->text().isEmpty());
    EXPECT_TRUE(p.view()->field()->hasFocus());
    EXPECT_EQ(p.titles(), allTitles);
}
