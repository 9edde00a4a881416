// Hyphenated paragraphs of the writing view, which no window of the application opens yet, driven
// through its real widget: the text typed into the widget with the keyboard focus, the lines read
// from where the layout put them, the hyphen looked for where the picture is drawn.
#include "TovelEditorKit/WritingViewEditingFixture.h"
#include "JourneyGlyphs.h"

#include <QApplication>

using namespace writing_view_editing;

namespace {

const QString paragraph = QStringLiteral(
    "Extraordinarily comprehensive characterisation of internationalisation requirements "
    "demonstrates considerable understanding of incomprehensibility.");

struct Broken {
    QList<qsizetype> insideWords; // line starts that fall between two letters of a word
    QImage picture;
    QList<QRect> afterLastLetter; // for each such line, the strip right of its last letter
};

// Types the paragraph into a narrow, justified writing view with the hyphenation factor, and
// reads back where its lines start.
Broken typeAndBreak(float factor)
{
    MarkdownWritingStyle style = editingStyle(16);
    style.measure = 220;
    style.justifiesText = true;
    style.hyphenationFactor = factor;
    auto view = WritingViewEditingTest::makeView(style);
    view->setText(QString());
    view->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
    view->focus();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == view->textView(); }));
    QTest::keyClicks(QApplication::focusWidget(), paragraph);
    view->layoutSubtreeIfNeeded();
    // The text stored is the text typed: hyphens are drawn, never written.
    EXPECT_EQ(view->text(), paragraph);

    TextView &text = *view->textView();
    LayoutManager &layout = *text.layoutManager();
    const QString shown = text.string();
    layout.ensureLayoutForCharacterRange({0, shown.size()});
    Broken broken;
    layout.enumerateLineFragmentsForGlyphRange({0, shown.size()}, [&](QRectF, QRectF used, TextContainer *, TextRange glyphs, bool &) {
        const qsizetype at = layout.characterIndexForGlyph(glyphs.end());
        if (at <= 0 || at >= shown.size() || !shown.at(at - 1).isLetter() || !shown.at(at).isLetter())
            return;
        broken.insideWords.append(at);
        const QRect last = drawnRect(text, {at - 1, 1});
        const QPointF usedRight = text.viewportPoint(used.topRight() + text.textContainerOrigin());
        broken.afterLastLetter.append(QRect(QPoint(last.right() + 1, last.top()), QPoint(int(usedRight.x()) + 2, last.bottom())));
    });
    broken.picture = text.viewport()->grab().toImage();
    return broken;
}

int inkPixels(const QImage &image, QRect region)
{
    int count = 0;
    const QRect inside = region.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                ++count;
    return count;
}

} // namespace

TEST(JourneysHyphenation, ANarrowHyphenatedParagraphBreaksLongWordsWithADrawnHyphen)
{
    EditorTypewriter::glideDuration = 0;
    const Broken hyphenated = typeAndBreak(1.0f);
    ASSERT_FALSE(hyphenated.insideWords.isEmpty()) << "no long word was broken";
    for (qsizetype i = 0; i < hyphenated.insideWords.size(); ++i) {
        // Every break inside a word is at one of its hyphenation points, and shows a hyphen.
        const qsizetype at = hyphenated.insideWords[i];
        qsizetype wordStart = at;
        while (wordStart > 0 && paragraph.at(wordStart - 1).isLetter())
            --wordStart;
        qsizetype wordEnd = at;
        while (wordEnd < paragraph.size() && paragraph.at(wordEnd).isLetter())
            ++wordEnd;
        const QString word = paragraph.mid(wordStart, wordEnd - wordStart);
        EXPECT_GE(at - wordStart, 2) << qPrintable(word);
        EXPECT_GE(wordEnd - at, 3) << qPrintable(word);
        EXPECT_GT(inkPixels(hyphenated.picture, hyphenated.afterLastLetter[i]), 2)
            << "no hyphen drawn after " << qPrintable(paragraph.mid(wordStart, at - wordStart));
    }

    // Without hyphenation the same column keeps every word whole.
    const Broken whole = typeAndBreak(0);
    EXPECT_TRUE(whole.insideWords.isEmpty()) << "a word was broken at " << whole.insideWords.first();
    EditorTypewriter::glideDuration = 0.15;
}
