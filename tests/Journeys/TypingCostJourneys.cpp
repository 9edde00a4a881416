// Typing into long notes: what the window does around a keystroke and a save.
#include "Journey.h"

#include "Shared/UIComponents/LineNumberGutter.h"
#include "Tovel/Editor/EditorView.h"
#include "Tovel/Editor/TovelNSTextView.h"
#include "Tovel/TovelApp.h"
#include "TovelStore/UnsavedTyping.h"
#include "TovelStore/VaultStore.h"
#include "TovelText/TextStorage.h"

#include <QElapsedTimer>
#include <QList>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Every batch of attribute changes the note's storage makes while it is watched: the ranges it
// styled again.
struct RestyleLog {
    QList<TextRange> ranges;
    QMetaObject::Connection connection;
    explicit RestyleLog(TextStorage *storage)
    {
        connection = QObject::connect(storage, &TextStorage::didProcessEditing, [this, storage] {
            if (storage->editedMask() & TextStorage::editedAttributes)
                ranges.append(storage->editedRange());
        });
    }
    ~RestyleLog() { QObject::disconnect(connection); }
    QString describe() const
    {
        QStringList parts;
        for (const TextRange &range : ranges)
            parts << QStringLiteral("%1+%2").arg(range.location).arg(range.length);
        return parts.join(QLatin1Char(' '));
    }
};

// Drags the scroll bar's handle to the middle of its track, as a user jumps into a long note.
void dragHandleToMiddle(QScrollBar *bar)
{
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    const QRect groove = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar);
    const QPoint from = handle.center();
    const QPoint to(from.x(), groove.center().y());
    QTest::mousePress(bar, Qt::LeftButton, Qt::NoModifier, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(bar, from + (to - from) * step / 4);
    QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, to);
}

// The first bullet item (not a task) whose line is drawn whole in the view: where its words start.
std::optional<qsizetype> bulletItemShown(TovelNSTextView &view)
{
    const QString text = view.string();
    const QRectF shown = view.visibleDocumentRect();
    const qsizetype first = view.characterIndexForInsertionAtPoint(shown.topLeft() + QPointF(1, 1));
    const qsizetype last = view.characterIndexForInsertionAtPoint(shown.bottomRight() - QPointF(1, 1));
    for (qsizetype at = text.indexOf(QStringLiteral("\n- "), first); at >= 0 && at < last; at = text.indexOf(QStringLiteral("\n- "), at + 1)) {
        const qsizetype words = at + 3;
        const qsizetype end = text.indexOf(u'\n', words);
        if (text.mid(words, 1) == u"[" || end - words < 12)
            continue;
        const QRectF drawn = view.firstRectForCharacterRange({words, 1});
        if (!drawn.isEmpty() && shown.contains(drawn))
            return words;
    }
    return std::nullopt;
}

// The paint events of a widget that ask for no more than the neighbourhood of one rectangle of
// it: a caret's place drawn again on its own.
struct PaintsOfOnly : QObject {
    QRect around;
    int count = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && around.contains(static_cast<QPaintEvent *>(event)->region().boundingRect()))
            ++count;
        return false;
    }
};

} // namespace

// Two hundred characters typed into a list item in the middle of a note of five megabytes, made of
// real pages: the click into the list answers, every key is taken, and the file ends up holding
// the note with the typing where the caret was.
TEST(JourneysTyping, TwoHundredKeysInTheMiddleOfAFiveMegabyteNoteAllReachTheDisk)
{
    Journey journey;
    const QString page = joinedRealPages(5 * 1024 * 1024);
    TovelNSTextView *view = journey.openLongNote(page);
    ASSERT_NE(view, nullptr);
    EXPECT_LT(Journey::responseMilliseconds(), 2000) << "the window does not answer with the note open";

    dragHandleToMiddle(view->verticalScrollBar());
    Journey::settle(100);
    // On down with the wheel to the next list.
    std::optional<qsizetype> item = bulletItemShown(*view);
    for (int turn = 0; turn < 300 && !item; ++turn) {
        journey.wheel(view->viewport(), view->viewport()->rect().center(), -360);
        Journey::settle(5);
        item = bulletItemShown(*view);
    }
    ASSERT_TRUE(item) << "no bullet item is drawn below the middle";
    ASSERT_GT(*item, page.size() / 4) << "the drag did not reach the middle of the note";
    const QRectF drawn = view->firstRectForCharacterRange({*item + 4, 1});
    QElapsedTimer clicked;
    clicked.start();
    journey.click(view->viewport(), view->viewportPoint(drawn.center()).toPoint());
    ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == view; }));
    // Generous: a click that styles or lays out the whole note takes minutes here.
    EXPECT_LT(clicked.elapsed(), 10000) << "the click into the list held the window";
    const qsizetype caret = view->selectedRange().location;
    ASSERT_GE(caret, *item);
    ASSERT_LE(caret, *item + 6);

    QString typed;
    for (int i = 0; typed.size() < 200; ++i)
        typed += QStringLiteral("word%1 ").arg(i % 10);
    typed.truncate(200);
    journey.type(typed);

    QString expected = page;
    expected.insert(caret, typed);
    EXPECT_EQ(journey.editorText().mid(caret - 20, 240), expected.mid(caret - 20, 240));
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Long.md"), expected.toUtf8(), 30000)) << "the file does not hold the typing";
    // A note of this many links is shown plain, its lines numbered: the numbers followed the keys.
    const LineNumberGutter *gutter = view->viewport()->findChild<LineNumberGutter *>();
    ASSERT_NE(gutter, nullptr) << "the note is not shown plain with numbered lines";
    LineNumberGutter whole;
    whole.textDidChange(view->string());
    EXPECT_EQ(gutter->lineStarts(), whole.lineStarts()) << "the line numbers do not follow the typing";
    journey.quit();
}

// The autosave writes the note's own text; the store's note set changes with it, but nothing the
// styling reads did, so the note is not styled again. A note that appears and gives a link its
// target still restyles the link.
TEST(JourneysTyping, AnAutosaveOfTheNotesOwnTextStylesNothingAgain)
{
    Journey journey;
    const QString page = realSizePage(60000) + QStringLiteral("\nSee [[Arrives later]].\n");
    journey.writeFiles({{QStringLiteral("Long.md"), page.toUtf8()}, {QStringLiteral("Other.md"), "# Other\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Long"));
    journey.clickIntoText();
    journey.type(QStringLiteral("typed"));
    // The keystrokes' own styling is done; the autosave waits for a pause longer than this.
    journey.settle(60);
    TovelNSTextView *view = journey.textView();
    ASSERT_NE(view, nullptr);
    RestyleLog log(view->textStorage());
    const QString text = journey.editorText();
    ASSERT_TRUE(journey.waitForFile(QStringLiteral("Long.md"), text.toUtf8())) << "the autosave never wrote the typing";
    journey.settle(500);
    EXPECT_TRUE(log.ranges.isEmpty()) << "the save styled again: " << qPrintable(log.describe());

    journey.writeFile(QStringLiteral("Arrives later.md"), "# Arrives later\n");
    EXPECT_TRUE(Journey::waitUntil([&] { return !log.ranges.isEmpty(); }, 15000)) << "a new link target left the note's styling alone";
}

// A typed key draws the page again, the caret's old place with it: the caret does not ask for that
// place once more on its own, a second paint after every key that cost a long note a tenth of its
// keystroke.
TEST(JourneysTyping, AKeyDoesNotDrawTheCaretsOldPlaceTwice)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Note.md"), "# Note\n\nSome words to type beside.\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Note"));
    journey.clickIntoText();
    journey.settle(300);
    TovelNSTextView *view = journey.textView();
    ASSERT_NE(view, nullptr);
    const QRectF caret = view->caretRectForInsertionPoint(view->selectedRange().location, view->selectionAffinity());
    PaintsOfOnly paints;
    paints.around = QRectF(view->viewportPoint(caret.topLeft()), caret.size()).toAlignedRect().adjusted(-8, -8, 8, 8);
    view->viewport()->installEventFilter(&paints);
    journey.type(QStringLiteral("x"));
    journey.settle(200);
    view->viewport()->removeEventFilter(&paints);
    EXPECT_TRUE(journey.editorText().contains(QStringLiteral("x"))) << "the key never reached the note";
    EXPECT_EQ(paints.count, 0) << "the caret's old place was drawn again on its own";
}

// Between keys the note's text is held by its text view alone: the editor's draft and the store's
// live draft read it when they need it (a save, the recovery copy, the status bar's counts). Any
// other holder makes the next key copy the whole note instead of changing it in place. The one
// holder allowed is a save's note, which took the text as it stood: the key after the save copies
// it once. Nothing is lost on the way: the file ends up holding every key.
TEST(JourneysTyping, BetweenKeysTheTextViewAloneHoldsTheNotesText)
{
    Journey journey;
    const QString page = realSizePage(60000);
    journey.writeFiles({{QStringLiteral("Long.md"), page.toUtf8()}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Long"));
    journey.clickIntoText();
    TovelNSTextView *view = journey.textView();
    ASSERT_NE(view, nullptr);
    const VaultStore &store = journey.app().store();
    const auto heldElsewhere = [&] {
        // The recovery copy of the typing takes the text as it stood while its writer writes it.
        UnsavedTyping::waitForBackgroundWrites();
        const QString &text = view->textStorage()->string();
        if (text.isDetached())
            return false;
        const auto saved = store.notesByID().constFind(QStringLiteral("Long.md"));
        return saved == store.notesByID().constEnd() || !saved->body.isSharedWith(text);
    };
    const auto keys = [&](const char *name, const std::function<void()> &press) {
        for (int round = 0; round < 3; ++round) {
            press();
            EXPECT_FALSE(heldElsewhere()) << name << ", round " << round << ": another holds the text view's text";
        }
    };
    keys("a letter at the end", [&] { journey.type(QStringLiteral("x")); });
    keys("Return", [&] { journey.press(Qt::Key_Return); });
    keys("Backspace", [&] { journey.press(Qt::Key_Backspace); });
    view->setSelectedRange({page.size() / 2, 0});
    keys("a letter in the middle", [&] { journey.type(QStringLiteral("y")); });
    keys("an undo", [&] { journey.press(QKeySequence::Undo); });
    // After an autosave and its settling.
    ASSERT_TRUE(journey.waitForFile(QStringLiteral("Long.md"), journey.editorText().toUtf8())) << "the autosave never wrote the typing";
    journey.settle(300);
    keys("a letter after the save", [&] { journey.type(QStringLiteral("z")); });
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Long.md"), journey.editorText().toUtf8())) << "the typing did not reach the file";
    journey.quit();
}
