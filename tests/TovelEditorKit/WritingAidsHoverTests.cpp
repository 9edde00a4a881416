/*
 * Moves a simulated pointer over marked text and checks which card appears, what it says and where
 * it goes, then checks the menu offered for the same marks. Most tests build a WritingAidsHost,
 * and those that depend on analysed text call settle before looking up positions with
 * viewportPointOf. A menu action carries its mark in a box in its data, and the handlers read the
 * mark from there. Triggering an action writes to host.defaults, and the marks follow once the
 * scheduler and then the executor have run.
 */
#include "WritingAidsFixture.h"

#include "TovelEditorKit/WritingAidHoverCard.h"

#include <QAction>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

// Sends the move straight to the viewport, so no real cursor is needed. sendEvent returns after
// the event is handled, which is why callers can check the card on the next line.
void movePointer(WritingAidsHost &host, QPointF viewportPoint)
{
    QWidget *viewport = host.view->viewport();
    QMouseEvent move(QEvent::MouseMove, viewportPoint, viewport->mapToGlobal(viewportPoint), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
}

// Gives an empty list when there is no card or it is not a WritingAidHoverPanel, since
// qobject_cast returns null in both cases. Callers that take first() need a card to be showing.
QStringList cardLines(const WritingAidsHost &host)
{
    const auto *panel = qobject_cast<WritingAidHoverPanel *>(host.aids->hoverCard());
    return panel ? panel->lines() : QStringList();
}

TEST(WritingAidHover, OneCardPerMarkRestingMovingAndLeaving)
{
    // The run of line breaks leaves empty lines above “End”, which the test later uses as a spot
    // inside the view with no character under it.
    const QString text = QStringLiteral("We utilize it and it is very good. Next one.\n\n\n\nEnd");
    WritingAidsHost host(text);
    // With rhythm on, the sentence has a tint of its own, so a marked word lies on two marks at
    // once and the hover has to choose between them.
    host.defaults.setValue(WritingAidsSettings::tovel().rhythmKey(), true);
    host.settle();
    const qsizetype utilize = text.indexOf(u"utilize");
    const qsizetype very = text.indexOf(u"very");

    movePointer(host, host.viewportPointOf(utilize + 1));
    ASSERT_TRUE(host.aids->isHoverCardVisible());
    QWidget *card = host.aids->hoverCard();
    EXPECT_EQ(cardLines(host), (QStringList{"Complex word", "Try “use”", WritingAidHoverCard::hint}));
    EXPECT_EQ(host.aids->hoveredMark()->category, WritingAidCategory::complexWord); // the word wins over the rhythm tint
    // Offsets 1 and 3 are both inside “utilize”. The same widget must stay, as a card rebuilt on
    // each move would flicker.
    movePointer(host, host.viewportPointOf(utilize + 3));
    EXPECT_EQ(host.aids->hoverCard(), card);

    movePointer(host, host.viewportPointOf(very + 1));
    // The old pointer is only compared here, never dereferenced, because the first card may be
    // gone by now.
    EXPECT_NE(host.aids->hoverCard(), card);
    EXPECT_EQ(host.aids->hoveredMark()->category, WritingAidCategory::filler);

    // On the tint between the words: the sentence's rhythm.
    movePointer(host, host.viewportPointOf(text.indexOf(u"and") + 1));
    EXPECT_EQ(cardLines(host).first(), QStringLiteral("Sentence rhythm"));

    // Beside the glyphs, on an empty line: nothing.
    const QPointF blank = host.viewportPointOf(text.indexOf(u"End")) - QPointF(0, 30);
    EXPECT_EQ(host.aids->characterIndex(blank), std::nullopt);
    movePointer(host, blank);
    EXPECT_FALSE(host.aids->isHoverCardVisible());

    // Shows a card again first, since the blank spot has just hidden the last one and the leave
    // event would otherwise have nothing to hide.
    movePointer(host, host.viewportPointOf(very + 1));
    ASSERT_TRUE(host.aids->isHoverCardVisible());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(host.view->viewport(), &leave);
    EXPECT_FALSE(host.aids->isHoverCardVisible());
}

// Covers how a mark becomes a title and a detail. A suggestion with text wins over the reason, as
// “use” gives “Try “use””, while an empty suggestion counts as none. A reason that only repeats
// the title in other capitals is dropped, as with the passive case. The key “sentence-rhythm”
// gives a longSentence mark the rhythm title in place of its category's.
TEST(WritingAidHover, PresentationTitlesAndDetails)
{
    const struct {
        WritingAidCategory category;
        QString reason;
        std::optional<QString> suggestion;
        QString key;
        WritingAidHoverPresentation expected;
    } cases[] = {
        {WritingAidCategory::complexWord, "Complex: try a plain word", QStringLiteral("use"), "utilize", {"Complex word", "Try “use”"}},
        {WritingAidCategory::filler, "Filler: the sentence may not need it", std::nullopt, "very",
         {"Filler", "Filler: the sentence may not need it"}},
        {WritingAidCategory::passive, "POSSIBLE passive voice", std::nullopt, "was seen", {"Possible passive voice", ""}},
        {WritingAidCategory::custom, "", QStringLiteral(""), "synergy", {"Your pattern", ""}},
        {WritingAidCategory::longSentence, "Medium sentence · 14 words", std::nullopt, "sentence-rhythm",
         {"Sentence rhythm", "Medium sentence · 14 words"}},
        {WritingAidCategory::veryLongSentence, "Very long sentence: 40 words", std::nullopt, "",
         {"Very long sentence", "Very long sentence: 40 words"}},
    };
    for (const auto &c : cases) {
        WritingAidMark mark;
        mark.category = c.category;
        mark.reason = c.reason;
        mark.suggestion = c.suggestion;
        mark.key = c.key;
        EXPECT_EQ(WritingAidsController::hoverPresentation(mark), c.expected) << c.key.toStdString();
    }

    // Without a detail the card has two lines.
    WritingAidsHost host(QStringLiteral("It is good."));
    WritingAidHoverCard card;
    // The card is shown directly, without a mark or a pointer move; the host only supplies a view
    // for it.
    card.show({"Adverb", ""}, Qt::red, QPointF(300, 300), host.view.get());
    const auto *panel = qobject_cast<WritingAidHoverPanel *>(card.panel());
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->lines(), (QStringList{"Adverb", WritingAidHoverCard::hint}));
    EXPECT_GE(panel->width(), 175);
    EXPECT_GE(panel->height(), 48);
    // The card must not become the active window, or pointing at a word would take the keyboard
    // away from the text.
    EXPECT_FALSE(panel->isActiveWindow());
}

// The numbers for a 200 by 50 card: normally x is the pointer plus 14 and y is the pointer minus
// 66, so (500, 500) gives (514, 434). At x 1300 the right side would reach 1514, past 1400, so x
// becomes 1300 - 14 - 200 = 1086. At y 60 the top would be -6, above 25, so y becomes 60 + 14 =
// 74.
TEST(WritingAidHover, TheCardFlipsAtTheEdgesOfTheVisibleArea)
{
    const QRectF visible(0, 25, 1400, 875);
    const QSizeF size(200, 50);
    const struct {
        const char *name;
        QPointF pointer;
        QPointF topLeft;
    } cases[] = {
        {"open", {500, 500}, {514, 434}},          // right of and above the pointer
        {"right edge", {1300, 500}, {1086, 434}},  // flips left
        {"top", {500, 60}, {514, 74}},             // flips below
        {"top right", {1390, 40}, {1176, 54}},
        {"tiny screen", {10, 30}, {24, 44}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WritingAidHoverCard::frame(c.pointer, size, visible), QRectF(c.topLeft, size));
    }
    // Below the pointer, but never within 6 of the bottom.
    EXPECT_EQ(WritingAidHoverCard::frame({500, 40}, size, QRectF(0, 0, 1400, 80)).topLeft(), QPointF(514, 24));
}

// The reason heads the menu as a disabled title and a separator ends it. “Always Ignore” needs a
// key that names a word, so it is missing for an empty key and for the rhythm key. A custom mark
// has no “Turn Off” item. An ampersand in the key is doubled, because a single one in an action's
// text marks a shortcut letter.
TEST(WritingAidMenu, ItemsByKindOfMark)
{
    WritingAidsHost host(QStringLiteral("It is good."));
    const struct {
        const char *name;
        WritingAidCategory category;
        QString key;
        QStringList titles;
    } cases[] = {
        {"very long sentence", WritingAidCategory::veryLongSentence, "", {"Long", "Ignore Here", "Turn Off Long Sentences", ""}},
        {"filler", WritingAidCategory::filler, "very", {"Long", "Ignore Here", "Always Ignore “very”", "Turn Off Fillers", ""}},
        {"custom", WritingAidCategory::custom, "synergy", {"Long", "Ignore Here", "Always Ignore “synergy”", ""}},
        {"rhythm", WritingAidCategory::longSentence, "sentence-rhythm", {"Long", "Ignore Here", "Turn Off Sentence Rhythm", ""}},
        {"ampersand", WritingAidCategory::complexWord, "r&d", {"Long", "Ignore Here", "Always Ignore “r&&d”", "Turn Off Complex Words", ""}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        WritingAidMark mark;
        mark.category = c.category;
        mark.key = c.key;
        mark.reason = QStringLiteral("Long");
        const QList<QAction *> items = host.aids->menuItems(mark, host.view.get());
        QStringList titles;
        for (const QAction *item : items)
            titles.append(item->text());
        EXPECT_EQ(titles, c.titles);
        EXPECT_FALSE(items.first()->isEnabled());
        EXPECT_TRUE(items.last()->isSeparator());
        // Leaves out the title and the separator; with five items this checks indexes 1 to 3. Each
        // of those must carry the whole mark, as the handlers have nothing else to tell them what
        // was clicked.
        for (const QAction *item : items.mid(1, items.size() - 2))
            EXPECT_EQ(item->data().value<SharedWritingAidMarkBox>()->mark(), mark);
        qDeleteAll(items);
    }
}

TEST(WritingAidMenu, ActionsStoreTheirChoiceAndReanalyse)
{
    const QString text = QStringLiteral("It is very good and we commence. ") + QStringLiteral("word ").repeated(30).trimmed()
        + QStringLiteral(".\n\nEnd");
    WritingAidsHost host(text);
    host.settle();
    ASSERT_EQ(host.markedWords(), (QStringList{"very", "commence"}));
    const WritingAidsSettings &settings = WritingAidsSettings::tovel();

    QList<QAction *> items = host.aids->menuItems(host.viewportPointOf(text.indexOf(u"commence")), host.view.get());
    ASSERT_EQ(items.size(), 5);
    EXPECT_EQ(items[0]->text(), QStringLiteral("Complex: try “start && go”")); // Qt shows "&&" as one "&"
    EXPECT_EQ(items[2]->text(), QStringLiteral("Always Ignore “commence”"));
    items[2]->trigger();
    EXPECT_EQ(settings.ignored(host.defaults), QStringList{"commence"});
    // The order matters: the due timer is what queues the analysis, and only then does the
    // executor have a job to run. One pending job shows that the choice led to a single new
    // analysis.
    host.scheduler.runDue();
    EXPECT_EQ(host.executor.pendingBackground(), 1);
    host.executor.runAll();
    EXPECT_EQ(host.markedWords(), QStringList{"very"});

    items = host.aids->menuItems(host.viewportPointOf(text.indexOf(u"word") + 1), host.view.get());
    // Four items, not five: a mark for sentence length has no word that could always be ignored.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[2]->text(), QStringLiteral("Turn Off Long Sentences"));
    items[2]->trigger();
    // The stored value is optional, so this fails for a missing key as well as for true.
    EXPECT_EQ(host.defaults.boolValue(settings.key(WritingAidCategory::longSentence)), false);
    host.settle();
    EXPECT_EQ(host.tintBox(text.indexOf(u"word") + 1), nullptr);

    // Without a box on the sender nothing happens; off every mark there are no items.
    QAction bare(QStringLiteral("Ignore Here"));
    host.aids->ignoreHere(&bare);
    host.aids->turnOff(&bare);
    EXPECT_EQ(host.defaults.boolValue(settings.key(WritingAidCategory::filler)), std::nullopt);
    EXPECT_TRUE(host.aids->menuItems(host.viewportPointOf(1), host.view.get()).isEmpty());
}

} // namespace
