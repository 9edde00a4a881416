/*
 * Drives the slash-command and wikilink popups of an editor pane by calling their triggers and key
 * handler directly. A trigger sets a partial and shows a popup; keys then move the highlight,
 * commit or cancel. A slash commit leaves its payload in static fields of TovelNSTextView and
 * sends an action name, while a wikilink choice goes to a callback with the title. The statics
 * outlive a pane, so the fixture clears them after a test. The pane's screen frame is measured in
 * scheduled work, so the geometry test runs the queue before it reads positions.
 */
#include "Tovel/Editor/EditorPanePopups.h"

#include "Tovel/Editor/CompletionPopupRow.h"
#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/WikilinkPopup.h"
#include "TovelCore/Index/NoteIndex.h"
#include "common/DiskVault.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using SlashCommand = SlashCommandView::SlashCommand;
using Key = AutocompleteKey;

// An editor pane on a small vault, on the manual scheduler; commands the popups send are recorded
// and, where a test says so, carried out by the pane's text view.
struct PopupTest : ::testing::Test {
    DiskVault vault{{{QStringLiteral("Plan.md"), "Hello"},
                     {QStringLiteral("Meeting Notes.md"), ""},
                     {QStringLiteral("Projects/Planet.md"), ""}}};
    ManualScheduler &queue = vault.harness.scheduler;
    std::unique_ptr<EditorView> pane;
    QStringList sent;
    QStringList linked;
    // While false, a sent command is recorded and not carried out, so the pending payload stays
    // there for the test to read.
    bool perform = false;

    // Installs the index of the notes as loaded, as the store does after a load.
    void settle() { vault.store->setIndex(std::make_shared<NoteIndex>(vault.store->notes())); }
    EditorPanePopups &open()
    {
        // The index goes in before the pane is built, so the first wikilink trigger already has
        // titles to match.
        settle();
        pane = std::make_unique<EditorView>(*vault.store, vault.note("Plan.md"), std::nullopt);
        pane->resize(900, 700);
        EditorPanePopups &popups = *pane->popups();
        // Reads perform at the time of the call, so a test may set it after open().
        popups.sendAction = [this](const QString &command) {
            sent.append(command);
            if (perform)
                pane->textView()->respondToCommand(command, {});
        };
        popups.completeWikilink = [this](const QString &title) { linked.append(title); };
        return popups;
    }
    EditorPanePopups &popups() { return *pane->popups(); }
    // Where the popup's frame sits in the pane.
    QPoint popupOrigin(QWidget *view, PopupMenuChrome *chrome) const
    {
        // Sums three nested offsets: the view in the pane, the chrome in the view, and the popup's
        // rectangle in the chrome. It holds as long as the widgets are nested this way.
        return view->pos() + chrome->pos() + chrome->popupRect().topLeft();
    }
    void TearDown() override
    {
        pane.reset();
        // Static fields: a value left here would show up in the next test.
        TovelNSTextView::pendingSlashPartial.reset();
        TovelNSTextView::pendingBlockFormat.reset();
        TovelNSTextView::pendingInsertion.reset();
        // Objects queued with deleteLater wait for an event loop, which does not run between
        // tests; this deletes them while the vault still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace

TEST_F(PopupTest, ArrowsWrapAroundTheRowsAndEscapeCloses)
{
    // "date" gives three rows: Up from row 0 wraps to 2, Down from there wraps to 0, and the next
    // Down gives 1.
    open().slashTrigger(QStringLiteral("date"), {});
    ASSERT_TRUE(popups().slashView());
    EXPECT_TRUE(popups().handleAutocompleteKey(Key::up));
    EXPECT_EQ(popups().slashIndex(), 2);
    EXPECT_TRUE(popups().slashView()->rows().at(2)->isHighlighted());
    EXPECT_TRUE(popups().handleAutocompleteKey(Key::down));
    EXPECT_EQ(popups().slashIndex(), 0);
    EXPECT_TRUE(popups().handleAutocompleteKey(Key::down));
    EXPECT_EQ(popups().slashIndex(), 1);

    // The slash popup is not dismissed first. Its partial and its index 1 survive underneath,
    // though its view goes away while the wikilink popup is up.
    popups().wikilinkTrigger(QStringLiteral("pla"), {});
    const int n = int(popups().wikilinkRows().size());
    ASSERT_GT(n, 1);
    EXPECT_TRUE(popups().handleAutocompleteKey(Key::up));
    EXPECT_EQ(popups().autocompleteIndex(), n - 1);
    EXPECT_TRUE(popups().handleAutocompleteKey(Key::down));
    EXPECT_EQ(popups().autocompleteIndex(), 0);
    // The wikilink popup takes the keys while both partials are set.
    EXPECT_EQ(popups().slashIndex(), 1);
    EXPECT_TRUE(popups().wikilinkView() && popups().wikilinkView()->isVisibleTo(pane.get()));
    EXPECT_FALSE(popups().slashView());

    // Cancel closes one popup at a time: first the wikilink list, which brings the slash view
    // back, then the slash popup. With neither partial set, the next key is refused and so left to
    // the editor.
    EXPECT_TRUE(popups().handleAutocompleteKey(Key::cancel));
    EXPECT_FALSE(popups().autocompletePartial());
    EXPECT_TRUE(popups().slashView());
    EXPECT_TRUE(popups().handleAutocompleteKey(Key::cancel));
    EXPECT_FALSE(popups().slashPartial());
    EXPECT_FALSE(popups().slashView());
    EXPECT_FALSE(popups().handleAutocompleteKey(Key::down));
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(PopupTest, AnOpenPopupKeepsItsHighlightWhileTheUserTypesAndAReopenedOneStartsAtTheTop)
{
    // Two Downs reach row 2. A new partial on the open popup keeps that index; after a dismiss the
    // same partial starts again at 0.
    open().slashTrigger(QString(), {});
    popups().handleAutocompleteKey(Key::down);
    popups().handleAutocompleteKey(Key::down);
    popups().slashTrigger(QStringLiteral("c"), {});
    EXPECT_EQ(popups().slashIndex(), 2);
    popups().slashDismiss();
    popups().slashTrigger(QStringLiteral("c"), {});
    EXPECT_EQ(popups().slashIndex(), 0);

    popups().wikilinkTrigger(QString(), {});
    popups().handleAutocompleteKey(Key::down);
    popups().wikilinkTrigger(QStringLiteral("p"), {});
    EXPECT_EQ(popups().autocompleteIndex(), 1);
}

TEST_F(PopupTest, AHighlightPastAShrunkenListCommitsTheLastRow)
{
    // Five Downs from the top store index 5. "emphasis" leaves two rows, so the commit must bring
    // 5 back to the last valid row, 1, instead of reading past the list.
    open().slashTrigger(QString(), {});
    for (int i = 0; i < 5; ++i)
        popups().handleAutocompleteKey(Key::down);
    popups().slashTrigger(QStringLiteral("emphasis"), {});
    EXPECT_TRUE(popups().handleAutocompleteKey(Key::commit));
    EXPECT_EQ(sent, QStringList{"tovelInsertSlashText:"});
    ASSERT_TRUE(TovelNSTextView::pendingInsertion);
    // Italic, the last of the two matches.
    EXPECT_EQ(TovelNSTextView::pendingInsertion->text, "**");
    // Offset 1 puts the caret between the two asterisks.
    EXPECT_EQ(TovelNSTextView::pendingInsertion->caretOffset, 1);
    EXPECT_EQ(TovelNSTextView::pendingSlashPartial, "emphasis");
    EXPECT_FALSE(popups().slashPartial());
}

TEST_F(PopupTest, ACommandBecomesItsPayloadAndAction)
{
    struct Case {
        SlashCommand command;
        const char *action;
        std::optional<QString> blockFormat;
        std::optional<SlashInsertion> insertion;
    };
    // A command that carries nothing but text to insert, so its expected caret comes from the "|"
    // marks in that text.
    const auto insertion = [](const QString &text) { return SlashCommand{{}, "x", "x", text, std::nullopt, {}, std::nullopt}; };
    // The first "|" gives the caret's place and the marks are taken out. "<u>|</u>|" becomes
    // "<u></u>" with offset 3, the length of "<u>"; "abc" has no mark, so the caret goes to its
    // end, also 3.
    const QList<Case> cases = {
        {SlashCommandView::matches("Heading 2").value(0), "tovelRunSlashCommand:", QStringLiteral("heading2"), std::nullopt},
        {SlashCommandView::matches("Line Break").value(0), "tovelSlashLineBreak:", std::nullopt, std::nullopt},
        {SlashCommandView::matches("Footnote").value(0), "tovelSlashFootnote:", std::nullopt, std::nullopt},
        {insertion(QStringLiteral("abc")), "tovelInsertSlashText:", std::nullopt, SlashInsertion{"abc", 3}},
        {insertion(QStringLiteral("<u>|</u>|")), "tovelInsertSlashText:", std::nullopt, SlashInsertion{"<u></u>", 3}},
        // Characters outside the Basic Multilingual Plane take two UTF-16 units each.
        {insertion(QString::fromUtf16(u"\U0001F600\U0001F600|x")), "tovelInsertSlashText:", std::nullopt,
         SlashInsertion{QString::fromUtf16(u"\U0001F600\U0001F600x"), 4}},
    };
    open();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        sent.clear();
        // Cleared for each case, or a payload left by the one before could pass for this one's.
        TovelNSTextView::pendingBlockFormat.reset();
        TovelNSTextView::pendingInsertion.reset();
        // Running a command closes the popup, and a closed popup ignores commands, so each case
        // needs a fresh trigger.
        popups().slashTrigger(QStringLiteral("typed"), {});
        popups().runSlashCommand(c.command);
        EXPECT_EQ(sent, QStringList{c.action});
        EXPECT_EQ(TovelNSTextView::pendingSlashPartial, "typed");
        EXPECT_EQ(TovelNSTextView::pendingBlockFormat, c.blockFormat);
        EXPECT_EQ(TovelNSTextView::pendingInsertion.has_value(), c.insertion.has_value());
        if (c.insertion && TovelNSTextView::pendingInsertion) {
            EXPECT_EQ(TovelNSTextView::pendingInsertion->text, c.insertion->text);
            EXPECT_EQ(TovelNSTextView::pendingInsertion->caretOffset, c.insertion->caretOffset);
        }
    }
    // Once the popup has closed, a late choice does nothing.
    sent.clear();
    // Emptied first, so that a late call writing it again would be seen.
    TovelNSTextView::pendingSlashPartial.reset();
    popups().runSlashCommand(cases.first().command);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_FALSE(TovelNSTextView::pendingSlashPartial);
}

TEST_F(PopupTest, ChoosingACalloutWritesItsTwoLinesWithTheCaretAfterTheQuoteMark)
{
    open();
    perform = true;
    // Selects the five characters of "Hello", so the typed text replaces the whole note.
    pane->textView()->setSelectedRange({0, 5});
    QTest::keyClicks(pane->textView(), "/callout: note");
    ASSERT_EQ(pane->textView()->string(), "/callout: note");
    // The partial is what was typed after the slash. The commit replaces that text together with
    // the slash, which is why nothing of it remains below.
    popups().slashTrigger(QStringLiteral("callout: note"), {});
    EXPECT_TRUE(popups().handleAutocompleteKey(Key::commit));
    EXPECT_EQ(pane->textView()->string(), "> [!note] Note\n> ");
    // "> [!note] Note" is 14 characters, the line break makes 15, and "> " ends at 17.
    EXPECT_EQ(pane->textView()->selectedRange(), TextRange(17, 0));
}

TEST_F(PopupTest, WikilinkChoicesLinkTheTitleAndACreateRowCreatesNoNote)
{
    // The blanks around the query are ignored, so it equals an existing title and no create row is
    // offered.
    open().wikilinkTrigger(QStringLiteral("  Plan  "), {});
    const QList<WikilinkRow> rows = popups().wikilinkRows();
    EXPECT_EQ(rows.value(0).title, "Plan");
    EXPECT_FALSE(rows.last().isCreate);

    // No title matches, so the create row stands alone, and with nothing above it there is no
    // divider.
    popups().wikilinkTrigger(QStringLiteral("Roadmap"), {});
    ASSERT_EQ(popups().wikilinkRows().size(), 1);
    const CompletionPopupRow *create = popups().wikilinkView()->rows().value(0);
    ASSERT_TRUE(create);
    EXPECT_EQ(create->text(), QString::fromUtf16(u"Create \u201CRoadmap\u201D"));
    EXPECT_EQ(create->symbol(), "plus.circle");
    EXPECT_FALSE(create->hasDividerAbove());
    // Counted before the commit, to show that choosing the create row just hands the title to the
    // callback and leaves the store as it was.
    const qsizetype notes = vault.store->notes().size();
    EXPECT_TRUE(popups().handleAutocompleteKey(Key::commit));
    EXPECT_EQ(linked, QStringList{"Roadmap"});
    EXPECT_FALSE(popups().autocompletePartial());
    EXPECT_FALSE(popups().wikilinkView());
    EXPECT_EQ(vault.store->notes().size(), notes);

    // "Plane" matches Planet but equals no title, so the list has both a match and, last, a create
    // row set off by a divider.
    popups().wikilinkTrigger(QStringLiteral("Plane"), {});
    const QList<CompletionPopupRow *> shown = popups().wikilinkView()->rows();
    ASSERT_GE(shown.size(), 2);
    EXPECT_TRUE(shown.last()->hasDividerAbove());
    QTest::mouseClick(shown.first(), Qt::LeftButton);
    EXPECT_EQ(linked.last(), "Planet");
    EXPECT_FALSE(popups().autocompletePartial());
}

TEST_F(PopupTest, EscapeIsLeftToTheEditorWhenTheWikilinkListIsEmpty)
{
    // Declared before the local pane, so the store the popups use is destroyed after that pane.
    DiskVault empty{{}};
    QWidget pane;
    EditorPanePopups &popups = *new EditorPanePopups(&pane, *empty.store, empty.harness.scheduler);
    // No notes and an empty query give neither a match nor a create row. Cancel then returns false
    // and the partial stays set.
    popups.wikilinkTrigger(QString(), {});
    EXPECT_TRUE(popups.wikilinkRows().isEmpty());
    EXPECT_FALSE(popups.handleAutocompleteKey(Key::cancel));
    EXPECT_TRUE(popups.autocompletePartial());
}

TEST_F(PopupTest, ThePopupHeightCountsOneToEightRows)
{
    // The heights fit 33 plus 25 for each row: 58 for one, 108 for three, 233 for eight. Zero rows
    // are measured as one, and anything above eight as eight.
    EXPECT_EQ(EditorPanePopups::popupHeight(0), 58);
    EXPECT_EQ(EditorPanePopups::popupHeight(1), 58);
    EXPECT_EQ(EditorPanePopups::popupHeight(3), 108);
    EXPECT_EQ(EditorPanePopups::popupHeight(8), 233);
    EXPECT_EQ(EditorPanePopups::popupHeight(43), 233);
}

TEST_F(PopupTest, ThePopupSitsUnderTheCaretAndFollowsThePaneOnTheScreen)
{
    open();
    // Not measured yet: the top-leading corner.
    popups().slashTrigger(QString(), QRectF(500, 500, 2, 16));
    EXPECT_EQ(popupOrigin(popups().slashView(), popups().slashView()->chrome()), QPoint(0, 0));

    pane->move(40, 60);
    pane->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(pane.get()));
    // Showing the pane does not measure it yet; the frame is null until the scheduled work has
    // run.
    EXPECT_TRUE(popups().editorScreenFrame().isNull());
    queue.runDue();
    const QRectF frame = popups().editorScreenFrame();
    ASSERT_EQ(frame.size(), QSizeF(900, 700));
    EXPECT_EQ(frame.topLeft(), QPointF(pane->mapToGlobal(QPoint(0, 0))));

    const QRectF caret(frame.x() + 100, frame.y() + 50, 2, 16);
    popups().slashTrigger(QString(), caret);
    // The caret is 100 across and 50 down in the pane. Its height of 16 and a gap of 6 put the
    // popup at 50 + 16 + 6 = 72.
    EXPECT_EQ(popupOrigin(popups().slashView(), popups().slashView()->chrome()), QPoint(100, 72));

    // The caret's screen rectangle stays put while the window moves away from it.
    pane->move(pane->pos() + QPoint(30, 20));
    // Delivers the pane's move first, then runs the work it scheduled. The caret rectangle is in
    // screen coordinates, so moving the pane by (30, 20) shifts the popup from (100, 72) to (70,
    // 52) within it.
    QCoreApplication::processEvents();
    queue.runDue();
    EXPECT_EQ(popups().editorScreenFrame().topLeft(), frame.topLeft() + QPointF(30, 20));
    EXPECT_EQ(popupOrigin(popups().slashView(), popups().slashView()->chrome()), QPoint(70, 52));

    // Near the bottom the popup goes above the caret.
    // (Taller than the pane's least height, which the formatting bar raises.)
    pane->resize(900, 400);
    QCoreApplication::processEvents();
    queue.runDue();
    EXPECT_EQ(popups().editorScreenFrame().height(), 400);
    // The pane's origin has moved by (30, 20), so this caret is at (100, 350) inside it. Below the
    // caret the popup would end at 372 + 233 = 605, past the height of 400; above it, with a gap
    // of 8, it starts at 109.
    popups().slashTrigger(QString(), QRectF(frame.x() + 130, frame.y() + 20 + 350, 2, 16));
    EXPECT_EQ(popupOrigin(popups().slashView(), popups().slashView()->chrome()).y(), 350 - 8 - 233);
}

TEST_F(PopupTest, TheWikilinkPopupRedrawsWhenTheStoreInstallsANewIndex)
{
    // No such note exists yet, so the one row is the create row.
    open().wikilinkTrigger(QStringLiteral("Roadmap"), {});
    ASSERT_EQ(popups().wikilinkView()->rows().size(), 1);
    vault.write(QStringLiteral("Roadmap.md"), "");
    vault.load();
    // Installing the index is what refreshes the open popup: no trigger follows, yet the create
    // row gives way to the new note's own row.
    settle();
    const QList<CompletionPopupRow *> rows = popups().wikilinkView()->rows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first()->text(), "Roadmap");
}
