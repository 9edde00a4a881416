/*
 * Checks the text views that show rendered Markdown: how they fill in default fonts and colours,
 * draw and open links, react to new content, and measure their height. Most tests build a Content
 * with contentOf(), make a MarkdownLinkText from it, and read the result back from its text
 * storage and layout manager. Tests that use the mouse or read pixels first resize and show the
 * view, then aim with centreOf(). DesktopRecorder stands in for the desktop's URL handlers, to
 * catch links that bypass the view's own callback. The last test covers ReadingTextView and its
 * first baseline.
 */
#include "Shared/MarkdownReading/MarkdownLinkText.h"

#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QDesktopServices>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

const Font bodyFont = Font::systemFont(15);
const Font boldFont = Font::systemFont(15, QFont::Bold);
const Color ink(QColor(20, 20, 20));
const Color blue(QColor(0, 0, 255));

// Without a list, onOpen stays unset. With one, the callback keeps the bare pointer, so the list
// has to outlive the view.
MarkdownLinkText::Content contentOf(const AttributedString &text, QList<QUrl> *opened = nullptr)
{
    MarkdownLinkText::Content content;
    content.text = text;
    content.font = bodyFont;
    content.lineSpacing = 4;
    content.linkColor = blue;
    content.textColor = ink;
    if (opened)
        content.onOpen = [opened](const QUrl &url) { opened->append(url); };
    return content;
}

QPoint centreOf(const MarkdownLinkText &view, qsizetype index)
{
    // The box is in the text container's coordinates; adding the container's origin and going
    // through viewportPoint() turns its centre into the viewport position that mouse events need.
    // The index is used as a glyph index, which matches the character's position as long as each
    // character has one glyph.
    const QRectF box = view.layoutManager()->boundingRectForGlyphRange({index, 1}, view.textContainer());
    return view.viewportPoint(box.center() + view.textContainerOrigin()).toPoint();
}

// Records what reaches the desktop's URL handlers, which reading text must never call.
class DesktopRecorder : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
    DesktopRecorder()
    {
        // Qt finds the receiver by the method name "open", which is why the class needs Q_OBJECT
        // and open() has to be a slot taking one QUrl.
        for (const char *scheme : {"http", "https", "mailto", "file", "tovel"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
    }
    ~DesktopRecorder() override
    {
        // The handlers belong to the whole process. Left in place, they would point at a destroyed
        // object and reach into later tests, so this list must match the one in the constructor.
        for (const char *scheme : {"http", "https", "mailto", "file", "tovel"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
public slots:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

TEST(MarkdownLinkText, RunsWithoutFontOrColourTakeTheDefaultsAndKeepTheirOwn)
{
    // The runs are "plain " at 0 to 5, "bold" at 6 to 9 and " red" at 10 to 13, so index 7 falls
    // in the bold run and 11 and 12 in the red one.
    AttributedString text(QStringLiteral("plain "));
    text.append(AttributedString(QStringLiteral("bold"), {{TextAttribute::font, boldFont}}));
    text.append(AttributedString(QStringLiteral(" red"), {{TextAttribute::foregroundColor, Color(QColor(Qt::red))}}));
    MarkdownLinkText::Content content = contentOf(text);
    content.alignment = TextAlignment::center;
    MarkdownLinkText view(content);
    const TextStorage &shown = *view.textStorage();
    EXPECT_EQ(shown.attribute(TextAttribute::font, 0).font(), bodyFont);
    EXPECT_EQ(shown.attribute(TextAttribute::font, 7).font(), boldFont);
    EXPECT_EQ(shown.attribute(TextAttribute::font, 11).font(), bodyFont);
    EXPECT_EQ(shown.attribute(TextAttribute::foregroundColor, 0).color(), ink);
    EXPECT_EQ(shown.attribute(TextAttribute::foregroundColor, 11).color(), Color(QColor(Qt::red)));
    // The paragraph style covers every run, also those that bring a font or colour of their own.
    for (const qsizetype index : {0, 7, 12}) {
        const std::optional<ParagraphStyle> paragraph = shown.attribute(TextAttribute::paragraphStyle, index).paragraphStyle();
        ASSERT_TRUE(paragraph);
        EXPECT_EQ(paragraph->lineSpacing, 4);
        EXPECT_EQ(paragraph->alignment, TextAlignment::center);
    }
    EXPECT_FALSE(view.isEditable());
    EXPECT_FALSE(view.drawsBackground());
    // With no padding and no inset the text gets the view's full width, which the height tests
    // below count on when they compare a width with a container.
    EXPECT_EQ(view.textContainer()->lineFragmentPadding(), 0);
    EXPECT_EQ(view.textContainerInset(), QSizeF(0, 0));
}

TEST(MarkdownLinkText, LinksShowInTheLinkColourWithAHandAndNoUnderline)
{
    // "see " takes 0 to 3 and "this" 4 to 7, so index 5 is over the link and index 1 over plain
    // text.
    AttributedString text(QStringLiteral("see "));
    text.append(AttributedString(QStringLiteral("this"), {{TextAttribute::link, QUrl(QStringLiteral("https://example.com"))}}));
    MarkdownLinkText view(contentOf(text));
    view.resize(300, 60);
    view.show();
    const TextAttributes link = view.linkTextAttributes();
    // The size pins the whole set, so an attribute added to the link style shows up here even if
    // the two values below still hold.
    EXPECT_EQ(link.size(), 3);
    EXPECT_EQ(link.value(TextAttribute::foregroundColor).color(), blue);
    EXPECT_EQ(link.value(TextAttribute::underlineStyle).number(), 0.0);
    QTest::mouseMove(view.viewport(), centreOf(view, 5));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(view.viewport(), centreOf(view, 1));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::IBeamCursor);

    // Drawn in the link colour: the link's glyphs hold blue pixels, the plain text none.
    const QImage drawn = view.grab().toImage();
    // The link colour is pure blue and the ink nearly black. The limits take pixels mostly covered
    // by a blue glyph, while white fails on red and green and the ink fails on blue.
    const auto hasBlue = [&](QRect area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x) {
                const QColor c = drawn.pixelColor(x, y);
                if (c.blue() > 150 && c.red() < 100 && c.green() < 100)
                    return true;
            }
        return false;
    };
    // {4, 4} is "this" and {0, 3} is "see" without its space. The boxes serve as pixel positions
    // in the grab as they are, which relies on the container starting at the view's corner.
    const QRectF linkBox = view.layoutManager()->boundingRectForGlyphRange({4, 4}, view.textContainer());
    const QRectF plainBox = view.layoutManager()->boundingRectForGlyphRange({0, 3}, view.textContainer());
    EXPECT_TRUE(hasBlue(linkBox.toAlignedRect()));
    EXPECT_FALSE(hasBlue(plainBox.toAlignedRect()));
}

TEST(MarkdownLinkText, ClicksOpenOnlyThroughOnOpen)
{
    struct Case {
        const char *name;
        AttributeValue link;
        std::optional<QUrl> opens;
    };
    // A link may be held as a URL or as a string. The space in the last host keeps it from being a
    // URL, so the click opens nothing.
    const QList<Case> cases{
        {"a URL value", QUrl(QStringLiteral("https://example.com/a")), QUrl(QStringLiteral("https://example.com/a"))},
        {"a string that is a URL", QStringLiteral("tovel://note/Plans"), QUrl(QStringLiteral("tovel://note/Plans"))},
        {"a string that is no URL", QStringLiteral("http://exa mple.com"), std::nullopt},
    };
    // Lives through all the cases, so a link that reached the desktop in any of them is still on
    // record at the end.
    DesktopRecorder desktop;
    for (const Case &c : cases) {
        AttributedString text(QStringLiteral("go "));
        text.append(AttributedString(QStringLiteral("there"), {{TextAttribute::link, c.link}}));
        // Declared before the view, and so destroyed after it, because the view's callback writes
        // into it.
        QList<QUrl> opened;
        MarkdownLinkText view(contentOf(text, &opened));
        view.resize(300, 60);
        view.show();
        // "go " takes 0 to 2, so index 5 is the third letter of "there", and index 0 below is
        // outside the link.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(view, 5));
        EXPECT_EQ(opened, c.opens ? QList<QUrl>{*c.opens} : QList<QUrl>{}) << c.name;
        // A click on plain text opens nothing.
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, centreOf(view, 0));
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.name;
    }
    EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST(MarkdownLinkText, NewAttributesKeepTheSelectionAndNewCharactersDoNot)
{
    MarkdownLinkText view(contentOf(AttributedString(QStringLiteral("hello world"))));
    view.resize(300, 60);
    // Location 6 and length 5 select "world".
    view.setSelectedRange({6, 5});
    // Set up after the view is built, so that filling in the first text isn't counted.
    QSignalSpy edits(view.textStorage(), &TextStorage::didProcessEditing);

    // The same string again: nothing is touched.
    view.updateView(contentOf(AttributedString(QStringLiteral("hello world"))));
    EXPECT_EQ(edits.count(), 0);

    MarkdownLinkText::Content recoloured = contentOf(AttributedString(QStringLiteral("hello world")));
    recoloured.textColor = Color(QColor(Qt::darkGreen));
    view.updateView(recoloured);
    // The count runs on from the check above, so 1 means the new colour took a single round of
    // editing. The characters are the same, so the selection can stay.
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(view.textStorage()->attribute(TextAttribute::foregroundColor, 0).color(), Color(QColor(Qt::darkGreen)));
    EXPECT_EQ(view.selectedRange(), TextRange(6, 5));

    // The old selection ended at 11, past the two characters left, so it must be given up and the
    // new one must fit within them.
    view.updateView(contentOf(AttributedString(QStringLiteral("hi"))));
    EXPECT_EQ(view.string(), QStringLiteral("hi"));
    EXPECT_NE(view.selectedRange(), TextRange(6, 5));
    EXPECT_LE(view.selectedRange().end(), 2);
}

TEST(MarkdownLinkText, MeasuringWidthFallsBackToTheCurrentWidthThen400)
{
    const qreal infinity = std::numeric_limits<qreal>::infinity();
    struct Case {
        std::optional<qreal> proposed;
        qreal current;
        qreal expected;
    };
    // A proposal counts only if it is finite and above zero; an absent, zero, negative, infinite
    // or NaN one gives way to the current width. That has to be above zero as well, so -1 with -5
    // ends at 400.
    const QList<Case> cases{
        {320, 250, 320},
        {std::nullopt, 250, 250},
        {0, 250, 250},
        {infinity, 250, 250},
        {-40, 250, 250},
        {std::numeric_limits<qreal>::quiet_NaN(), 250, 250},
        {std::nullopt, 0, 400},
        {0, 0, 400},
        {infinity, 0, 400},
        {-1, -5, 400},
    };
    for (const Case &c : cases) {
        // In the failure message -999 stands for an absent proposal.
        EXPECT_EQ(MarkdownLinkText::measuringWidth(c.proposed, c.current), c.expected)
            << (c.proposed ? *c.proposed : -999) << " / " << c.current;
    }
}

TEST(MarkdownLinkText, MeasuredHeightIsWhatTheLiveViewDraws)
{
    const QString words = QStringLiteral("A paragraph long enough to wrap over several lines at a narrow width, "
                                         "with a second sentence to be sure it wraps more than once.");
    MarkdownLinkText view(contentOf(AttributedString(words)));
    view.show();
    for (const int width : {90, 180, 420}) {
        view.resize(width, 400);
        LayoutManager &manager = *view.layoutManager();
        // The used rectangle covers only what has been laid out, so layout is completed before it
        // is read.
        manager.ensureLayoutForTextContainer(view.textContainer());
        const qreal live = std::ceil(manager.usedRectForTextContainer(view.textContainer()).height());
        // The static measure, the widget's heightForWidth() and sizeThatFits() must all agree with
        // the live layout. Rounding up keeps the last line whole. With no proposal, sizeThatFits()
        // uses the view's current width.
        EXPECT_EQ(MarkdownLinkText::height(*view.textStorage(), width), live) << width;
        EXPECT_EQ(view.heightForWidth(width), int(live)) << width;
        EXPECT_EQ(view.sizeThatFits(std::nullopt), QSizeF(width, live)) << width;
    }
    // Taken from the storage and not from the words, so that the measured string has its font and
    // line spacing filled in.
    const AttributedString shown = *view.textStorage();
    EXPECT_GT(MarkdownLinkText::height(shown, 90), MarkdownLinkText::height(shown, 420));
    // Width 0 lays out at width 1: one character a line, never a crash or an empty measure.
    EXPECT_EQ(MarkdownLinkText::height(shown, 0), MarkdownLinkText::height(shown, 1));
    EXPECT_GT(MarkdownLinkText::height(shown, 0), MarkdownLinkText::height(shown, 90));
}

// A host that lays a view out before placing it gets the measure the static one gives, and the
// view then draws at the width the host gives it, that one or another.
TEST(MarkdownLinkText, LaidOutBeforeBeingPlacedItMeasuresAndDrawsAtItsWidth)
{
    const QString words = QStringLiteral("A paragraph long enough to wrap over several lines at a narrow width, "
                                         "with a second sentence to be sure it wraps more than once.");
    struct Case {
        int laidOut;
        int given;
    };
    // Same width and changed width, in both directions: lines kept from 90 would be too tall at
    // 420, and lines kept from 420 would run past the edge at 90.
    for (const Case c : {Case{90, 90}, Case{420, 420}, Case{90, 420}, Case{420, 90}}) {
        MarkdownLinkText view(contentOf(AttributedString(words)));
        const AttributedString shown = *view.textStorage();
        EXPECT_EQ(view.layOutAt(c.laidOut), int(MarkdownLinkText::height(shown, c.laidOut))) << c.laidOut;
        // Asking twice for the same width must give the same height, whether or not the view has
        // been laid out at it.
        EXPECT_EQ(view.heightForWidth(c.laidOut), view.layOutAt(c.laidOut)) << c.laidOut;
        view.setGeometry(0, 0, c.given, 400);
        view.show();
        LayoutManager &manager = *view.layoutManager();
        manager.ensureLayoutForTextContainer(view.textContainer());
        // The container must follow the width given last, not the one used for measuring.
        EXPECT_EQ(view.textContainer()->width(), c.given) << c.laidOut << " then " << c.given;
        EXPECT_EQ(std::ceil(manager.usedRectForTextContainer(view.textContainer()).height()), MarkdownLinkText::height(shown, c.given))
            << c.laidOut << " then " << c.given;
    }
}

TEST(MarkdownLinkText, MathIsSubstitutedOnlyWhenGiven)
{
    // The formula with its two dollar signs is 9 characters long and starts at 5, after "area ",
    // which is the range replaced below. Without a math function its source is shown as written.
    const AttributedString formula(QStringLiteral("area $\\pi r^2$ here"));
    MarkdownLinkText plain(contentOf(formula));
    EXPECT_EQ(plain.string(), QStringLiteral("area $\\pi r^2$ here"));

    MarkdownLinkText::Content content = contentOf(formula);
    content.math = MarkdownLinkText::Math{[](const AttributedString &text) {
        AttributedString out = text;
        // Nine characters become one, so positions after the formula move back by 8.
        out.replaceCharacters({5, 9}, QString(QChar(attachmentCharacter)));
        return out;
    }};
    MarkdownLinkText substituted(content);
    EXPECT_EQ(substituted.string(), QStringLiteral("area ") + QChar(attachmentCharacter) + QStringLiteral(" here"));
    // The substitution sees the finished string: fonts and colours already filled in.
    EXPECT_EQ(substituted.textStorage()->attribute(TextAttribute::font, 0).font(), bodyFont);
}

TEST(ReadingTextView, FirstBaselineIsTheFontsFreshBaselineAndTheLiveOne)
{
    for (const qreal size : {11.0, 15.0, 24.0}) {
        // A line spacing of 6 is set on purpose: the first baseline has to equal the one derived
        // from the font alone, so spacing must not push the first line down.
        ReadingTextView::Fields fields;
        fields.text = AttributedString(QStringLiteral("Buy milk and a link"));
        fields.font = Font::systemFont(size);
        fields.lineSpacing = 6;
        fields.textColor = ink;
        ReadingTextView view(fields);
        view.resize(400, 100);
        EXPECT_EQ(view.firstBaseline(), LayoutManager().defaultBaselineOffsetForFont(fields.font)) << size;
        // The laid-out glyph may differ by up to half a point, whereas the value above has to
        // match exactly.
        EXPECT_NEAR(view.firstBaseline(), view.layoutManager()->baselineOffsetForGlyph(0), 0.5) << size;
        const std::optional<ParagraphStyle> paragraph = view.textStorage()->attribute(TextAttribute::paragraphStyle, 0).paragraphStyle();
        ASSERT_TRUE(paragraph);
        // No alignment was set in the fields, so this is the default.
        EXPECT_EQ(paragraph->alignment, TextAlignment::left);
    }
}

#include "LinkTextTests.moc"
