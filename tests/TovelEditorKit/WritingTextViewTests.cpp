#include "TovelEditorKit/WritingTextView.h"

#include "RecordingPaintDevice.h"
#include "common/TestEnvironment.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/CompletionList.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"
#include "TovelText/WordCompleter.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTest>
#include <QUndoStack>

#include <gtest/gtest.h>

namespace {

using Style = EditorCaretStyle;

// Reaches the caret drawing that the view's painting calls.
struct CaretProbe : WritingTextView {
    using WritingTextView::WritingTextView;
    using WritingTextView::drawInsertionPoint;
};

struct WordList final : WordCompleter {
    QStringList words;
    QStringList completions(const QString &) const override { return words; }
};

struct WritingViewTest : ::testing::Test {
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    std::unique_ptr<CaretProbe> view;

    void SetUp() override
    {
        EditorCaretBlinker::reduceMotionOverride = false;
        view = std::make_unique<CaretProbe>(nullptr, &scheduler);
        view->layoutManager()->setDefaultFont(Font{TestEnvironment::loadDejaVuSans(), 16});
        view->resize(400, 200);
    }
    void TearDown() override
    {
        view.reset();
        EditorCaretBlinker::reduceMotionOverride.reset();
    }
    void focus()
    {
        view->show();
        view->activateWindow();
        view->setFocus();
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    }
    // Text whose characters in `hidden` carry the hidden-mark attribute.
    void setText(const QString &text, QList<TextRange> hidden = {})
    {
        view->setString(text);
        for (const TextRange &range : hidden)
            view->textStorage()->addAttribute(EditorAttribute::tovelHiddenMarker, true, range);
    }
};

// -- The caret ------------------------------------------------------------------------------------

TEST_F(WritingViewTest, EachStyleFillsItsShapeAndABlockRedrawsItsCharacterInTheBackground)
{
    setText(QStringLiteral("Wide"));
    view->setSelectedRange({0, 0});
    view->setBackgroundColor(QColor(250, 250, 240));
    LayoutManager *manager = view->layoutManager();
    const qreal w = manager->boundingRectForGlyphRange(manager->glyphRangeForCharacterRange({0, 1}), view->textContainer()).width();
    const QRectF from(10, 20, 1, 18);
    const QColor ink(20, 30, 200);
    const struct {
        Style::Shape shape;
        Style::Weight weight;
        QRectF expected;
    } cases[] = {
        {Style::Shape::bar, Style::Weight::thin, {10, 20, 1, 18}},
        {Style::Shape::bar, Style::Weight::regular, {10, 20, 2, 18}},
        {Style::Shape::bar, Style::Weight::thick, {10, 20, 3, 18}},
        {Style::Shape::underline, Style::Weight::thin, {10, 36.5, w, 1.5}},
        {Style::Shape::underline, Style::Weight::thick, {10, 35, w, 3}},
        {Style::Shape::block, Style::Weight::regular, {10, 20, w, 18}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.shape.rawValue() + u' ' + c.weight.rawValue()).toStdString());
        view->setCaretStyle(Style{c.shape, c.weight, Style::Blink::standard});
        RecordingPaintDevice device;
        QPainter painter(&device);
        view->drawInsertionPoint(painter, from, ink, true);
        painter.end();
        EXPECT_EQ(device.fillsOf(ink), QList<QRectF>{c.expected});
        const RecordingPaintDevice::Text *redrawn = device.text(QStringLiteral("W"));
        if (c.shape == Style::Shape::block) {
            ASSERT_NE(redrawn, nullptr);
            EXPECT_EQ(redrawn->color, view->backgroundColor());
        } else {
            EXPECT_EQ(redrawn, nullptr);
        }
    }

    // The off phase of a standard blink draws no caret; without a style the view's own bar shows.
    RecordingPaintDevice device;
    QPainter painter(&device);
    view->drawInsertionPoint(painter, from, ink, false);
    view->setCaretStyle(std::nullopt);
    view->drawInsertionPoint(painter, from, ink, true);
    painter.end();
    EXPECT_EQ(device.fillsOf(ink), QList<QRectF>{from});
}

TEST_F(WritingViewTest, TheSmoothCaretShowsInTheOffPhaseFadingFromTheConstructionMoment)
{
    setText(QStringLiteral("ab"));
    view->setCaretStyle(Style{Style::Shape::bar, Style::Weight::regular, Style::Blink::smooth});
    EXPECT_EQ(view->smoothStart(), clock.now());
    const struct {
        qint64 ms;
        qreal alpha;
    } cases[] = {{0, 1.0}, {600, 0.12}, {600, 1.0}};
    for (const auto &c : cases) {
        clock.advance(c.ms);
        SCOPED_TRACE(view->smoothStart().msecsTo(clock.now()));
        RecordingPaintDevice device;
        QPainter painter(&device);
        view->drawInsertionPoint(painter, {5, 5, 1, 18}, Qt::black, false);
        painter.end();
        ASSERT_EQ(device.fills.size(), 1);
        EXPECT_NEAR(device.fills.first().color.alphaF(), c.alpha, 0.005);
        EXPECT_EQ(device.fills.first().rect, QRectF(5, 5, 2, 18));
    }
}

TEST_F(WritingViewTest, TheFadingTimerRunsOnlyForTheSmoothBlinkAndTheSameStyleKeepsIt)
{
    const Style smooth{Style::Shape::bar, Style::Weight::regular, Style::Blink::smooth};
    view->setCaretStyle(smooth);
    EXPECT_TRUE(view->isFading());
    EXPECT_EQ(scheduler.nextDelay(), 33);
    clock.advance(10);
    view->setCaretStyle(smooth);
    EXPECT_EQ(scheduler.nextDelay(), 23); // not started again

    // Another field restarts it; a standard or steady blink, or no style, stops it.
    view->setCaretStyle(Style{Style::Shape::block, Style::Weight::regular, Style::Blink::smooth});
    EXPECT_EQ(scheduler.nextDelay(), 33);
    for (const std::optional<Style> &other : {std::optional<Style>(Style{}), std::optional<Style>(Style{Style::Shape::bar, Style::Weight::regular, Style::Blink::off}),
                                              std::optional<Style>()}) {
        view->setCaretStyle(smooth);
        view->setCaretStyle(other);
        EXPECT_FALSE(view->isFading());
        EXPECT_EQ(scheduler.pendingCount(), 0);
    }

    // A view that is gone leaves no tick behind.
    view->setCaretStyle(smooth);
    view.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0);
    scheduler.advance(100);
}

// Records what the viewport is asked to paint.
struct PaintRecorder : QObject {
    QRegion painted;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent *>(event)->region();
        return false;
    }
};

TEST_F(WritingViewTest, AFadeTickRepaintsOnlyTheCaretLineWhileFocusedWithACaret)
{
    QString text;
    for (int line = 0; line < 12; ++line)
        text += QStringLiteral("line %1\n").arg(line);
    setText(text);
    focus();
    view->setCaretBlinks(false);
    view->setSelectedRange({14, 0}); // the third line
    view->setCaretStyle(Style{Style::Shape::block, Style::Weight::regular, Style::Blink::smooth});
    QApplication::processEvents();

    PaintRecorder recorder;
    view->viewport()->installEventFilter(&recorder);
    // Near fully on the fade moves too little in one step to be drawn; three steps show.
    for (int step = 0; step < 3; ++step)
        scheduler.advance(33);
    QApplication::processEvents();
    const QRectF strip = EditorCaretBlinker::strip(*view);
    const QRect onScreen = QRectF(view->viewportPoint(strip.topLeft()), strip.size()).toAlignedRect();
    EXPECT_FALSE(recorder.painted.isEmpty());
    EXPECT_TRUE(QRegion(onScreen).contains(recorder.painted.boundingRect()));
    EXPECT_LT(onScreen.height(), view->viewport()->height() / 4);

    // A selection stops the repaints.
    recorder.painted = {};
    view->setSelectedRange({14, 3});
    QApplication::processEvents();
    recorder.painted = {};
    scheduler.advance(66);
    QApplication::processEvents();
    EXPECT_TRUE(recorder.painted.isEmpty());
    view->viewport()->removeEventFilter(&recorder);
}

// An idle view with a steady or smoothly fading caret redraws nothing at the standard blink's
// pace: the half-second toggle is only for the caret that reads it.
TEST_F(WritingViewTest, OnlyAStandardBlinkRepaintsAnIdleCaretEveryHalfSecond)
{
    ASSERT_GT(QGuiApplication::styleHints()->cursorFlashTime(), 0);
    setText(QStringLiteral("still text"));
    focus();
    view->setSelectedRange({5, 0});
    const struct {
        Style::Blink blink;
        bool repaints;
    } cases[] = {{Style::Blink::off, false}, {Style::Blink::smooth, false}, {Style::Blink::standard, true}, {Style::Blink::off, false}};
    for (const auto &c : cases) {
        view->setCaretStyle(Style{Style::Shape::bar, Style::Weight::regular, c.blink});
        view->viewport()->repaint();
        QApplication::processEvents();
        PaintRecorder recorder;
        view->viewport()->installEventFilter(&recorder);
        // The smooth blink's own ticks run on the test's scheduler, which stands still here.
        QTest::qWait(QGuiApplication::styleHints()->cursorFlashTime() + 200);
        view->viewport()->removeEventFilter(&recorder);
        EXPECT_EQ(!recorder.painted.isEmpty(), c.repaints) << int(c.blink);
    }
}

TEST_F(WritingViewTest, ACaretRedrawIsWidenedForTheStyle)
{
    setText(QStringLiteral("ab"));
    focus();
    view->setCaretBlinks(false);
    PaintRecorder recorder;
    view->viewport()->installEventFilter(&recorder);
    const QRectF thin(20, 10, 2, 18);
    const struct {
        std::optional<Style> style;
        qreal width;
    } cases[] = {
        {std::nullopt, 2},
        {Style{Style::Shape::bar, Style::Weight::thick, Style::Blink::standard}, 5},
        {Style{Style::Shape::block, Style::Weight::regular, Style::Blink::standard}, 2 + 1.5 * 16},
    };
    for (const auto &c : cases) {
        view->setCaretStyle(c.style);
        QApplication::processEvents();
        recorder.painted = {};
        view->setNeedsDisplay(thin);
        QApplication::processEvents();
        const QRect expected = QRectF(view->viewportPoint(thin.topLeft()), QSizeF(c.width, thin.height())).toAlignedRect();
        EXPECT_EQ(recorder.painted.boundingRect(), expected);
    }
    view->viewport()->removeEventFilter(&recorder);
}

// -- Hidden line breaks ---------------------------------------------------------------------------

TEST_F(WritingViewTest, TheCaretStaysOffAHiddenLineBreakBackslash)
{
    // "one\" ends its line with a hidden hard-break backslash.
    setText(QStringLiteral("one\\\ntwo"), {{3, 1}});
    view->setSelectedRange({4, 0});
    EXPECT_EQ(view->selectedRange(), TextRange(3, 0));
    // While a drag is still selecting it is left alone; a selected range is never moved.
    view->setSelectedRanges({TextRange{4, 0}}, SelectionAffinity::downstream, true);
    EXPECT_EQ(view->selectedRange(), TextRange(4, 0));
    view->setSelectedRange({2, 2});
    EXPECT_EQ(view->selectedRange(), TextRange(2, 2));

    // A click past the end of the line.
    focus();
    view->setSelectedRange({0, 0});
    LayoutManager *manager = view->layoutManager();
    const QRectF line = manager->lineFragmentRectForGlyph(0).translated(view->textContainerOrigin());
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->viewportPoint({line.right() - 5, line.center().y()}).toPoint());
    EXPECT_EQ(view->selectedRange(), TextRange(3, 0));
}

TEST_F(WritingViewTest, RightArrowStepsOverAHiddenBackslashAndItsLineEnding)
{
    focus();
    const struct {
        const char *name;
        QString text;
        QList<TextRange> hidden;
        qsizetype from;
        qsizetype expected;
    } cases[] = {
        {"line feed", QStringLiteral("one\\\ntwo"), {{3, 1}}, 3, 5},
        {"carriage return and line feed", QStringLiteral("one\\\r\ntwo"), {{3, 1}}, 3, 6},
        {"a visible backslash", QStringLiteral("one\\\ntwo"), {}, 3, 4},
        {"no line break", QStringLiteral("one two"), {}, 3, 4},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setText(c.text, c.hidden);
        view->setSelectedRanges({TextRange{c.from, 0}}, SelectionAffinity::downstream, true);
        view->setSelectedRanges({TextRange{c.from, 0}}, SelectionAffinity::downstream, false);
        QTest::keyClick(view.get(), Qt::Key_Right);
        EXPECT_EQ(view->selectedRange(), TextRange(c.expected, 0));
    }
}

// -- Wiki links -----------------------------------------------------------------------------------

TEST(WritingTextViewWiki, ThePartialTitleIsWhatFollowsAnUnclosedDoubleBracketOnTheCaretsLine)
{
    const struct {
        const char *name;
        QString text;
        qsizetype caret;
        std::optional<TextRange> expected;
    } cases[] = {
        {"two letters at a line end", QStringLiteral("See [[Ab\nnext"), 8, TextRange{6, 2}},
        {"nothing typed yet", QStringLiteral("[["), 2, TextRange{2, 0}},
        {"a closing bracket after the brackets", QStringLiteral("See [[Ab] x"), 11, std::nullopt},
        {"a closed link before the caret", QStringLiteral("[[Ab]] cd"), 9, std::nullopt},
        {"a single bracket", QStringLiteral("See [Ab"), 7, std::nullopt},
        {"brackets on the previous line", QStringLiteral("See [[\nAb"), 9, std::nullopt},
        {"caret below 2", QStringLiteral("[["), 1, std::nullopt},
        {"caret past the text", QStringLiteral("[[Ab"), 5, std::nullopt},
        {"negative caret", QStringLiteral("[[Ab"), -1, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WritingTextView::wikiPartialRange(c.text, c.caret), c.expected);
    }
}

TEST_F(WritingViewTest, CompletingAWikiLinkClosesItOnlyWhenReturnOrTabTakesTheTitle)
{
    auto words = std::make_shared<WordList>();
    words->words = {QStringLiteral("Alpha"), QStringLiteral("Alpine")};
    view->setWordCompleter(words);
    view->offersWikiLinks = true;
    focus();
    const struct {
        const char *name;
        QString text;
        QList<Qt::Key> keys;
        QString expected;
        qsizetype caret;
    } cases[] = {
        {"return closes the link", QStringLiteral("See [[Al"), {Qt::Key_Return}, QStringLiteral("See [[Alpha]]"), 13},
        {"tab after moving the highlight", QStringLiteral("See [[Al"), {Qt::Key_Down, Qt::Key_Tab}, QStringLiteral("See [[Alpine]]"), 14},
        {"return steps over a closing pair", QStringLiteral("See [[Al]] x"), {Qt::Key_Return}, QStringLiteral("See [[Alpha]] x"), 13},
        {"escape puts the partial title back", QStringLiteral("See [[Al"), {Qt::Key_Down, Qt::Key_Escape}, QStringLiteral("See [[Al"), 8},
        {"another movement closes nothing", QStringLiteral("See [[Al"), {Qt::Key_Left}, QStringLiteral("See [[Alpha"), 11},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setText(c.text);
        view->setSelectedRange({8, 0});
        QTest::keyClick(view.get(), Qt::Key_F5);
        QPointer<CompletionList> list = view->completionList();
        ASSERT_TRUE(list);
        EXPECT_EQ(list->partialRange(), TextRange(6, 2));
        // The highlighted title shows at once, as a non-final completion that closes nothing.
        EXPECT_TRUE(view->string().startsWith(QStringLiteral("See [[Alpha")));
        EXPECT_FALSE(view->string().startsWith(QStringLiteral("See [[Alpha]]")) && !c.text.contains(u']'));
        for (const Qt::Key key : c.keys)
            QTest::keyClick(list.data(), key);
        QApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(view->string(), c.expected);
        EXPECT_EQ(view->selectedRange(), TextRange(c.caret, 0));
        EXPECT_TRUE(list.isNull());
    }

    // Without wiki links the plain word before the caret is completed and nothing is closed.
    view->offersWikiLinks = false;
    setText(QStringLiteral("See [[Al"));
    view->setSelectedRange({8, 0});
    QTest::keyClick(view.get(), Qt::Key_F5);
    ASSERT_TRUE(view->completionList());
    EXPECT_EQ(view->completionList()->partialRange(), TextRange(6, 2));
    QTest::keyClick(view->completionList(), Qt::Key_Return);
    EXPECT_EQ(view->string(), QStringLiteral("See [[Alpha"));
}

// -- Menu, undo, marked text, footnotes -----------------------------------------------------------

QStringList titles(const QMenu &menu)
{
    QStringList all;
    for (const QAction *action : menu.actions())
        all.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return all;
}

TEST_F(WritingViewTest, TheProviderExtendsEachMenuOnceAndNeverTheDefault)
{
    setText(QStringLiteral("text"));
    QContextMenuEvent event(QContextMenuEvent::Mouse, {5, 5});
    const QStringList standard = titles(*view->menuForEvent(&event));
    ASSERT_FALSE(standard.isEmpty());
    int calls = 0;
    view->contextMenuProvider = [&calls](QMenu &menu, QContextMenuEvent *given) {
        ++calls;
        EXPECT_NE(given, nullptr);
        menu.addAction(QStringLiteral("Host item"));
    };
    for (int time = 0; time < 2; ++time)
        EXPECT_EQ(titles(*view->menuForEvent(&event)), standard + QStringList{QStringLiteral("Host item")});
    EXPECT_EQ(calls, 2);
    view->contextMenuProvider = nullptr;
    EXPECT_EQ(titles(*view->menuForEvent(&event)), standard);
}

TEST_F(WritingViewTest, AHostsUndoStackTakesEveryStepUntilItIsTakenAway)
{
    focus();
    QUndoStack *own = view->undoManager();
    auto page = std::make_unique<QUndoStack>();
    view->setPageUndoManager(page.get());
    EXPECT_EQ(view->undoManager(), page.get());
    QTest::keyClicks(view.get(), QStringLiteral("ab"));
    EXPECT_EQ(page->count(), 1);
    EXPECT_EQ(own->count(), 0);
    QTest::keyClick(view.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(view->string(), QString());

    // A stack destroyed first leaves the view its own.
    page.reset();
    EXPECT_EQ(view->undoManager(), own);
    QTest::keyClicks(view.get(), QStringLiteral("c"));
    EXPECT_EQ(own->count(), 1);
    view->setPageUndoManager(nullptr);
    EXPECT_EQ(view->undoManager(), own);
}

TEST_F(WritingViewTest, TheMarkedTextCallbackFollowsEachCompositionChange)
{
    focus();
    int calls = 0;
    view->onMarkedTextChange = [&] {
        ++calls;
        EXPECT_TRUE(calls != 1 || view->hasMarkedText());
    };
    QInputMethodEvent compose(QStringLiteral("ka"), {});
    QApplication::sendEvent(view.get(), &compose);
    EXPECT_EQ(calls, 1);
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("か"));
    QApplication::sendEvent(view.get(), &commit);
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(view->hasMarkedText());
    EXPECT_EQ(view->string(), QStringLiteral("か"));
    // Nothing marked: nothing to report.
    view->unmarkText();
    QInputMethodEvent plain;
    plain.setCommitString(QStringLiteral("x"));
    QApplication::sendEvent(view.get(), &plain);
    EXPECT_EQ(calls, 2);
}

TEST_F(WritingViewTest, TheFootnoteFrameIsTheFirstRunWithTheLabel)
{
    EXPECT_EQ(view->footnoteFrame(QStringLiteral("1")), std::nullopt);
    setText(QStringLiteral("a¹ long text b² and c¹"));
    TextStorage *storage = view->textStorage();
    storage->addAttribute(EditorAttribute::tovelFootnoteLabel, QStringLiteral("1"), {1, 1});
    storage->addAttribute(EditorAttribute::tovelFootnoteLabel, QStringLiteral("2"), {14, 1});
    storage->addAttribute(EditorAttribute::tovelFootnoteLabel, QStringLiteral("1"), {21, 1});
    LayoutManager *manager = view->layoutManager();
    const auto box = [&](TextRange characters) {
        return manager->boundingRectForGlyphRange(manager->glyphRangeForCharacterRange(characters), view->textContainer())
            .translated(view->textContainerOrigin());
    };
    EXPECT_EQ(view->footnoteFrame(QStringLiteral("1")), box({1, 1}));
    EXPECT_EQ(view->footnoteFrame(QStringLiteral("2")), box({14, 1}));
    EXPECT_EQ(view->footnoteFrame(QStringLiteral("3")), std::nullopt);
}

TEST_F(WritingViewTest, TheLineBreakMenuCommandReachesTheView)
{
    setText(QStringLiteral("ab"));
    focus();
    view->setSelectedRange({1, 0});
    EXPECT_TRUE(ParagraphKeys::performMenuLineBreak(view.get(), nullptr));
    EXPECT_EQ(view->string(), QStringLiteral("a") + QChar(0x2028) + QStringLiteral("b"));
}

} // namespace
