/*
 * Tests the gutter that numbers the lines of a text view. It works from a list of offsets at which
 * lines start, filled by reading the whole text (textDidChange), by following one edit
 * (textDidEdit) or from another gutter (adoptLineStarts). lineNumber() answers for an offset in
 * the text, and numbersIn() gives the numbers to draw, placed against the view's laid-out lines,
 * so the fixture completes the layout before a test asks for them. Following edits must end in the
 * same list as a whole reading, which the random test checks.
 */
#include "Shared/UIComponents/LineNumberGutter.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextView.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>

#include <gtest/gtest.h>
#include <random>

namespace {

struct GutterFixture {
    TextView view;
    LineNumberGutter *gutter = new LineNumberGutter;

    explicit GutterFixture(const QString &text, int width = 400)
    {
        view.resize(width, 300);
        view.setString(text);
        gutter->setTextView(&view);
        gutter->resize(40, view.viewport()->height());
        gutter->textDidChange(text);
        view.show();
        // Lays out the whole text now, so that there are line fragments to place numbers against
        // without waiting for a paint.
        view.layoutManager()->ensureLayoutForTextContainer(view.textContainer());
    }

    // Asks for the numbers over the gutter's whole rectangle, so tests compare what would be drawn
    // without looking at pixels.
    QStringList numbers() const
    {
        QStringList texts;
        for (const LineNumberGutter::DrawnNumber &number : gutter->numbersIn(gutter->rect()))
            texts << number.text;
        return texts;
    }
};

// Counts the gutter's paints.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        // False lets the event go on to the gutter, which still paints as usual.
        return false;
    }
};

} // namespace

TEST(LineNumberGutter, lineStartsFollowEveryKindOfLineBreak)
{
    // A CRLF counts as one break, hence a start at 3 and not at 2. A break at the very end adds no
    // start, and an empty text still has one, at 0.
    const struct {
        QString text;
        QList<qsizetype> starts;
    } cases[] = {
        {QStringLiteral("a\nb"), {0, 2}},
        {QStringLiteral("a\nb\n"), {0, 2}},
        {QStringLiteral("a\rb"), {0, 2}},
        {QStringLiteral("a\r\nb"), {0, 3}},
        {QStringLiteral("a\u2028b\u2029c\u0085d"), {0, 2, 4, 6}},
        {QString(), {0}},
    };
    LineNumberGutter gutter;
    for (const auto &c : cases) {
        gutter.textDidChange(c.text);
        EXPECT_EQ(gutter.lineStarts(), c.starts) << c.text.toStdString();
    }
    gutter.textDidChange(QStringLiteral("one\ntwo\nthree"));
    EXPECT_EQ(gutter.lineNumber(0), 1);
    EXPECT_EQ(gutter.lineNumber(3), 1);
    EXPECT_EQ(gutter.lineNumber(4), 2);
    EXPECT_EQ(gutter.lineNumber(13), 3);
    LineNumberGutter adopter;
    adopter.adoptLineStarts(gutter);
    EXPECT_EQ(adopter.lineStarts(), gutter.lineStarts());
}

TEST(LineNumberGutter, numbersFileLinesWithTheExtraLineAndTheOffset)
{
    // The empty line after a final break gets a number although lineStarts() has no entry for it:
    // "a\nb\n" has two starts but three numbers. The offset is added to each number, so with 5 the
    // first line is 6.
    const struct {
        QString text;
        int offset;
        QStringList numbers;
    } cases[] = {
        {QStringLiteral("a\nb"), 0, {"1", "2"}},
        {QStringLiteral("a\nb\n"), 0, {"1", "2", "3"}},
        {QStringLiteral("a\rb\u2028c"), 0, {"1", "2", "3"}},
        {QStringLiteral("a\nb"), 5, {"6", "7"}},
        {QString(), 0, {"1"}},
        {QString(), 5, {"6"}},
    };
    for (const auto &c : cases) {
        GutterFixture fixture(c.text);
        fixture.gutter->setLineOffset(c.offset);
        EXPECT_EQ(fixture.numbers(), c.numbers) << c.text.toStdString() << " +" << c.offset;
    }
}

TEST(LineNumberGutter, aWrappedParagraphGetsOneFileNumberButANumberPerLaidOutLine)
{
    QString paragraph;
    for (int i = 0; i < 12; ++i)
        paragraph += QStringLiteral("word ");
    // Narrow enough to wrap the twelve words over at least three lines. The exact count depends on
    // the font, so the fragments are counted rather than assumed.
    GutterFixture fixture(paragraph.trimmed(), 160);
    int fragments = 0;
    LayoutManager *manager = fixture.view.layoutManager();
    manager->enumerateLineFragmentsForGlyphRange(manager->glyphRangeForTextContainer(fixture.view.textContainer()),
                                                 [&](QRectF, QRectF, TextContainer *, TextRange, bool &) { ++fragments; });
    ASSERT_GE(fragments, 3);
    EXPECT_EQ(fixture.numbers(), QStringList({"1"}));
    // From here each laid-out line gets its own number, counted up from firstNumber, in place of
    // one for the paragraph.
    fixture.gutter->counting = LineNumberGutter::Counting::laidOutLines;
    fixture.gutter->firstNumber = 1;
    QStringList expected;
    for (int i = 1; i <= fragments; ++i)
        expected << QString::number(i);
    EXPECT_EQ(fixture.numbers(), expected);

    // Right-aligned, each centred on its own line.
    const QList<LineNumberGutter::DrawnNumber> drawn = fixture.gutter->numbersIn(fixture.gutter->rect());
    EXPECT_DOUBLE_EQ(drawn[0].rect.right(), fixture.gutter->width());
    EXPECT_LT(drawn[0].rect.top(), drawn[1].rect.top());
}

TEST(LineNumberGutter, requiredWidthIsTwoDigitsBelowAHundredAndThreeToNineHundredNinetyNine)
{
    LineNumberGutter gutter;
    const QFontMetricsF metrics(gutter.numberFont);
    const qreal two = metrics.horizontalAdvance(QStringLiteral("00"));
    const qreal three = metrics.horizontalAdvance(QStringLiteral("000"));
    // The width follows the digits of the highest number, lines plus offset, with room for two at
    // least: 95 lines with an offset of 5 end at 100 and need three.
    const struct {
        int lines, offset;
        qreal width;
    } cases[] = {{1, 0, two}, {99, 0, two}, {95, 5, three}, {100, 0, three}, {999, 0, three}, {1000, 0, metrics.horizontalAdvance("0000")}};
    for (const auto &c : cases) {
        // One break fewer than the lines wanted, then an x, so that the last line is not empty and
        // the count is exact.
        gutter.textDidChange(QString(c.lines - 1, u'\n') + u'x');
        gutter.setLineOffset(c.offset);
        EXPECT_DOUBLE_EQ(gutter.requiredWidth(), c.width) << c.lines << " +" << c.offset;
    }
}

TEST(LineNumberGutter, settingTheSameOffsetDoesNotRepaintAndAGoneViewDrawsNothing)
{
    auto fixture = std::make_unique<GutterFixture>(QStringLiteral("a\nb"));
    LineNumberGutter *gutter = fixture->gutter;
    PaintCounter counter;
    gutter->installEventFilter(&counter);
    // Lets the paints due from showing the view happen first, so that counting starts from a quiet
    // gutter.
    QCoreApplication::processEvents();
    counter.paints = 0;
    gutter->setLineOffset(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    gutter->setLineOffset(3);
    QCoreApplication::processEvents();
    EXPECT_GT(counter.paints, 0);

    LineNumberGutter orphan;
    {
        TextView view;
        view.setString(QStringLiteral("a"));
        orphan.setTextView(&view);
        // A widget deletes its children, and this gutter lives on the stack. Without a parent it
        // outlives the view, and its link to the view must then clear itself.
        orphan.setParent(nullptr);
    }
    EXPECT_EQ(orphan.textView(), nullptr);
    EXPECT_TRUE(orphan.numbersIn(QRectF(0, 0, 40, 300)).isEmpty());
}

// Following edits one at a time gives the line starts (and line numbers) a reading of the whole
// text gives, whatever the edit does to the line breaks beside it (a CR joined to an LF, a CRLF
// split), with the edits anywhere: before, at or after the one before them.
TEST(LineNumberGutter, anEditReadAroundItselfGivesTheStartsOfAWholeReading)
{
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral("\n"), QStringLiteral("\r"), QStringLiteral("\r\n"),
                              QStringLiteral("\u2028"), QStringLiteral("xy\r"), QStringLiteral("\n\r"), QStringLiteral("bc")};
    // A fixed seed gives the same texts and edits on every run, so the round and step in a failure
    // message lead back to the same case.
    std::mt19937 random(151);
    for (int round = 0; round < 40; ++round) {
        QString text;
        for (int i = 0; i < 30; ++i)
            text += pieces[random() % std::size(pieces)];
        // Kept through all the steps of a round, so a wrong start from one edit would carry into
        // the next, while the other gutter reads each text afresh.
        LineNumberGutter following;
        following.textDidChange(text);
        for (int step = 0; step < 60; ++step) {
            // The + 1 lets an edit fall at the very end of the text.
            const qsizetype at = qsizetype(random() % (text.size() + 1));
            const qsizetype removed = std::min<qsizetype>(qsizetype(random() % 4), text.size() - at);
            QString inserted;
            for (int n = int(random() % 3); n > 0; --n)
                inserted += pieces[random() % std::size(pieces)];
            text.replace(at, removed, inserted);
            // Takes the text after the edit, the place of the inserted part in it and the change
            // in length: two characters put in for three give {at, 2} and -1. An "a" put inside
            // the CRLF of "x\r\ny" must turn the starts {0, 3} into {0, 2, 4}.
            following.textDidEdit(text, {at, inserted.size()}, inserted.size() - removed);
            LineNumberGutter whole;
            whole.textDidChange(text);
            ASSERT_EQ(following.lineStarts(), whole.lineStarts()) << "round " << round << ", step " << step;
            for (qsizetype offset = 0; offset <= text.size(); offset += 1 + qsizetype(random() % 5))
                ASSERT_EQ(following.lineNumber(offset), whole.lineNumber(offset)) << "round " << round << ", step " << step;
        }
    }
}
