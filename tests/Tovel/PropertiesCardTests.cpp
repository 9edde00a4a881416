/*
 * Drives the properties card with simulated keys, clicks and focus changes, then checks both the
 * widgets and the bytes that reach the note's file. The fixture puts a small vault on disk and
 * shows one card at a time in a real window. A test usually opens a note, acts on a control looked
 * up by row key, lets posted events run, and reads the file back once the store's background
 * writes are finished. Controls can be replaced when a value changes kind, so the tests look them
 * up by key again after most steps. Later tests cover source mode, adding a property, and the card
 * inside an editor pane that saves the same file.
 */
#include "Tovel/Editor/EditorView.h"
#include "Tovel/Properties/PropertiesCardView.h"
#include "Tovel/Properties/PropertyCardWidgets.h"
#include "Tovel/Properties/PropertyDateFormats.h"
#include "TovelCore/Daily/DateFormat.h"
#include "common/DiskVault.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

// The keys are in the order the rows must appear, and the values are chosen to call for different
// controls: plain text, a tick, a date, a date with time, a list and two links. Other.md is in the
// vault, so "ref" can be followed, while no note matches "Missing".
const QByteArray cardNote = "---\ntitle: Hello\ndone: true\ndue: 2024-01-02\nwhen: 2024-01-02 10:30\ntags: [a, b]\n"
                            "ref: [[Other]]\nbroken: [[Missing]]\nstatus: draft\n---\nBody text\n";

// Holds the vault, the window and the card for one test. Members are destroyed in reverse order,
// so the card and the line edit go before the window that is their Qt parent, and the store
// outlives them all.
struct CardTest : ::testing::Test {
    // The counts matter to the suggestion tests. "done" and "doing" are status values outside
    // Card.md, "mood" is used in two notes, and "Stage" in one. Nested.md adds maps of two and
    // three levels and a block of text that has no keys of its own.
    DiskVault vault{{{QStringLiteral("Card.md"), cardNote},
                     {QStringLiteral("Other.md"), "---\nstatus: done\nmood: calm\n---\nx"},
                     {QStringLiteral("Third.md"), "---\nstatus: doing\nmood: calm\nStage: 1\n---\ny"},
                     {QStringLiteral("Nested.md"), "---\nauthor:\n  name: Ann\n  site: blog\n  live: true\n"
                                                   "a_rather_long_parent:\n  and_a_long_child:\n    leaf: x\n"
                                                   "notes: |\n  line one\n  line two\n---\nBody\n"},
                     {QStringLiteral("Plain.md"), "Just a body\n"}}};
    QWidget window;
    // The window is the Qt parent, yet this pointer owns the card. Deleting the card here also
    // takes it out of the window's child list, so the window does not delete it a second time.
    std::unique_ptr<PropertiesCardView> card;
    QLineEdit elsewhere{&window};

    CardTest()
    {
        vault.store->rebuildDerivedIndexes();
        window.resize(640, 900);
        // The line edit starts at y 860, below the card's bottom edge at 850, so the two never
        // overlap.
        elsewhere.setGeometry(0, 860, 100, 20);
        window.show();
        // Qt gives keyboard focus to widgets of the active window, and the hasFocus() checks as
        // well as commits on focus loss depend on that.
        QApplication::setActiveWindow(&window);
    }
    // Shows a card for the note, in source mode if asked. A second call builds the new card before
    // the old one is destroyed, and references or control pointers from the old card are dead
    // afterwards.
    PropertiesCardView &open(const QString &id, bool source = false)
    {
        card = std::make_unique<PropertiesCardView>(*vault.store, vault.note(id), source, &window);
        card->setGeometry(0, 0, 640, 850);
        card->show();
        settle();
        return *card;
    }
    // Runs posted work to a standstill. Deferred deletes are sent explicitly because
    // processEvents() alone may leave them queued, and three rounds let work that was posted by an
    // earlier round run as well.
    static void settle()
    {
        for (int i = 0; i < 3; ++i) {
            QApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // The file once the store's queued writes are done.
    QString file(const QString &id) const
    {
        // The wait must come before the read, or the test could see the file as it was before the
        // last queued write.
        vault.store->finishBackgroundWrites();
        return QString::fromUtf8(vault.read(id));
    }
    // Replaces the field's text by typing, as a user would.
    static void type(QLineEdit *field, const QString &text)
    {
        // Clears the old text with a key press instead of setText(), because a line edit reports
        // key input as a user's edit and a programmatic change as something else.
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    // Moves the focus away without sending a mouse event. Losing focus is the signal under test,
    // and settle() then lets the card react to it.
    void clickElsewhere()
    {
        elsewhere.setFocus();
        settle();
    }
    void TearDown() override
    {
        // Drops the card while the store and window still exist, then runs whatever its
        // destruction has posted.
        card.reset();
        settle();
    }
};

// Builds the row key of a nested value with the card's own joining function, so the tests need not
// know the separator. For example, leaf({"author", "name"}) names the row for "name" under
// "author".
QString leaf(const QStringList &path)
{
    return PropertiesCardView::separatorKey(path);
}

} // namespace

// ---- The card and its rows

TEST_F(CardTest, NoteWithoutPropertiesShowsHeaderAndAddRowOnly)
{
    open(QStringLiteral("Plain.md"));
    EXPECT_TRUE(card->rowKeys().isEmpty());
    QStringList labels;
    // Hidden labels may exist as children, so the filter keeps those that would show if the card
    // itself is shown.
    for (QLabel *label : card->findChildren<QLabel *>())
        if (label->isVisibleTo(card.get()))
            labels.append(label->text());
    EXPECT_TRUE(labels.contains(QStringLiteral("PROPERTIES")));
    EXPECT_TRUE(labels.contains(QStringLiteral("Add property")));
    EXPECT_EQ(card->modeButton()->toolTip(), QStringLiteral("Edit the YAML"));
}

// Checks that the value's text decides the control. No type is declared in the note: "true" gives
// a checkbox, "2024-01-02" a date, and "[[Other]]" a link.
TEST_F(CardTest, RowsInBlockOrderWithAControlPerKind)
{
    open(QStringLiteral("Card.md"));
    EXPECT_EQ(card->rowKeys(), (QStringList{"title", "done", "due", "when", "tags", "ref", "broken", "status"}));
    const QList<std::pair<QString, QString>> controls{{"title", "PropertyTextEditor"}, {"done", "PropertyCheckbox"},
                                                      {"due", "PropertyDate"},         {"when", "PropertyDateTime"},
                                                      {"tags", "PropertyChips"},       {"ref", "PropertyLink"}};
    for (const auto &[key, name] : controls)
        EXPECT_EQ(card->control(key)->objectName(), name) << key.toStdString();
    // The tick is read through a Qt property by name, so the test needs no knowledge of the
    // checkbox's class.
    EXPECT_EQ(card->control("done")->property("ticked").toBool(), true);
    const auto *date = static_cast<QDateTimeEdit *>(card->control("due"));
    EXPECT_EQ(date->date(), QDate(2024, 1, 2));
    EXPECT_TRUE(date->calendarPopup());
    // A date and time written the short way shows its own moment.
    const auto *moment = static_cast<QDateTimeEdit *>(card->control("when"));
    EXPECT_EQ(moment->dateTime(), QDateTime(QDate(2024, 1, 2), QTime(10, 30)));
    // One label for each list item, here "a" and "b".
    EXPECT_EQ(card->control("tags")->findChildren<QLabel *>().size(), 2);
}

// Pins down which texts count as a moment and which instant they mean. A text without an offset is
// local time, and one with an offset is that exact instant.
TEST(PropertyDateFormats, WrittenMomentsReadEveryDateTimeForm)
{
    const QTimeZone here = QTimeZone::systemTimeZone();
    const QDate day(2024, 1, 2);
    // Offsets are subtracted to reach UTC: 10:30 at +0130 is 09:00, and 10:30 at -05:00 is 15:30.
    // The fraction .25 means 250 milliseconds. 30 February, hour 25, a date without a time and
    // plain words give no value, not a corrected one.
    const QList<std::pair<QString, std::optional<QDateTime>>> cases{
        {QStringLiteral("2024-01-02 10:30"), QDateTime(day, QTime(10, 30), here)},
        {QStringLiteral("2024-01-02T10:30:15"), QDateTime(day, QTime(10, 30, 15), here)},
        {QStringLiteral("2024-01-02 10:30:15.25"), QDateTime(day, QTime(10, 30, 15, 250), here)},
        {QStringLiteral("2024-01-02T10:30Z"), QDateTime(day, QTime(10, 30), QTimeZone::utc())},
        {QStringLiteral("2024-01-02 10:30 +0130"), QDateTime(day, QTime(9, 0), QTimeZone::utc())},
        {QStringLiteral("2024-01-02T10:30:00-05:00"), QDateTime(day, QTime(15, 30), QTimeZone::utc())},
        {QStringLiteral("2024-02-30 10:30"), std::nullopt},
        {QStringLiteral("2024-01-02 25:30"), std::nullopt},
        {QStringLiteral("2024-01-02"), std::nullopt},
        {QStringLiteral("soon"), std::nullopt},
    };
    for (const auto &[text, expected] : cases) {
        const std::optional<QDateTime> read = PropertyDateFormats::writtenMoment(text);
        // This has to stop the test on a mismatch, because the comparison below dereferences the
        // result whenever a value is expected.
        ASSERT_EQ(read.has_value(), expected.has_value()) << text.toStdString();
        // Both sides are turned into UTC, so the instants are compared and the way each one stores
        // its zone plays no part.
        if (expected)
            EXPECT_EQ(read->toUTC(), expected->toUTC()) << text.toStdString();
    }
}

// No Return and no focus change is sent here. Once the typed text reads as another kind, the card
// swaps the text field for the matching control, and the value must reach the file although the
// field that held it is gone.
TEST_F(CardTest, TypingSwitchesTheControlAndWritesWhenTheFieldGoesAway)
{
    open(QStringLiteral("Card.md"));
    type(card->field("title"), QStringLiteral("true"));
    EXPECT_EQ(card->control("title")->objectName(), QStringLiteral("PropertyCheckbox"));
    EXPECT_TRUE(card->control("title")->property("ticked").toBool());
    EXPECT_TRUE(file("Card.md").contains("\ntitle: true\n"));

    // The same happens with a date: after the last digit the text reads as 4 March 2024, and the
    // row turns into a date control.
    type(card->field("status"), QStringLiteral("2024-03-04"));
    EXPECT_EQ(card->control("status")->objectName(), QStringLiteral("PropertyDate"));
    EXPECT_TRUE(file("Card.md").contains("\nstatus: 2024-03-04\n"));
}

TEST_F(CardTest, ReturnWritesOnlyAChangedText)
{
    open(QStringLiteral("Card.md"));
    // The snapshot is compared byte for byte, so even a rewrite that merely changes quoting or
    // spacing elsewhere in the file would fail.
    const QString before = file("Card.md");
    card->field("status")->setFocus();
    // Return and the following loss of focus are both moments to commit. With the text still equal
    // to the stored value, neither may touch the file.
    QTest::keyClick(card->field("status"), Qt::Key_Return);
    clickElsewhere();
    EXPECT_EQ(file("Card.md"), before);
    // Written as typed: the card neither trims nor quotes.
    type(card->field("status"), QStringLiteral("final: yes "));
    QTest::keyClick(card->field("status"), Qt::Key_Return);
    // Two spellings pass, the bare text or the same text in double quotes. Both keep the space
    // after "yes", which is the part that trimming would lose.
    EXPECT_TRUE(file("Card.md").contains("\nstatus: final: yes \n") || file("Card.md").contains("status: \"final: yes \""))
        << file("Card.md").toStdString();
}

// Clicks twice to go from true to false and back. The control is fetched again after each click,
// since the row may have been rebuilt with a new checkbox.
TEST_F(CardTest, CheckboxWritesTheOppositeValue)
{
    open(QStringLiteral("Card.md"));
    QTest::mouseClick(card->control("done"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(file("Card.md").contains("\ndone: false\n"));
    EXPECT_FALSE(card->control("done")->property("ticked").toBool());
    QTest::mouseClick(card->control("done"), Qt::LeftButton);
    settle();
    EXPECT_TRUE(file("Card.md").contains("\ndone: true\n"));
}

TEST_F(CardTest, PickingADateWritesTheFullFormAtOnce)
{
    open(QStringLiteral("Card.md"));
    auto *picker = static_cast<QDateTimeEdit *>(card->control("when"));
    const QDateTime picked(QDate(2025, 6, 7), QTime(8, 9));
    // Setting the value emits the same change signal as a pick in the popup, and the file is
    // checked with no Return or focus change in between.
    picker->setDateTime(picked);
    // The offset depends on the time zone of the machine, so the expected text comes from the
    // shared formatter. The pattern below checks that text's shape on its own: seconds are written
    // even though 08:09 was picked, followed by an offset or Z.
    const QString written = PropertyDateFormats::dateTime().format(picked);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^2025-06-07T08:09:00([+-]\\d\\d:\\d\\d|Z)$")).match(written).hasMatch()) << written.toStdString();
    EXPECT_TRUE(file("Card.md").contains(QStringLiteral("\nwhen: ") + written + QStringLiteral("\n")));

    // A value that was a date without a time stays one: no time is added. 29 February exists in
    // 2024, so the picker accepts it.
    static_cast<QDateTimeEdit *>(card->control("due"))->setDate(QDate(2024, 2, 29));
    EXPECT_TRUE(file("Card.md").contains("\ndue: 2024-02-29\n"));
}

// A click turns the chips into a focused field holding the list as it is written in the note, and
// Return turns the new text into chips again.
TEST_F(CardTest, ListChipsEditAsTextAndComeBack)
{
    open(QStringLiteral("Card.md"));
    QTest::mouseClick(card->control("tags"), Qt::LeftButton);
    QLineEdit *field = card->field("tags");
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->hasFocus());
    EXPECT_EQ(field->text(), QStringLiteral("[a, b]"));
    // Editing mode keeps the field even while the text reads as a date.
    type(field, QStringLiteral("2024-01-01"));
    // Comparing the pointers shows that it is the very same field. While a list is edited as text,
    // passing through something like "2024-01-01" must not swap the control under the cursor,
    // unlike typing in an ordinary text row.
    EXPECT_EQ(card->field("tags"), field);
    type(field, QStringLiteral("[a, b, c]"));
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_TRUE(file("Card.md").contains("\ntags: [a, b, c]\n"));
    ASSERT_EQ(card->control("tags")->objectName(), QStringLiteral("PropertyChips"));
    EXPECT_EQ(card->control("tags")->findChildren<QLabel *>().size(), 3);
}

// The same kind of control has two outcomes. A link whose note exists selects that note in the
// store, and one without a note becomes a field with the raw text, brackets included, so the
// target can be corrected.
TEST_F(CardTest, LinksOpenTheirNoteOrBecomeAField)
{
    open(QStringLiteral("Card.md"));
    QTest::mouseClick(card->control("ref"), Qt::LeftButton);
    EXPECT_EQ(vault.store->selectedNoteID(), std::optional<QString>(QStringLiteral("Other.md")));
    QTest::mouseClick(card->control("broken"), Qt::LeftButton);
    ASSERT_TRUE(card->field("broken"));
    EXPECT_TRUE(card->field("broken")->hasFocus());
    EXPECT_EQ(card->field("broken")->text(), QStringLiteral("[[Missing]]"));
}

TEST_F(CardTest, RemoveShowsOnHoverAndRemovesTheKey)
{
    open(QStringLiteral("Card.md"));
    SymbolButton *remove = card->removeButton("status");
    EXPECT_FALSE(remove->isDrawn());
    EXPECT_EQ(remove->toolTip(), QStringLiteral("Remove status"));
    // The pointer is not really moved. The row gets the enter and leave events directly, and the
    // buttons of other rows must stay undrawn meanwhile.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(card->row("status"), &enter);
    EXPECT_TRUE(remove->isDrawn());
    EXPECT_FALSE(card->removeButton("title")->isDrawn());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(card->row("status"), &leave);
    EXPECT_FALSE(remove->isDrawn());
    // The button is undrawn at this point and still acts on a click: being drawn is a matter of
    // looks and does not disable it.
    remove->click();
    settle();
    // A search for the bare word is enough, because Card.md contains "status" just once, as the
    // key itself.
    EXPECT_FALSE(file("Card.md").contains("status"));
    EXPECT_FALSE(card->rowKeys().contains("status"));
    // The draft has to go with the row. A leftover entry could bring the key back at a later
    // commit.
    EXPECT_FALSE(card->draftValues().contains("status"));
}

TEST_F(CardTest, ValueSuggestionsOnlyUnderTheFocusedFieldAndWriteAtOnce)
{
    open(QStringLiteral("Card.md"));
    EXPECT_TRUE(card->suggestions("status")->shownEntries().isEmpty());
    // The vocabulary is asked for values beginning with the field's text.
    type(card->field("status"), QStringLiteral("do"));
    settle();
    const QStringList shown = card->suggestions("status")->shownEntries();
    EXPECT_TRUE(shown.contains(QStringLiteral("done")) && shown.contains(QStringLiteral("doing"))) << shown.join(',').toStdString();
    EXPECT_LE(shown.size(), SuggestionStrip::shownLimit);
    EXPECT_TRUE(card->suggestions("title")->shownEntries().isEmpty());
    QAbstractButton *chip = nullptr;
    for (auto *button : card->suggestions("status")->findChildren<QAbstractButton *>())
        if (button->text() == QStringLiteral("doing"))
            chip = button;
    ASSERT_TRUE(chip);
    EXPECT_EQ(chip->toolTip(), QStringLiteral("Used elsewhere in this vault"));
    // The file is read straight after the click, with no Return in the field: choosing a
    // suggestion is a commit in itself.
    chip->click();
    EXPECT_TRUE(file("Card.md").contains("\nstatus: doing\n"));
}

TEST_F(CardTest, OutsideChangesReplacePendingTextsOfIdleRows)
{
    open(QStringLiteral("Card.md"));
    // The query table, the inspector or another program changes a value the card shows.
    ASSERT_TRUE(vault.store->setProperty(QStringLiteral("outside"), QStringLiteral("status"), QStringLiteral("Card.md")));
    settle();
    EXPECT_EQ(card->field("status")->text(), QStringLiteral("outside"));
    // Passing the focus through another row gives the card a chance to commit. If it still held
    // "draft" for the status, the outside value would be overwritten here.
    card->field("title")->setFocus();
    clickElsewhere();
    EXPECT_TRUE(file("Card.md").contains("\nstatus: outside\n"));
    EXPECT_TRUE(file("Card.md").contains("\ntitle: Hello\n"));
}

TEST_F(CardTest, AFocusedRowFollowsAnOutsideChangeUnlessItHoldsUnwrittenTyping)
{
    // "kept" is the text expected both in the field after the outside change and in the file once
    // the focus has left.
    struct Case {
        const char *name;
        QString typed;
        bool pressReturn;
        QString outside;
        QString kept;
    };
    // In the first case "final" is already written, so the field has nothing to lose and follows
    // to "outside". In the second, "mine" is still unwritten, so it survives "theirs" and replaces
    // it in the file on focus loss. Both run on one card, so the second starts from "outside".
    const QList<Case> cases{{"typing written with Return", "final", true, "outside", "outside"},
                            {"typing not yet written", "mine", false, "theirs", "mine"}};
    open(QStringLiteral("Card.md"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        type(card->field("status"), c.typed);
        if (c.pressReturn) {
            QTest::keyClick(card->field("status"), Qt::Key_Return);
            ASSERT_TRUE(file("Card.md").contains("\nstatus: " + c.typed + "\n"));
        }
        // Without the focus the row would count as idle, and the case would no longer test what
        // happens under the cursor.
        ASSERT_TRUE(card->field("status")->hasFocus());
        // Another program changes the value while the field still has the focus.
        ASSERT_TRUE(vault.store->setProperty(c.outside, QStringLiteral("status"), QStringLiteral("Card.md")));
        settle();
        EXPECT_EQ(card->field("status")->text(), c.kept);
        clickElsewhere();
        EXPECT_TRUE(file("Card.md").contains("\nstatus: " + c.kept + "\n")) << file("Card.md").toStdString();
    }
}

// ---- Nested rows

TEST_F(CardTest, NestedMapsShowOneRowPerLeaf)
{
    open(QStringLiteral("Nested.md"));
    const QStringList keys = card->rowKeys();
    EXPECT_TRUE(keys.contains(leaf({"author", "name"})) && keys.contains(leaf({"author", "site"})));
    EXPECT_FALSE(keys.contains(QStringLiteral("author")));
    type(card->field(leaf({"author", "name"})), QStringLiteral("Bea"));
    QTest::keyClick(card->field(leaf({"author", "name"})), Qt::Key_Return);
    settle();
    EXPECT_TRUE(file("Nested.md").startsWith("---\nauthor:\n  name: Bea\n  site: blog\n  live: true\n")) << file("Nested.md").toStdString();

    ASSERT_EQ(card->control(leaf({"author", "live"}))->objectName(), QStringLiteral("PropertyCheckbox"));
    QTest::mouseClick(card->control(leaf({"author", "live"})), Qt::LeftButton);
    settle();
    EXPECT_TRUE(file("Nested.md").contains("\n  live: false\n"));

    // The end of a long path stays in view.
    const QString deep = leaf({"a_rather_long_parent", "and_a_long_child", "leaf"});
    // The path is too long for the label, so it is shortened at the front: the text begins with an
    // ellipsis (U+2026) and still ends in "leaf". The tooltip gives the whole path joined with
    // dots.
    auto *label = card->row(deep)->findChild<ElidedLabel *>(QStringLiteral("PropertyKey"));
    ASSERT_TRUE(label);
    EXPECT_TRUE(label->shownText().startsWith(QChar(0x2026))) << label->shownText().toStdString();
    EXPECT_TRUE(label->shownText().endsWith(QStringLiteral("leaf")));
    EXPECT_EQ(label->toolTip(), QStringLiteral("a_rather_long_parent.and_a_long_child.leaf"));

    // Removing one leaf leaves its parent and the other children in place. The earlier edits,
    // "Bea" and "live: false", are still there.
    card->removeButton(leaf({"author", "site"}))->click();
    settle();
    EXPECT_TRUE(file("Nested.md").startsWith("---\nauthor:\n  name: Bea\n  live: false\na_rather_long_parent:")) << file("Nested.md").toStdString();
}

// "notes" holds a block of lines, not a single value or a map, so its row is a listing without any
// line edit. Removing it still works and has to take the indented lines along with the key.
TEST_F(CardTest, UnrepresentableKeysAreListedReadOnly)
{
    open(QStringLiteral("Nested.md"));
    QWidget *listing = card->control(QStringLiteral("notes"));
    ASSERT_TRUE(listing);
    EXPECT_EQ(listing->objectName(), QStringLiteral("PropertyListing"));
    EXPECT_EQ(listing->toolTip(), QStringLiteral("To change this, use the YAML button at the top of the card"));
    EXPECT_TRUE(listing->findChildren<QLineEdit *>().isEmpty());
    // Lines without a key show in the monospaced design.
    const QList<QLabel *> values = listing->findChildren<QLabel *>(QStringLiteral("PropertyChildValue"));
    ASSERT_FALSE(values.isEmpty());
    // QFontInfo describes the font that was actually matched, whereas QFont would just repeat what
    // was requested.
    for (QLabel *value : values)
        EXPECT_TRUE(QFontInfo(value->font()).fixedPitch()) << value->text().toStdString();
    card->removeButton(QStringLiteral("notes"))->click();
    settle();
    EXPECT_FALSE(file("Nested.md").contains("notes"));
    EXPECT_FALSE(file("Nested.md").contains("line one"));
}

// ---- Source mode

TEST_F(CardTest, SourceModeStartsEmptyWithAPlaceholder)
{
    open(QStringLiteral("Plain.md"), true);
    EXPECT_TRUE(card->showingSource());
    EXPECT_EQ(card->sourceEditor()->toPlainText(), QString());
    EXPECT_EQ(card->sourceEditor()->placeholderText(), QStringLiteral("---\nkey: value\n---"));
    // The editor's height stays between 90 and 260 pixels; with no text the lower bound is the one
    // that matters.
    EXPECT_GE(card->sourceEditor()->height(), 90);
    EXPECT_LE(card->sourceEditor()->height(), 260);
    EXPECT_EQ(card->modeButton()->toolTip(), QStringLiteral("Back to the fields"));
}

// The fences are optional in what is typed: "a: 1" gets them added, and "---\nb: 2\n---" does not
// get a second pair. Empty text or fences with nothing between them remove the block, leaving the
// body alone.
TEST_F(CardTest, ApplyWritesTheBlockAsTyped)
{
    struct Case {
        const char *typed;
        const char *file;
    };
    for (const Case &c : {Case{"a: 1", "---\na: 1\n---\nJust a body\n"}, Case{"---\nb: 2\n---", "---\nb: 2\n---\nJust a body\n"},
                          Case{"", "Just a body\n"}, Case{"---\n---", "Just a body\n"}}) {
        // Every round starts again from a note with "old: x". Otherwise a case would run on the
        // block left by the one before, and the removal cases could pass with nothing to remove.
        vault.write(QStringLiteral("Plain.md"), "---\nold: x\n---\nJust a body\n");
        vault.load();
        open(QStringLiteral("Plain.md"), true);
        card->sourceEditor()->setPlainText(QString::fromUtf8(c.typed));
        card->findChild<QAbstractButton *>(QStringLiteral("PropertiesApply"))->click();
        settle();
        EXPECT_EQ(file("Plain.md"), QString::fromUtf8(c.file)) << c.typed;
        EXPECT_FALSE(card->showingSource());
    }
}

// Revert puts the note's own block back and stays in source mode. The mode button leaves it,
// dropping the typed text without a write.
TEST_F(CardTest, RevertAndLeavingWithoutApplying)
{
    open(QStringLiteral("Card.md"), true);
    const QString before = file("Card.md");
    card->sourceEditor()->setPlainText(QStringLiteral("x: 1"));
    card->findChild<QAbstractButton *>(QStringLiteral("PropertiesRevert"))->click();
    EXPECT_TRUE(card->showingSource());
    // The raw block is optional; it can be dereferenced because Card.md has one.
    EXPECT_EQ(card->sourceEditor()->toPlainText(), *vault.note("Card.md").frontmatterRaw);
    card->sourceEditor()->setPlainText(QStringLiteral("x: 1"));
    card->modeButton()->click();
    settle();
    EXPECT_FALSE(card->showingSource());
    EXPECT_EQ(file("Card.md"), before);
}

// Enters source mode from the fields, so the card has already shown "draft" in a row. After
// applying, both the field and the draft behind it must come from the new block and not from that
// earlier state.
TEST_F(CardTest, AfterApplyRowsShowTheAppliedValues)
{
    open(QStringLiteral("Card.md"));
    card->modeButton()->click();
    QString text = card->sourceEditor()->toPlainText();
    text.replace(QStringLiteral("status: draft"), QStringLiteral("status: applied"));
    card->sourceEditor()->setPlainText(text);
    card->findChild<QAbstractButton *>(QStringLiteral("PropertiesApply"))->click();
    settle();
    EXPECT_EQ(card->field("status")->text(), QStringLiteral("applied"));
    EXPECT_EQ(card->draftValues().value("status"), QStringLiteral("applied"));
    EXPECT_TRUE(file("Card.md").contains("\nstatus: applied\n"));
}

// ---- Adding a property

TEST_F(CardTest, AddRowOffersTheMostUsedNamesAndNarrows)
{
    open(QStringLiteral("Card.md"));
    QTest::mouseClick(card->findChild<QWidget *>(QStringLiteral("PropertiesAddButton")), Qt::LeftButton);
    QLineEdit *name = card->newKeyField();
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->hasFocus());
    EXPECT_EQ(name->placeholderText(), QStringLiteral("Property name"));
    // "status" is the note's own; "mood" is used twice, the rest once.
    const QStringList names = card->newKeySuggestions()->shownEntries();
    ASSERT_EQ(names.size(), SuggestionStrip::shownLimit);
    EXPECT_EQ(names.first(), QStringLiteral("mood"));
    EXPECT_FALSE(names.contains(QStringLiteral("status")));
    // Matching ignores case and goes by the beginning of the name. "status" would match as well
    // but is already in this note, which leaves "Stage".
    QTest::keyClicks(name, QStringLiteral("ST"));
    EXPECT_EQ(card->newKeySuggestions()->shownEntries(), QStringList{"Stage"});
}

TEST_F(CardTest, ReturnOnAnUnusableNameAddsNothingAndCloses)
{
    open(QStringLiteral("Card.md"));
    // Three different reasons for refusal: nothing remains after trimming, a colon would break the
    // key, and "TITLE" equals the existing "title" apart from case.
    for (const char *typed : {"   ", "a:b", "TITLE"}) {
        const QString before = file("Card.md");
        QTest::mouseClick(card->findChild<QWidget *>(QStringLiteral("PropertiesAddButton")), Qt::LeftButton);
        ASSERT_TRUE(card->newKeyField()) << typed;
        QTest::keyClicks(card->newKeyField(), QString::fromUtf8(typed));
        QTest::keyClick(card->newKeyField(), Qt::Key_Return);
        settle();
        EXPECT_EQ(file("Card.md"), before) << typed;
        EXPECT_FALSE(card->newKey()) << typed;
        EXPECT_FALSE(card->newKeyField()) << typed;
    }
}

// Losing focus does not commit or discard a half-typed name, unlike a value field, which writes on
// focus loss. Escape is what throws it away.
TEST_F(CardTest, EscapeClosesAndAClickElsewhereKeepsTheRowOpen)
{
    open(QStringLiteral("Card.md"));
    QTest::mouseClick(card->findChild<QWidget *>(QStringLiteral("PropertiesAddButton")), Qt::LeftButton);
    QTest::keyClicks(card->newKeyField(), QStringLiteral("mo"));
    clickElsewhere();
    ASSERT_TRUE(card->newKeyField());
    EXPECT_EQ(card->newKey(), std::optional<QString>(QStringLiteral("mo")));
    card->newKeyField()->setFocus();
    QTest::keyClick(card->newKeyField(), Qt::Key_Escape);
    settle();
    EXPECT_FALSE(card->newKey());
    EXPECT_FALSE(card->newKeyField());
}

TEST_F(CardTest, ANewPropertyFollowsTheOtherRowsWithAnEmptyField)
{
    open(QStringLiteral("Card.md"));
    QTest::mouseClick(card->findChild<QWidget *>(QStringLiteral("PropertiesAddButton")), Qt::LeftButton);
    // The spaces around the name are trimmed, so the key becomes "rating".
    QTest::keyClicks(card->newKeyField(), QStringLiteral("  rating "));
    QTest::keyClick(card->newKeyField(), Qt::Key_Return);
    settle();
    EXPECT_EQ(card->rowKeys().last(), QStringLiteral("rating"));
    ASSERT_TRUE(card->field("rating"));
    EXPECT_EQ(card->field("rating")->text(), QString());
    EXPECT_FALSE(card->field("rating")->hasFocus());
    // The line's end is left open, so the check does not depend on how an empty value is written
    // after the colon.
    EXPECT_TRUE(file("Card.md").contains("\nrating:"));
}

// ---- With the editor

TEST_F(CardTest, CardCommitAndUnsavedTypingBothReachTheFile)
{
    auto pane = std::make_unique<EditorView>(*vault.store, vault.note("Card.md"), std::nullopt);
    pane->resize(900, 900);
    pane->show();
    settle();
    // The body draft has to exist before the card commits, so that the commit happens while there
    // is typing not yet in the file.
    pane->setDraftBody(QStringLiteral("Body text\nmore typing\n"));
    PropertiesCardView *paneCard = pane->propertiesCard();
    ASSERT_TRUE(paneCard->field("status"));
    type(paneCard->field("status"), QStringLiteral("review"));
    QTest::keyClick(paneCard->field("status"), Qt::Key_Return);
    settle();
    // The harness's scheduler runs on its own clock. Moving it forward makes the delayed save due
    // at once, with no real waiting.
    vault.harness.scheduler.advance(5000);
    settle();
    const QString written = file("Card.md");
    EXPECT_TRUE(written.contains("\nstatus: review\n")) << written.toStdString();
    EXPECT_TRUE(written.endsWith("Body text\nmore typing\n")) << written.toStdString();
    // A second body save after the card's commit. If the pane had kept the old properties,
    // "status: draft" would come back here.
    pane->setDraftBody(QStringLiteral("Body text\nmore typing\nand more\n"));
    vault.harness.scheduler.advance(5000);
    settle();
    EXPECT_TRUE(file("Card.md").contains("\nstatus: review\n"));
    EXPECT_TRUE(file("Card.md").endsWith("and more\n"));
    pane.reset();
}

TEST_F(CardTest, TheCardIsAsTallAsItsRows)
{
    open(QStringLiteral("Card.md"));
    const int rows = card->row("title")->sizeHint().height();
    EXPECT_GE(rows, 20);
    // Card.md has eight properties, so eight times one row's height is a lower bound; the header
    // and the add row come on top.
    EXPECT_GE(card->sizeHint().height(), 8 * rows) << card->sizeHint().height();
}
