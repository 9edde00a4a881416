/*
 * Exercises spell checking, link display and background drawing of a TextView. The spelling tests
 * plug in a checker with a fixed word list and read the wavy underlines back from the layout
 * manager's temporary attributes, since the marks are kept out of the storage. Checking may run at
 * once, in slices on later event loop turns, or only after a dictionary has loaded on a worker, so
 * several tests must turn the event loop before they compare. The link and background tests look
 * at the cursor shape and at rendered pixels.
 */
#include "TovelText/LayoutManager.h"
#include "TovelText/SpellingUnderline.h"
#include "TovelText/SpellChecker.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>
#include <QUndoStack>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Rejects the words of a fixed list and counts what it was asked.
class ListChecker : public SpellChecker {
public:
    QStringList wrong{QStringLiteral("teh"), QStringLiteral("wrold")};
    // Keeps each question in order, repeats included; tests clear it to see which words a single
    // edit caused to be checked again.
    QStringList asked;
    QString language() const override { return QStringLiteral("test"); }
    bool isMisspelled(const QString &word) override
    {
        asked.append(word);
        return wrong.contains(word);
    }
};

// Collects the spelling marks in the order the layout manager lists them, as ranges that tests can
// compare whole.
QList<TextRange> underlined(TextView &view)
{
    QList<TextRange> ranges;
    view.layoutManager()->temporaryAttributeRuns().enumerateAttribute(
        TextAttribute::spellingUnderlineStyle, {0, view.string().size()}, [&](const AttributeValue &value, TextRange run, bool &) {
            // The style must equal a single wavy line exactly; runs carrying another style are
            // passed over.
            if (value.number() == double(UnderlineStyle::single | UnderlineStyle::patternWave))
                ranges.append(run);
        });
    return ranges;
}

} // namespace

TEST(SpellChecker, FindsWordsByIcuBoundaries)
{
    ListChecker checker;
    const QString text = QStringLiteral("teh cat's 42 wrold, naïve teh");
    // "teh" stands at 0 and 26 and "wrold" at 13, five characters long without its comma.
    EXPECT_EQ(checker.misspelledWords(text, {0, text.size()}), (QList<TextRange>{{0, 3}, {13, 5}, {26, 3}}));
    EXPECT_FALSE(checker.asked.contains(QStringLiteral("42")));
    EXPECT_TRUE(checker.asked.contains(QStringLiteral("cat's")));
    // The range runs from 4 up to 14, past the first "teh" and only one character into "wrold", so
    // neither is reported.
    EXPECT_EQ(checker.misspelledWords(text, {4, 10}), QList<TextRange>{}) << "only the range";
    EXPECT_TRUE(SpellChecker::null()->misspelledWords(text, {0, text.size()}).isEmpty());
}

TEST(SpellChecker, EnchantKnowsEnglishWhenADictionaryIsInstalled)
{
    const std::shared_ptr<SpellChecker> checker = SpellChecker::enchant({QStringLiteral("en_US")});
    // An empty language is how a checker without a dictionary shows itself, so a machine lacking
    // en_US skips the test and does not fail it.
    if (checker->language().isEmpty())
        GTEST_SKIP() << "no en_US dictionary";
    EXPECT_FALSE(checker->isMisspelled(QStringLiteral("house")));
    EXPECT_TRUE(checker->isMisspelled(QStringLiteral("hosue")));
    EXPECT_TRUE(SpellChecker::enchant({QStringLiteral("xx_NOPE")})->language().isEmpty()) << "no dictionary, null checker";
}

TEST(TextViewSpelling, MarksMisspeltWordsOutsideStorageAndUndo)
{
    TextView view;
    auto checker = std::make_shared<ListChecker>();
    view.setSpellChecker(checker);
    view.setString(QStringLiteral("teh first\n\nsecond wrold\n"));
    view.setContinuousSpellCheckingEnabled(true);
    EXPECT_EQ(underlined(view), (QList<TextRange>{{0, 3}, {18, 5}}));
    // Index 0 lies inside the first mark, so an underline written to the storage would show up
    // here.
    EXPECT_FALSE(view.textStorage()->attribute(TextAttribute::spellingUnderlineStyle, 0).isValid()) << "not in the storage";

    // Typing checks the edited paragraph only, and moves the marks after it along.
    checker->asked.clear();
    // Position 9 is the end of "first", just before its line feed, so the typing stays within the
    // first paragraph.
    view.setSelectedRange({9, 0});
    QTest::keyClicks(&view, QStringLiteral(" teh"));
    // The four typed characters put the new "teh" at 10 and push "wrold" from 18 to 22.
    EXPECT_EQ(underlined(view), (QList<TextRange>{{0, 3}, {10, 3}, {22, 5}}));
    EXPECT_FALSE(checker->asked.contains(QStringLiteral("second")));
    // Four key presses make one step, and marking the new word adds none of its own.
    EXPECT_EQ(view.undoStack()->count(), 1);
    view.undo();
    EXPECT_EQ(underlined(view), (QList<TextRange>{{0, 3}, {18, 5}}));

    view.setContinuousSpellCheckingEnabled(false);
    EXPECT_TRUE(underlined(view).isEmpty());
    QTest::keyClicks(&view, QStringLiteral("teh "));
    EXPECT_TRUE(underlined(view).isEmpty());
}

// A line feed typed inside a marked word moves the word's tail onto a line of its own, which is
// checked again with the edit.
TEST(TextViewSpelling, ALineFeedInsideAMarkedWordLeavesNoMarkOnItsTail)
{
    TextView view;
    view.setSpellChecker(std::make_shared<ListChecker>());
    view.setString(QStringLiteral("one wrold two\n"));
    view.setContinuousSpellCheckingEnabled(true);
    ASSERT_EQ(underlined(view), (QList<TextRange>{{4, 5}}));
    // "wrold" covers 4 to 8, so a caret at 7 splits it after "wro".
    view.setSelectedRange({7, 0});
    view.insertText(QStringLiteral("\n"));
    EXPECT_TRUE(underlined(view).isEmpty()) << "\"wro\" and \"ld\" are no words of the list";
}

// A long text is checked where the view stands at once and elsewhere in slices on later turns;
// edits meanwhile move what waits along. Once the slices are done the marks are those of one
// check of the whole text as it then stands.
TEST(TextViewSpelling, ALongTextIsCheckedWhereTheViewIsFirstAndEndsMarkedAsOneWholeCheck)
{
    QStringList paragraphs;
    // The last word is "teh" in each paragraph whose number divides by 7 and "again" in the
    // others, so the number of marks varies between paragraphs.
    for (int i = 0; i < 600; ++i)
        paragraphs.append(QStringLiteral("Paragraph %1 says teh words of the wrold %2.").arg(i).arg(i % 7 ? QStringLiteral("again") : QStringLiteral("teh")));
    const QString text = paragraphs.join(QStringLiteral("\n\n"));
    auto checker = std::make_shared<ListChecker>();
    // Gives the reference result: a fresh view checks the given text in one go, and its marks are
    // read without turning the event loop.
    const auto wholeCheckOf = [&](const QString &now) {
        TextView whole;
        // A threshold one above the text's length keeps this view from slicing, so its marks are
        // complete as soon as checking is switched on.
        whole.spellingSlices.from = now.size() + 1;
        whole.setSpellChecker(checker);
        whole.setString(now);
        whole.setContinuousSpellCheckingEnabled(true);
        return underlined(whole);
    };

    // Fixed seeds make each run of edits repeatable, and the trace names the seed when a check
    // fails.
    for (const int seed : {1, 2, 3}) {
        SCOPED_TRACE(seed);
        QRandomGenerator random(seed);
        TextView view;
        view.resize(400, 300);
        view.spellingSlices = {2000, 300, 0};
        view.setSpellChecker(checker);
        view.setString(text);
        view.setContinuousSpellCheckingEnabled(true);
        // No events may be processed between switching checking on and the checks below, or slices
        // could already have marked more than the first screen.
        ASSERT_TRUE(view.isCheckingSpellingInSlices());
        const QList<TextRange> first = underlined(view);
        ASSERT_FALSE(first.isEmpty());
        // In "Paragraph 0 says teh" the word starts at 17, which is the first mark expected.
        EXPECT_EQ(first.first(), TextRange(text.indexOf(QStringLiteral("teh")), 3)) << "the first screen is marked at once";
        EXPECT_LT(first.last().location, text.size() / 2) << "the end waits for its slices";

        int turns = 0;
        // The cap on turns ends the loop even if the slices never finish; the assertion after it
        // then reports that.
        for (; view.isCheckingSpellingInSlices() && turns < 5000; ++turns) {
            // About one turn in three edits the text while slices are still waiting, so pending
            // ranges have to shift with it.
            if (random.bounded(3) == 0) {
                const qsizetype at = random.bounded(int(view.string().size()));
                // Either a bare caret or a selection of up to 12 characters, cut short at the end
                // of the text, so the edits both insert and replace.
                view.setSelectedRange({at, random.bounded(2) ? 0 : std::min<qsizetype>(12, view.string().size() - at)});
                view.insertText(random.bounded(2) ? QStringLiteral(" teh ") : QStringLiteral("\n\nwrold\n"));
            }
            QCoreApplication::processEvents();
        }
        ASSERT_FALSE(view.isCheckingSpellingInSlices());
        // Guards against a pass that proves little: the work must really have been spread over
        // many turns.
        EXPECT_GT(turns, 20);
        EXPECT_EQ(underlined(view), wholeCheckOf(view.string()));
    }
}

// A dictionary that loads on a worker until the test lets it finish. It is let go however the
// test ends, so that the worker never outlives the application waiting.
class HeldDictionary {
public:
    HeldDictionary() : checker(std::make_shared<ListChecker>()) {}
    ~HeldDictionary() { release(); }
    std::shared_ptr<SpellChecker> loading()
    {
        // The worker's function holds its own shared copies of the gate and the checker, so both
        // stay alive even if this object is destroyed while it runs. It blocks on the gate until
        // `release` is called.
        return SpellChecker::loadedInBackground([gate = m_gate, checker = checker] {
            gate->acquire();
            return std::static_pointer_cast<SpellChecker>(checker);
        });
    }
    void release()
    {
        // `exchange` returns the old flag while setting it, so only the first call opens the gate;
        // when a test has released already, the destructor's call does nothing.
        if (!std::exchange(m_released, true))
            m_gate->release();
    }
    std::shared_ptr<ListChecker> checker;

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
    bool m_released = false;
};

// Turns the event loop until the condition holds or five seconds have passed. The condition is
// asked once more at the end, so one met during the last turn still counts.
bool turnUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// While the dictionary loads the view goes on without it: nothing is marked, keys and the
// check command return at once (the loader waits on the test, so waiting for it would hang
// here). Once it is in, the text as it then stands is marked, and a check asked meanwhile
// answers.
TEST(TextViewSpelling, ADictionaryLoadingInTheBackgroundMarksTheTextOnceItIsIn)
{
    HeldDictionary dictionary;
    const std::shared_ptr<SpellChecker> checker = dictionary.loading();
    TextView view;
    view.resize(400, 300);
    view.setSpellChecker(checker);
    view.setString(QStringLiteral("teh first\n\nsecond wrold\n"));
    view.setContinuousSpellCheckingEnabled(true);
    view.setSelectedRange({9, 0});
    QTest::keyClicks(&view, QStringLiteral(" teh"));
    // The check starts from the caret. Left at 13 after the typing, it would find "wrold" at 22;
    // from 0 the expected answer is the first "teh".
    view.setSelectedRange({0, 0});
    EXPECT_TRUE(view.doCommandBySelector(QStringLiteral("checkSpelling:")));
    QCoreApplication::processEvents();
    EXPECT_FALSE(checker->isReady());
    EXPECT_TRUE(underlined(view).isEmpty()) << "marks before the dictionary";
    // Asked directly while loading, the checker answers with no mistakes and does not wait.
    EXPECT_TRUE(checker->misspelledWords(view.string(), {0, view.string().size()}).isEmpty());
    EXPECT_EQ(view.selectedRange(), (TextRange{0, 0}));

    dictionary.release();
    // Waits for the marks themselves, not just for the checker to be ready, because the view still
    // has to check its text after that.
    ASSERT_TRUE(turnUntil([&] { return !underlined(view).isEmpty(); })) << "no marks once the dictionary was in";
    EXPECT_EQ(underlined(view), (QList<TextRange>{{0, 3}, {10, 3}, {22, 5}}));
    EXPECT_EQ(view.selectedRange(), (TextRange{0, 3})) << "the check asked while loading did not answer";
    EXPECT_EQ(checker->language(), QStringLiteral("test"));
}

// A view, or the checker itself, gone before the dictionary is in takes nothing down with it.
TEST(TextViewSpelling, ADictionaryThatLoadsAfterItsViewIsGoneIsKeptForTheOthers)
{
    HeldDictionary dictionary;
    std::shared_ptr<SpellChecker> checker = dictionary.loading();
    auto gone = std::make_unique<TextView>();
    TextView stays;
    for (TextView *view : {gone.get(), &stays}) {
        view->setSpellChecker(checker);
        view->setString(QStringLiteral("one wrold\n"));
        view->setContinuousSpellCheckingEnabled(true);
    }
    // Leaves a check pending in the view that is about to go, so the finished load meets a request
    // whose view no longer exists.
    gone->doCommandBySelector(QStringLiteral("checkSpelling:"));
    // Must come before the release, so that this view is destroyed while the dictionary is still
    // loading.
    gone.reset();
    dictionary.release();
    ASSERT_TRUE(turnUntil([&] { return checker->isReady(); }));
    // The view that stays shares the same checker and must still get its mark on "wrold", at 4 for
    // 5 characters.
    EXPECT_TRUE(turnUntil([&] { return underlined(stays) == QList<TextRange>{{4, 5}}; }));

    HeldDictionary orphaned;
    auto view = std::make_unique<TextView>();
    view->setSpellChecker(orphaned.loading());
    view->setString(QStringLiteral("one wrold\n"));
    view->setContinuousSpellCheckingEnabled(true);
    view.reset(); // the last holder of the checker
    orphaned.release();
    // Lets the worker finish first and then handles whatever it posted to this thread. Nothing is
    // asserted: the test passes by getting through this without a crash.
    QThreadPool::globalInstance()->waitForDone(5000);
    QCoreApplication::processEvents();
}

TEST(TextViewLinks, PointerShapeOverLinkRuns)
{
    TextView view;
    view.resize(400, 200);
    view.show();
    view.setString(QStringLiteral("plain LINK plain"));
    // Range {6, 4} is exactly "LINK", so index 7 below falls on the link and index 1 on plain
    // text.
    view.textStorage()->addAttribute(TextAttribute::link, QUrl(QStringLiteral("https://example.com")), {6, 4});
    view.setLinkTextAttributes({{TextAttribute::foregroundColor, Color(QColor(Qt::blue))},
                                {TextAttribute::cursor, int(Qt::PointingHandCursor)}});
    EXPECT_EQ(view.layoutManager()->linkForegroundColor(), Color(QColor(Qt::blue)));
    // Finds the middle of one glyph's box and takes it from container to view to viewport
    // coordinates, which mouse events use. Character indexes serve as glyph indexes in this simple
    // text.
    const auto pointAt = [&](qsizetype index) {
        const QRectF box = view.layoutManager()->boundingRectForGlyphRange({index, 1}, view.textContainer());
        return view.viewportPoint(box.center() + view.textContainerOrigin()).toPoint();
    };
    QTest::mouseMove(view.viewport(), pointAt(7));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(view.viewport(), pointAt(1));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::IBeamCursor);
}

TEST(TextViewLinks, LinkRunsDrawInTheLinkColour)
{
    TextView view;
    view.resize(300, 80);
    view.setCaretBlinks(false);
    view.setString(QStringLiteral("MMMM MMMM"));
    view.textStorage()->addAttributes({{TextAttribute::font, Font::systemFont(30)}, {TextAttribute::foregroundColor, Color(QColor(Qt::black))}},
                                      {0, 9});
    // The link covers only the second word, whose stored colour is black like the first; red there
    // can only come from the link attributes.
    view.textStorage()->addAttribute(TextAttribute::link, QUrl(QStringLiteral("https://example.com")), {5, 4});
    view.setLinkTextAttributes({{TextAttribute::foregroundColor, Color(QColor(Qt::red))}});
    const QImage image = view.viewport()->grab().toImage();
    int red = 0;
    int black = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Each true comparison adds one. The loose limits accept nearly pure colours and leave
            // out the blended pixels at glyph edges.
            red += c.red() > 200 && c.green() < 60;
            black += c.red() < 60 && c.green() < 60 && c.blue() < 60;
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(black, 20);
}

TEST(TextViewBackground, AViewThatDrawsNoBackgroundShowsWhatLiesBehindIt)
{
    QWidget page;
    page.resize(200, 100);
    QPalette palette = page.palette();
    palette.setColor(QPalette::Window, Qt::red);
    page.setPalette(palette);
    page.setAutoFillBackground(true);
    auto *view = new TextView(&page);
    view->setFrameShape(QFrame::NoFrame);
    view->setGeometry(0, 0, 200, 100);
    view->setString(QStringLiteral("x"));
    // Renders the page anew on each call and samples a point far from the single "x" near the top
    // left, so only background is seen.
    const auto colourBehindText = [&] { return page.grab().toImage().pixelColor(150, 70); };
    EXPECT_EQ(colourBehindText(), QColor(Qt::white));
    view->setDrawsBackground(false);
    EXPECT_FALSE(view->drawsBackground());
    EXPECT_EQ(colourBehindText(), QColor(Qt::red));
}

TEST(TextViewSpelling, CheckDocumentSelectsTheNextMisspeltWordAndToggleSwitchesChecking)
{
    TextView view;
    auto checker = std::make_shared<ListChecker>();
    view.setSpellChecker(checker);
    view.setString(QStringLiteral("teh cat and the wrold"));
    // From the caret on, then past the end from the start again.
    const struct {
        // The search goes on from the end of the selection: {0, 3} leads to "wrold" at 16, while
        // {16, 5} ends at 21, the end of the text, and wraps round to "teh".
        TextRange from;
        TextRange selected;
    } cases[] = {{{0, 0}, {0, 3}}, {{0, 3}, {16, 5}}, {{5, 0}, {16, 5}}, {{16, 5}, {0, 3}}};
    for (const auto &c : cases) {
        view.setSelectedRange(c.from);
        EXPECT_TRUE(view.doCommandBySelector(QStringLiteral("checkSpelling:")));
        EXPECT_EQ(view.selectedRange(), c.selected) << c.from.location << ',' << c.from.length;
    }
    // With the list empty each word passes, so the command finds nothing and must leave the caret
    // at 4.
    checker->wrong.clear();
    view.setSelectedRange({4, 0});
    view.doCommandBySelector(QStringLiteral("checkSpelling:"));
    EXPECT_EQ(view.selectedRange(), (TextRange{4, 0})) << "nothing misspelt";

    // Compares with the starting state, so the test holds whichever way checking is set by
    // default.
    const bool before = view.isContinuousSpellCheckingEnabled();
    EXPECT_TRUE(view.doCommandBySelector(QStringLiteral("toggleContinuousSpellChecking:")));
    EXPECT_EQ(view.isContinuousSpellCheckingEnabled(), !before);
    view.doCommandBySelector(QStringLiteral("toggleContinuousSpellChecking:"));
    EXPECT_EQ(view.isContinuousSpellCheckingEnabled(), before);
}
