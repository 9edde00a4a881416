/*
 * Tests focus dimming: finding the passage around the caret, painting the rest in a dim colour,
 * and cross-fading when the caret moves to another passage. The range tests call static functions
 * on plain strings, while the dimming tests drive a real text view through a fixture. There a
 * caret move is followed by an explicit apply(), and time passes only when the manual scheduler is
 * advanced, so colours halfway through a fade can be computed exactly. Dimming lives in the layout
 * manager's temporary attributes, which leaves the stored text and the undo stack alone. The
 * painter's static settings and the shared portal outlive a test, so the fixture restores them.
 */
#include "Shared/Themes/SystemSettings.h"
#include "Shared/WritingAids/EditorFocusPresentation.h"
#include "Themes/FakeSettingsPortal.h"
#include "TovelEditorKit/EditorFocusPainter.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextStorage.h"

#include <QUndoStack>

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(EditorFocusProse, TellsProseFromMarkdownBlocks)
{
    const struct {
        const char16_t *paragraph;
        bool prose;
    } cases[] = {
        {u"  - item", false},     {u"12. twelfth", false},  {u"3) third", false},   {u"7.", false},
        {u"# Heading", false},    {u"#tag and more", false}, {u"> quote", false},   {u"| a | b |", false},
        {u"```swift", false},     {u"~~~", false},          {u"    code", false},   {u"\tcode", false},
        {u"", false},             {u"   ", false},           {u"\n", false},        {u"  \n", false},
        {u"*", false},            {u"+ plus", false},
        {u"*word* here", true},   {u"-5 degrees", true},    {u"3.5 percent", true}, {u"2024 was", true},
        {u"42", true},            {u"An ordinary word.", true}, {u"\u0663\u0664 Arabic digits", true},
        {u"  two spaces then words", true},
    };
    for (const auto &c : cases) {
        const QString paragraph = QString::fromUtf16(c.paragraph);
        EXPECT_EQ(EditorFocusPainter::isProse(paragraph), c.prose) << paragraph.toStdString();
    }
}

TEST(EditorFocusRange, SentencesInProseAndWholeParagraphsElsewhere)
{
    // Offsets: the sentences start at 0, 9 and 21, the list items at 31 and 42, and the heading at
    // 53, each line including its break. Caret 46 therefore falls in 42 to 52.
    const QString three = QStringLiteral("One two. Three four. Five six.\n- item one\n- item two\n# Head\n");
    const struct {
        qsizetype caret;
        TextRange expected;
    } cases[] = {
        {0, {0, 9}},    // "One two. " with the space after it
        {12, {9, 12}},  // "Three four. "
        {9, {9, 12}},   // at the sentence's start
        {30, {21, 10}}, // after the last full stop: the last sentence, its line break included
        {33, {31, 11}}, // a list item whole, line break included
        {46, {42, 11}},
        {55, {53, 7}},  // a heading
        {-4, {0, 9}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caret);
        EXPECT_EQ(EditorFocusPainter::focusRange(three, c.caret), c.expected);
    }
    // On the empty line after a final line break: the last paragraph.
    const QString closing = QStringLiteral("First one.\nOnly sentence here\n");
    // The caret is at 30, past the last character. The first paragraph takes 11 characters, so the
    // last one starts at 11 and has 19 with its line break.
    EXPECT_EQ(EditorFocusPainter::focusRange(closing, closing.size()), TextRange(11, 19));
    EXPECT_EQ(EditorFocusPainter::focusRange(QString(), 0), TextRange(0, 0));
}

TEST(EditorFocusRange, SubtractKeepsThePartsOutside)
{
    // The first range is cut out of the second. Taking {2, 3} from {0, 10} removes 2 to 4 and
    // leaves {0, 2} and {5, 5}; a part of the first range that reaches outside is ignored, as with
    // {8, 5}.
    const struct {
        TextRange r, b;
        QList<TextRange> expected;
    } cases[] = {
        {{2, 3}, {0, 10}, {{0, 2}, {5, 5}}},
        {{0, 3}, {0, 10}, {{3, 7}}},
        {{8, 5}, {0, 10}, {{0, 8}}},
        {{0, 10}, {2, 3}, {}},
        {{20, 2}, {0, 5}, {{0, 5}}},
        {{0, 2}, {5, 5}, {{5, 5}}},
        {{4, 0}, {0, 10}, {{0, 10}}},
        {{4, 0}, {1, 0}, {{1, 0}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EditorFocusPainter::subtract(c.r, c.b), c.expected) << c.r.location << "+" << c.r.length;
}

TEST(EditorFocusPresentation, ShowsOnlyItsOwnItemsOutsideFocusMode)
{
    EXPECT_TRUE(EditorFocusPresentation::shows(true, false));
    EXPECT_FALSE(EditorFocusPresentation::shows(false, false));
    EXPECT_FALSE(EditorFocusPresentation::shows(true, true));
    // With one argument the result is simply the flag negated, the opposite sense of the first
    // argument in the other overload.
    EXPECT_FALSE(EditorFocusPresentation::shows(true));
    EXPECT_TRUE(EditorFocusPresentation::shows(false));
}

const QColor inkColour(20, 20, 20);
const QColor dimColour(180, 180, 180);
const QColor strongColour(90, 90, 90);
// "One two. " | "Three four. " | "Five six."
const QString threeSentences = QStringLiteral("One two. Three four. Five six.");

// Holds one view and one painter per test. The scheduler is built on the clock, so the clock must
// be declared first. The painter is optional because it is created in SetUp(), after the portal,
// fade duration and text are in place.
struct DimmingTest : ::testing::Test {
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    TextView view;
    std::optional<EditorFocusPainter> painter;

    void SetUp() override
    {
        // A fresh fake portal keeps the real desktop's contrast and motion settings from deciding
        // the outcome.
        SystemSettings::shared().setPortal(std::make_unique<FakeSettingsPortal>());
        // In seconds, whereas the scheduler is advanced in milliseconds: 0.18 here is the 180 in
        // the fade calculations below.
        EditorFocusPainter::fadeDuration = 0.18;
        view.layoutManager()->setDefaultForegroundColor(Color(inkColour));
        view.setString(threeSentences);
        painter.emplace(&view, &scheduler);
        painter->dim = Color(dimColour);
        painter->ink = Color(inkColour);
    }
    void TearDown() override
    {
        // The painter goes first, while the view and scheduler it points to still exist and before
        // the settings it reads are reset.
        painter.reset();
        EditorFocusPainter::fadeDuration = 0.18;
        EditorFocusPainter::increasedContrastOverride.reset();
        SystemSettings::shared().setPortal(std::make_unique<FakeSettingsPortal>());
    }
    // Reads the temporary attribute, not the stored one. Nullopt means nothing is painted over the
    // character, so it shows in its own colour.
    std::optional<QColor> colourAt(qsizetype index) const
    {
        const std::optional<Color> colour = view.layoutManager()->temporaryAttribute(TextAttribute::foregroundColor, index).color();
        return colour ? std::optional<QColor>(colour->resolved(false)) : std::nullopt;
    }
    bool anyDimming() const
    {
        for (qsizetype i = 0; i < view.textStorage()->length(); ++i)
            if (colourAt(i))
                return true;
        return false;
    }
    // The selection has to be set before apply(), which works out the passage from the caret.
    void moveTo(qsizetype caret, bool animated = true)
    {
        view.setSelectedRange({caret, 0});
        painter->apply(true, animated);
    }
};

// Linear blend per channel: t = 0 gives a and t = 1 gives b. Between 20 and 180, t = 0.5 gives
// 100.
QColor mix(const QColor &a, const QColor &b, double t)
{
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t));
}

void expectNear(const std::optional<QColor> &got, const QColor &expected, const char *where)
{
    // ASSERT leaves this helper before an empty optional is dereferenced. The tolerance of 1
    // absorbs rounding to whole channel values.
    ASSERT_TRUE(got.has_value()) << where;
    EXPECT_NEAR(got->red(), expected.red(), 1) << where;
    EXPECT_NEAR(got->green(), expected.green(), 1) << where;
}

TEST_F(DimmingTest, KeepsTheCaretsSentenceAndDimsTheRest)
{
    moveTo(12, false);
    // Caret 12 is in "Three four. ", which covers 9 to 20 with its trailing space. Those
    // characters must have no colour at all, not the ink colour painted on.
    EXPECT_EQ(painter->focusedRange(), TextRange(9, 12));
    for (qsizetype i = 0; i < threeSentences.size(); ++i) {
        SCOPED_TRACE(i);
        if (TextRange(9, 12).contains(i))
            EXPECT_FALSE(colourAt(i).has_value());
        else
            EXPECT_EQ(colourAt(i), dimColour);
    }
}

TEST_F(DimmingTest, MovingToTheNextSentenceCrossFadesWithEaseOutProgress)
{
    moveTo(12, false);
    // Typing inside the focused sentence repaints at once.
    view.insertText("x");
    // The focused range has only grown from 12 to 13 characters, so this counts as the same
    // passage and no fade starts.
    painter->apply(true, true);
    EXPECT_FALSE(painter->isFading());
    EXPECT_EQ(painter->focusedRange(), TextRange(9, 13));

    moveTo(26);
    ASSERT_TRUE(painter->isFading());
    // The inserted character moves the last sentence from 21 to 22.
    EXPECT_EQ(painter->focusedRange(), TextRange(22, 9));
    EXPECT_EQ(painter->fadeProgress(), 0);
    EXPECT_EQ(colourAt(0), dimColour);
    // During a fade the old passage is painted explicitly in ink, so it has a colour here although
    // it had none while focused.
    expectNear(colourAt(10), inkColour, "old passage at the start");
    expectNear(colourAt(25), dimColour, "new passage at the start");

    scheduler.advance(90);
    // Cubic ease-out: 1 - (100/180)^3 is about 0.829. The old passage is then near 20 + 160 *
    // 0.829 = 153 and the new one near 47.
    const double progress = 1 - std::pow(1 - 80 / 180.0, 3); // the last tick fell at 80 ms
    EXPECT_NEAR(painter->fadeProgress(), progress, 1e-9);
    expectNear(colourAt(10), mix(inkColour, dimColour, progress), "old passage fading out");
    expectNear(colourAt(25), mix(inkColour, dimColour, 1 - progress), "new passage fading in");

    // Brings the total to 200 ms, past the 180 ms duration. The finished fade must remove the new
    // passage's colour and leave no tick scheduled.
    scheduler.advance(110);
    EXPECT_FALSE(painter->isFading());
    EXPECT_EQ(painter->fadeProgress(), 1);
    EXPECT_EQ(colourAt(10), dimColour);
    EXPECT_FALSE(colourAt(25).has_value());
    EXPECT_EQ(scheduler.pendingCount(), 0);
}

TEST_F(DimmingTest, TypingInTheNewSentenceKeepsTheFadeGoingWithTheNewLength)
{
    moveTo(12, false);
    moveTo(25);
    scheduler.advance(40);
    const double progress = painter->fadeProgress();
    view.insertText("yz");
    painter->apply(true, true);
    EXPECT_TRUE(painter->isFading());
    // Typing neither restarts the fade nor moves it on; only the range it paints changes, from 9
    // to 11 characters.
    EXPECT_EQ(painter->fadeProgress(), progress);
    EXPECT_EQ(painter->focusedRange(), TextRange(21, 11));
    // The typed characters rise with the rest of their sentence.
    expectNear(colourAt(26), mix(inkColour, dimColour, 1 - progress), "typed text");
    scheduler.advance(200);
    // Index 31 is the last character of the lengthened sentence (21 + 11 - 1), so the end of the
    // fade must clear the new length, not the old one.
    EXPECT_FALSE(colourAt(31).has_value());
    EXPECT_EQ(colourAt(20), dimColour);
}

TEST_F(DimmingTest, ChangesAreImmediateWithoutAnimationReducedMotionOrAZeroDuration)
{
    for (int reason = 0; reason < 3; ++reason) {
        SCOPED_TRACE(reason);
        // Starts each round from the first sentence without a fade, so the move to 25 always
        // changes passage.
        moveTo(0, false);
        if (reason == 1)
            SystemSettings::shared().setPortal(FakeSettingsPortal::with(QStringLiteral("reduced-motion"), 1u));
        if (reason == 2)
            EditorFocusPainter::fadeDuration = 0;
        // Round 0 passes false for animated. The other two ask for a fade and must be stopped by
        // the portal setting or the zero duration.
        moveTo(25, reason != 0);
        EXPECT_FALSE(painter->isFading());
        EXPECT_EQ(colourAt(3), dimColour);
        EXPECT_FALSE(colourAt(25).has_value());
        EXPECT_EQ(scheduler.pendingCount(), 0);
        // Undone within the loop, so that each round tests one reason by itself.
        SystemSettings::shared().setPortal(std::make_unique<FakeSettingsPortal>());
        EditorFocusPainter::fadeDuration = 0.18;
    }
}

TEST_F(DimmingTest, IncreasedContrastUsesTheStrongDimAndRepaintsWhenTheDesktopChanges)
{
    painter->strongDim = Color(strongColour);
    EditorFocusPainter::increasedContrastOverride = true;
    moveTo(0, false);
    EXPECT_EQ(colourAt(12), strongColour);
    // Without a strong colour, increased contrast falls back to the ordinary dim colour.
    painter->strongDim.reset();
    moveTo(0, false);
    EXPECT_EQ(colourAt(12), dimColour);

    // The override takes precedence over the portal, so it must be cleared before the portal's
    // contrast value can count.
    EditorFocusPainter::increasedContrastOverride.reset();
    painter->strongDim = Color(strongColour);
    auto owned = std::make_unique<FakeSettingsPortal>();
    // Ownership moves to SystemSettings below. The raw pointer stays valid until the next
    // setPortal(), which happens in TearDown().
    FakeSettingsPortal *portal = owned.get();
    SystemSettings::shared().setPortal(std::move(owned));
    moveTo(0, false);
    EXPECT_EQ(colourAt(12), dimColour);
    // No apply() follows: the painter has to notice the change itself and repaint before this call
    // returns.
    portal->change(QStringLiteral("contrast"), 1u);
    EXPECT_EQ(colourAt(12), strongColour);
    portal->change(QStringLiteral("contrast"), 0u);
    EXPECT_EQ(colourAt(12), dimColour);
}

TEST_F(DimmingTest, DisablingClearingOrEmptyingTheTextRemovesEveryDimmingColour)
{
    moveTo(25, false);
    moveTo(3);
    ASSERT_TRUE(painter->isFading());
    // Disabling in mid-fade must stop the fade and clear both passages at once, even though
    // animation is requested.
    painter->apply(false, true);
    EXPECT_FALSE(anyDimming());
    EXPECT_FALSE(painter->isFading());
    EXPECT_FALSE(painter->focusedRange().has_value());

    moveTo(3, false);
    painter->clear();
    EXPECT_FALSE(anyDimming());
    EXPECT_FALSE(painter->isEnabled());

    moveTo(3, false);
    // Confirms there is dimming to remove, since the checks after the deletion would otherwise
    // pass trivially.
    ASSERT_TRUE(anyDimming());
    view.selectAll();
    view.deleteBackward();
    painter->apply(true, true);
    // For empty text the painter reports no range at all, although focusRange() itself returns {0,
    // 0}.
    EXPECT_FALSE(painter->focusedRange().has_value());
    view.insertText("again");
    // Text typed into the emptied view must not pick up a leftover dim colour, even before the
    // next apply().
    EXPECT_FALSE(anyDimming());
}

TEST_F(DimmingTest, NeverTouchesTheStorageOrTheUndoStack)
{
    // Added before the snapshot and the undo counts are taken, so it belongs to the state that
    // must stay unchanged.
    view.textStorage()->addAttribute(TextAttribute::foregroundColor, Color(Qt::blue), {0, 3});
    const AttributedString before = *view.textStorage();
    const int steps = view.undoStack()->count();
    const int index = view.undoStack()->index();
    moveTo(12, false);
    moveTo(25);
    scheduler.advance(60);
    // A run's own colour is where its fade starts from.
    moveTo(3);
    expectNear(colourAt(1), dimColour, "own colour run before the fade moves");
    scheduler.advance(200);
    // With the temporary colour gone, the blue stored for these characters shows again.
    EXPECT_FALSE(colourAt(1).has_value());
    EXPECT_EQ(AttributedString(*view.textStorage()), before);
    EXPECT_EQ(view.undoStack()->count(), steps);
    // The index is compared too, because an undo or redo would move it without changing the count.
    EXPECT_EQ(view.undoStack()->index(), index);
    EXPECT_EQ(view.string(), threeSentences);
}

} // namespace
