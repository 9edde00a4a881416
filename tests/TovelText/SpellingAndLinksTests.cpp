#include "TovelText/LayoutManager.h"
#include "TovelText/SpellingUnderline.h"
#include "TovelText/SpellChecker.h"
#include "TovelText/TextStorage.h"
#include "TovelText/TextView.h"

#include <QMouseEvent>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

// Rejects the words of a fixed list and counts what it was asked.
class ListChecker : public SpellChecker {
public:
    QStringList wrong{QStringLiteral("teh"), QStringLiteral("wrold")};
    QStringList asked;
    QString language() const override { return QStringLiteral("test"); }
    bool isMisspelled(const QString &word) override
    {
        asked.append(word);
        return wrong.contains(word);
    }
};

QList<TextRange> underlined(TextView &view)
{
    QList<TextRange> ranges;
    view.layoutManager()->temporaryAttributeRuns().enumerateAttribute(
        TextAttribute::spellingUnderlineStyle, {0, view.string().size()}, [&](const AttributeValue &value, TextRange run, bool &) {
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
    EXPECT_EQ(checker.misspelledWords(text, {0, text.size()}), (QList<TextRange>{{0, 3}, {13, 5}, {26, 3}}));
    EXPECT_FALSE(checker.asked.contains(QStringLiteral("42")));
    EXPECT_TRUE(checker.asked.contains(QStringLiteral("cat's")));
    EXPECT_EQ(checker.misspelledWords(text, {4, 10}), QList<TextRange>{}) << "only the range";
    EXPECT_TRUE(SpellChecker::null()->misspelledWords(text, {0, text.size()}).isEmpty());
}

TEST(SpellChecker, EnchantKnowsEnglishWhenADictionaryIsInstalled)
{
    const std::shared_ptr<SpellChecker> checker = SpellChecker::enchant({QStringLiteral("en_US")});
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
    EXPECT_FALSE(view.textStorage()->attribute(TextAttribute::spellingUnderlineStyle, 0).isValid()) << "not in the storage";

    // Typing checks the edited paragraph only, and moves the marks after it along.
    checker->asked.clear();
    view.setSelectedRange({9, 0});
    QTest::keyClicks(&view, QStringLiteral(" teh"));
    EXPECT_EQ(underlined(view), (QList<TextRange>{{0, 3}, {10, 3}, {22, 5}}));
    EXPECT_FALSE(checker->asked.contains(QStringLiteral("second")));
    EXPECT_EQ(view.undoStack()->count(), 1);
    view.undo();
    EXPECT_EQ(underlined(view), (QList<TextRange>{{0, 3}, {18, 5}}));

    view.setContinuousSpellCheckingEnabled(false);
    EXPECT_TRUE(underlined(view).isEmpty());
    QTest::keyClicks(&view, QStringLiteral("teh "));
    EXPECT_TRUE(underlined(view).isEmpty());
}

TEST(TextViewLinks, PointerShapeOverLinkRuns)
{
    TextView view;
    view.resize(400, 200);
    view.show();
    view.setString(QStringLiteral("plain LINK plain"));
    view.textStorage()->addAttribute(TextAttribute::link, QUrl(QStringLiteral("https://example.com")), {6, 4});
    view.setLinkTextAttributes({{TextAttribute::foregroundColor, Color(QColor(Qt::blue))},
                                {TextAttribute::cursor, int(Qt::PointingHandCursor)}});
    EXPECT_EQ(view.layoutManager()->linkForegroundColor(), Color(QColor(Qt::blue)));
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
    view.textStorage()->addAttribute(TextAttribute::link, QUrl(QStringLiteral("https://example.com")), {5, 4});
    view.setLinkTextAttributes({{TextAttribute::foregroundColor, Color(QColor(Qt::red))}});
    const QImage image = view.viewport()->grab().toImage();
    int red = 0;
    int black = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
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
        TextRange from;
        TextRange selected;
    } cases[] = {{{0, 0}, {0, 3}}, {{0, 3}, {16, 5}}, {{5, 0}, {16, 5}}, {{16, 5}, {0, 3}}};
    for (const auto &c : cases) {
        view.setSelectedRange(c.from);
        EXPECT_TRUE(view.doCommandBySelector(QStringLiteral("checkSpelling:")));
        EXPECT_EQ(view.selectedRange(), c.selected) << c.from.location << ',' << c.from.length;
    }
    checker->wrong.clear();
    view.setSelectedRange({4, 0});
    view.doCommandBySelector(QStringLiteral("checkSpelling:"));
    EXPECT_EQ(view.selectedRange(), (TextRange{4, 0})) << "nothing misspelt";

    const bool before = view.isContinuousSpellCheckingEnabled();
    EXPECT_TRUE(view.doCommandBySelector(QStringLiteral("toggleContinuousSpellChecking:")));
    EXPECT_EQ(view.isContinuousSpellCheckingEnabled(), !before);
    view.doCommandBySelector(QStringLiteral("toggleContinuousSpellChecking:"));
    EXPECT_EQ(view.isContinuousSpellCheckingEnabled(), before);
}
