/*
 * Checks mixed left-to-right and right-to-left text through layout, selection, hit testing and
 * caret movement. Most tests lay out one string in a 400-wide container and compare positions by
 * visual place, while all indexes stay in storage order. The arrow key test drives a real TextView
 * instead, because caret movement needs key events.
 */
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include "common/TestEnvironment.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// The text goes in last, once container, default font and manager are connected. Character indexes
// are passed on as glyph indexes, so the helpers rely on the two being equal for these strings.
struct BidiStack {
    TextStorage storage;
    LayoutManager manager;
    TextContainer container{QSizeF(400, TextContainer::unboundedHeight)};
    Font font{TestEnvironment::loadDejaVuSans(), 15};

    explicit BidiStack(const QString &text)
    {
        manager.addTextContainer(&container);
        manager.setDefaultFont(font);
        storage.addLayoutManager(&manager);
        storage.replaceCharacters({0, 0}, text, {{TextAttribute::font, font}});
    }
    // The centre of one character's glyph.
    QPointF centreOf(qsizetype index) { return manager.boundingRectForGlyphRange({index, 1}, &container).center(); }
    QList<QRectF> selectionRects(TextRange range)
    {
        QList<QRectF> rects;
        // The same range serves as glyph range and as selected range, and the bool is left
        // untouched so that every rectangle is collected.
        manager.enumerateEnclosingRectsForGlyphRange(range, range, &container, [&](QRectF rect, bool &) { rects.append(rect); });
        return rects;
    }
};

bool covers(const QList<QRectF> &rects, QPointF point)
{
    for (const QRectF &rect : rects) {
        // QRectF::contains also accepts points on the edge, so callers probe glyph centres, never
        // the borders shared by neighbours.
        if (rect.contains(point))
            return true;
    }
    return false;
}

TEST(Bidi, BaseDirectionAndNaturalAlignmentFollowTheFirstStrongCharacter)
{
    struct Case {
        QString text;
        bool rightToLeft;
    };
    const Case cases[] = {
        {QStringLiteral("Hello אבג"), false},
        {QStringLiteral("שלום world"), true},
        {QStringLiteral("123 مرحبا بالعالم"), true}, // digits are weak: the Arabic decides
        {QStringLiteral("  (42) plain"), false},
    };
    for (const Case &c : cases) {
        BidiStack stack(c.text);
        EXPECT_EQ(stack.manager.isRightToLeftAt(0), c.rightToLeft) << c.text.toStdString();
        // The used rectangle must touch the edge where reading starts: right at 400 for
        // right-to-left text, left at 0 otherwise.
        const QRectF used = stack.manager.lineFragmentUsedRectForGlyph(0);
        if (c.rightToLeft)
            EXPECT_NEAR(used.right(), 400, 1) << "leading is right: " << c.text.toStdString();
        else
            EXPECT_NEAR(used.left(), 0, 1) << c.text.toStdString();
    }
}

TEST(Bidi, SelectionCoversExactlyTheSelectedLettersPerVisualRun)
{
    BidiStack stack(QStringLiteral("abc אבג def"));
    // The Hebrew letters at 4, 5 and 6 are drawn from right to left, so the unselected letter 6
    // stands between the selected space and letter 5. One contiguous range therefore needs two
    // rectangles.
    const QList<QRectF> rects = stack.selectionRects({2, 4}); // "c", " ", "א", "ב"
    EXPECT_EQ(rects.size(), 2) << "the Latin piece and the Hebrew piece";
    for (qsizetype selected : {2, 3, 4, 5})
        EXPECT_TRUE(covers(rects, stack.centreOf(selected))) << selected;
    for (qsizetype unselected : {1, 6, 7})
        EXPECT_FALSE(covers(rects, stack.centreOf(unselected))) << unselected;

    // Arabic with digits: a digit run inside a right-to-left run.
    BidiStack arabic(QStringLiteral("مرحبا 123 عالم"));
    // The digits at 6 to 8 run left to right between Arabic words; 4 and 10 are the nearest
    // letters on either side.
    const QList<QRectF> digits = arabic.selectionRects({6, 3});
    for (qsizetype selected : {6, 7, 8})
        EXPECT_TRUE(covers(digits, arabic.centreOf(selected))) << selected;
    for (qsizetype unselected : {4, 10})
        EXPECT_FALSE(covers(digits, arabic.centreOf(unselected))) << unselected;
}

TEST(Bidi, HitTestingFindsTheCharacterUnderThePointInVisualOrder)
{
    BidiStack stack(QStringLiteral("abc אבג def 42"));
    for (qsizetype index : {1, 4, 5, 6, 9, 12}) {
        const QPointF centre = stack.centreOf(index);
        EXPECT_EQ(stack.manager.characterIndexForPoint(centre, &stack.container), index) << index;
    }
}

TEST(Bidi, ArrowKeysMoveTheCaretInVisualOrder)
{
    TextView view;
    const Font font(TestEnvironment::loadDejaVuSans(), 15);
    view.layoutManager()->setDefaultFont(font);
    view.resize(400, 100);
    view.show();
    for (const QString &text : {QStringLiteral("ab אבג cd"), QStringLiteral("שלום 12 abc טוב")}) {
        view.setString(text);
        // The left edge is the end of the text in a right-to-left paragraph and index 0 otherwise.
        const bool rightToLeft = view.layoutManager()->isRightToLeftAt(0);
        // From the left edge of the line, Right visits every insertion point once, left to right.
        view.setSelectedRange({rightToLeft ? text.size() : 0, 0});
        QList<qsizetype> visited{view.selectedRange().location};
        for (int step = 0; step < text.size(); ++step) {
            QTest::keyClick(&view, Qt::Key_Right);
            visited.append(view.selectedRange().location);
        }
        // It ends at the right edge of the line.
        EXPECT_EQ(visited.last(), rightToLeft ? 0 : text.size()) << text.toStdString();
        // Sorting puts duplicates side by side for std::unique. With size + 1 stops recorded, size
        // + 1 distinct values mean that no insertion point was met twice.
        std::sort(visited.begin(), visited.end());
        EXPECT_EQ(std::unique(visited.begin(), visited.end()) - visited.begin(), text.size() + 1) << text.toStdString();
        // In a right-to-left paragraph Left moves forwards through the text.
        if (rightToLeft) {
            view.setSelectedRange({0, 0});
            QTest::keyClick(&view, Qt::Key_Left);
            EXPECT_EQ(view.selectedRange().location, 1);
        }
    }
}

} // namespace
