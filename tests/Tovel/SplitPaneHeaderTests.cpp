/*
 * Checks the header above the second pane of a split window: the menu that picks its note, the
 * swap and close buttons, and the layout under a very long name. The tests write tabs, selection
 * and split note into a real store, act on the header, and read the outcome back from that store.
 * Menus are compared as plain lists of sections, cut at their separators. Each vault is declared
 * before the header that uses its store, so it is destroyed after it.
 */
#include "Tovel/Window/SplitPaneHeaderView.h"

#include "common/DiskVault.h"

#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The menu's sections by title, each with its items' texts.
QList<std::pair<QString, QStringList>> sections(const QMenu &menu)
{
    // A separator opens a section and the actions after it fall into that section. An action ahead
    // of the first separator belongs to none and is left out.
    QList<std::pair<QString, QStringList>> result;
    for (const QAction *action : menu.actions()) {
        if (action->isSeparator())
            result.append({action->text(), {}});
        else if (!result.isEmpty())
            result.last().second.append(action->text());
    }
    return result;
}

QAction *item(const QMenu &menu, const QString &section, const QString &text)
{
    // Reset at every separator, so a note of the same name in another section is not picked up.
    // Without a match the result is null, and the callers below trigger the result directly.
    bool inSection = false;
    for (QAction *action : menu.actions()) {
        if (action->isSeparator())
            inSection = action->text() == section;
        else if (inSection && action->text() == text)
            return action;
    }
    return nullptr;
}

// The names are out of order and differ in case: a case-sensitive sort would put "alpha" last,
// whereas the tests expect it first. The ampersand shows the menu's escaping, since Qt reads a
// single one as a shortcut mark and "&&" as the character itself.
struct HeaderVault : DiskVault {
    HeaderVault()
        : DiskVault({{QStringLiteral("Delta.md"), ""},
                     {QStringLiteral("alpha.md"), ""},
                     {QStringLiteral("Charlie & Co.md"), ""},
                     {QStringLiteral("Bravo.md"), ""}})
    {
    }
    // Every call turns the split on, even when no split note is given.
    void state(const QStringList &tabs, const std::optional<QString> &selected, const std::optional<QString> &split)
    {
        store->setOpenTabs(tabs);
        store->assignSelectedNoteID(selected);
        store->assignSplitNoteID(split);
        store->assignIsSplit(true);
    }
};

using Sections = QList<std::pair<QString, QStringList>>;

} // namespace

TEST(SplitPaneHeader, MenuListsOpenTabsAndTheRestOfTheVault)
{
    HeaderVault v;
    struct Case {
        const char *name;
        QStringList tabs;
        Sections expected;
    };
    // The pane shows Bravo in each case, so Bravo appears in no expected list. In "tabs", the four
    // notes less Bravo and the open Delta and alpha leave Charlie alone for "Vault".
    const Case cases[] = {
        // One tab, showing the pane's note: no "Open"; "Vault" has every other note by title, names verbatim.
        {"one tab", {"Bravo.md"}, {{"Vault", {"alpha", "Charlie && Co", "Delta"}}}},
        // Tabs in tab order; a tab whose note vanished is left out.
        {"tabs", {"Delta.md", "Gone.md", "Bravo.md", "alpha.md"}, {{"Open", {"Delta", "alpha"}}, {"Vault", {"Charlie && Co"}}}},
        // Every note open: no "Vault".
        {"all open", {"alpha.md", "Bravo.md", "Charlie & Co.md", "Delta.md"}, {{"Open", {"alpha", "Charlie && Co", "Delta"}}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        v.state(c.tabs, c.tabs.value(0), QStringLiteral("Bravo.md"));
        SplitPaneHeaderView header(*v.store, v.note(QStringLiteral("Bravo.md")));
        // The caller owns the returned menu. Being declared after the header, it is destroyed
        // first, so it could not be deleted a second time by the header as a parent.
        std::unique_ptr<QMenu> menu(header.makeMenu());
        EXPECT_EQ(sections(*menu), c.expected);
    }
    // A vault of one note with its tab open: an empty menu.
    DiskVault lone({{QStringLiteral("Only.md"), ""}});
    lone.store->setOpenTabs({"Only.md"});
    SplitPaneHeaderView header(*lone.store, lone.note(QStringLiteral("Only.md")));
    EXPECT_TRUE(std::unique_ptr<QMenu>(header.makeMenu())->actions().isEmpty());
}

TEST(SplitPaneHeader, MenuOpensOnClickAndPutsTheChosenNoteInTheSecondPane)
{
    HeaderVault v;
    v.state({"alpha.md", "Bravo.md"}, QStringLiteral("alpha.md"), QStringLiteral("Bravo.md"));
    SplitPaneHeaderView header(*v.store, v.note(QStringLiteral("Bravo.md")));
    header.resize(500, SplitPaneHeaderView::headerHeight);
    header.show();
    EXPECT_EQ(header.paneMenuButton()->toolTip(), QStringLiteral("Choose what this pane shows"));
    // The click has to return while the menu is still up, so the menu must open without blocking.
    // A menu run in its own event loop would hold the test here.
    QTest::mouseClick(header.paneMenuButton(), Qt::LeftButton, {}, QPoint(4, 4));
    QMenu *menu = header.openMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());

    // The selected note under "Open" changes nothing.
    item(*menu, QStringLiteral("Open"), QStringLiteral("alpha"))->trigger();
    EXPECT_EQ(v.store->splitNoteID(), std::optional<QString>(QStringLiteral("Bravo.md")));
    EXPECT_EQ(v.store->selectedNoteID(), std::optional<QString>(QStringLiteral("alpha.md")));

    // The same menu object is used for a second choice, since triggering an action from code does
    // not close its menu.
    item(*menu, QStringLiteral("Vault"), QStringLiteral("Delta"))->trigger();
    EXPECT_EQ(v.store->splitNoteID(), std::optional<QString>(QStringLiteral("Delta.md")));
    EXPECT_EQ(v.store->selectedNoteID(), std::optional<QString>(QStringLiteral("alpha.md")));
}

TEST(SplitPaneHeader, SwapAndCloseButtons)
{
    HeaderVault v;
    // Built before any state is set: the buttons have to act on what the store holds at the time
    // of the click.
    SplitPaneHeaderView header(*v.store, v.note(QStringLiteral("Bravo.md")));
    header.show();
    EXPECT_EQ(header.swapButton()->toolTip(), QStringLiteral("Swap panes"));
    EXPECT_EQ(header.closeButton()->toolTip(), QStringLiteral("Close Split"));

    // No selection, or the selected note already in the second pane: swapping changes nothing.
    for (const std::optional<QString> &selected : {std::optional<QString>(), std::optional<QString>(QStringLiteral("Bravo.md"))}) {
        // Set afresh in each pass, so that neither case depends on what the previous click left
        // behind.
        v.state({"alpha.md", "Bravo.md"}, selected, QStringLiteral("Bravo.md"));
        QTest::mouseClick(header.swapButton(), Qt::LeftButton);
        EXPECT_EQ(v.store->selectedNoteID(), selected);
        EXPECT_EQ(v.store->splitNoteID(), std::optional<QString>(QStringLiteral("Bravo.md")));
    }
    v.state({"alpha.md", "Bravo.md"}, QStringLiteral("alpha.md"), QStringLiteral("Bravo.md"));
    QTest::mouseClick(header.swapButton(), Qt::LeftButton);
    EXPECT_EQ(v.store->selectedNoteID(), std::optional<QString>(QStringLiteral("Bravo.md")));
    EXPECT_EQ(v.store->splitNoteID(), std::optional<QString>(QStringLiteral("alpha.md")));

    // Closing clears the split note as well as the flag, so no stale id stays behind.
    QTest::mouseClick(header.closeButton(), Qt::LeftButton);
    EXPECT_FALSE(v.store->isSplit());
    EXPECT_EQ(v.store->splitNoteID(), std::nullopt);
}

TEST(SplitPaneHeader, ALongNameStaysOnOneLine)
{
    // Eight repeats of 22 characters less the trailing space make 175, far too wide for the 420
    // pixels below.
    const QString name = QString(QStringLiteral("A very long note name ")).repeated(8).trimmed();
    DiskVault v({{name + QStringLiteral(".md"), ""}, {QStringLiteral("Short.md"), ""}});
    SplitPaneHeaderView header(*v.store, v.note(name + QStringLiteral(".md")));
    // The height of 200 is asked for on purpose: the header must keep its own height whatever it
    // is given.
    header.resize(420, 200);
    header.show();
    // Layout requests are posted events, so the geometry is out of date until they have run.
    QCoreApplication::processEvents();
    EXPECT_EQ(header.height(), SplitPaneHeaderView::headerHeight);
    QAbstractButton *label = header.paneMenuButton();
    EXPECT_EQ(label->height(), 22);
    // The name gives way (cut short on its one line) rather than pushing the buttons out.
    EXPECT_LT(label->width(), label->sizeHint().width());
    // right() is the last pixel inside the rectangle, so touching the swap button is still
    // allowed.
    EXPECT_LE(label->geometry().right(), header.swapButton()->x());
    // Keeps the margin at the right: with a width of 420 the close button may reach 410 at most.
    EXPECT_LE(header.closeButton()->geometry().right(), header.width() - 10);
}
