#include "TovelEditorKit/WritingTextView.h"

#include "common/TestEnvironment.h"
#include "TovelCore/Support/Scheduler.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelText/LayoutManager.h"
#include "TovelText/TextContainer.h"
#include "TovelText/TextStorage.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct Hover {
    std::optional<QUrl> url;
    QRectF frame;
    qsizetype index = 0;
    friend bool operator==(const Hover &, const Hover &) = default;
};

struct FootnoteHover {
    std::optional<QString> label;
    QRectF frame;
    friend bool operator==(const FootnoteHover &, const FootnoteHover &) = default;
};

struct PointerTest : ::testing::Test {
    VirtualClock clock;
    ManualScheduler scheduler{clock};
    QWidget window;
    WritingTextView *view = nullptr;
    QList<Hover> hovers;
    QList<FootnoteHover> footnoteHovers;

    void SetUp() override
    {
        window.resize(500, 300);
        view = new WritingTextView(&window, &scheduler);
        view->layoutManager()->setDefaultFont(Font{TestEnvironment::loadDejaVuSans(), 16});
        view->setTextContainerInset({20, 20});
        view->setGeometry(0, 0, 500, 300);
        view->setCaretBlinks(false);
        view->onHoverLink = [this](const std::optional<QUrl> &url, QRectF frame, qsizetype index) { hovers.append({url, frame, index}); };
        view->onFootnoteHover = [this](const std::optional<QString> &label, QRectF frame) { footnoteHovers.append({label, frame}); };
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // "See link here, @Ann and note¹ end."
    void setFixture()
    {
        view->setString(QStringLiteral("See link here, @Ann and note[^1] end."));
        TextStorage *storage = view->textStorage();
        storage->addAttribute(TextAttribute::link, QUrl(QStringLiteral("https://example.com/x")), {4, 9});
        storage->addAttributes({{EditorAttribute::tovelFootnoteLabel, QStringLiteral("1")}}, {28, 4});
        view->layoutManager()->ensureLayoutForTextContainer(view->textContainer());
    }
    QRectF glyphBox(TextRange characters) const
    {
        LayoutManager *manager = view->layoutManager();
        return manager->boundingRectForGlyphRange(manager->glyphRangeForCharacterRange(characters), view->textContainer())
            .translated(view->textContainerOrigin());
    }
    // The centre of a character, in document coordinates.
    QPointF centre(qsizetype index) const { return glyphBox({index, 1}).center(); }
    QPoint viewportPoint(QPointF documentPoint) const { return view->viewportPoint(documentPoint).toPoint(); }
    // A move without a button, as the window system delivers it to the viewport.
    void moveTo(QPointF documentPoint)
    {
        const QPointF local = view->viewportPoint(documentPoint);
        QMouseEvent move(QEvent::MouseMove, local, view->viewport()->mapToGlobal(local), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
    }
    void moveToCharacter(qsizetype index) { moveTo(centre(index)); }
};

const QUrl site(QStringLiteral("https://example.com/x"));

} // namespace

TEST_F(PointerTest, LinkHoverReportsOnceAfterTheDelayWithTheWholeLinkAndEndsAtOnce)
{
    setFixture();
    moveToCharacter(1);
    moveToCharacter(5);
    scheduler.advance(WritingTextView::hoverDelayMs - 50);
    moveToCharacter(1);
    scheduler.advance(1000);
    ASSERT_EQ(hovers, QList<Hover>{Hover{}}) << "a short rest reports only the end";

    hovers.clear();
    moveToCharacter(5);
    moveToCharacter(9);
    scheduler.advance(WritingTextView::hoverDelayMs - 1);
    EXPECT_TRUE(hovers.isEmpty());
    moveToCharacter(11);
    scheduler.advance(1000);
    ASSERT_EQ(hovers.size(), 1);
    EXPECT_EQ(hovers[0].url, site);
    EXPECT_EQ(hovers[0].frame, glyphBox({4, 9}));
    EXPECT_EQ(hovers[0].index, 5);

    moveToCharacter(20);
    EXPECT_EQ(hovers.size(), 2);
    EXPECT_EQ(hovers.last(), Hover{});
}

TEST_F(PointerTest, AMentionIsReportedWithTheHostsFrameWhereNoLinkIs)
{
    setFixture();
    const QUrl ann(QStringLiteral("tovel://note/Ann"));
    view->mentionAt = [&](qsizetype index) -> std::optional<std::pair<TextRange, QUrl>> {
        if (index >= 15 && index < 19)
            return std::pair{TextRange{15, 4}, ann};
        if (index >= 4 && index < 13)
            return std::pair{TextRange{0, 3}, QUrl(QStringLiteral("tovel://wrong"))};
        return std::nullopt;
    };
    moveToCharacter(17);
    scheduler.advance(WritingTextView::hoverDelayMs);
    ASSERT_EQ(hovers.size(), 1);
    EXPECT_EQ(hovers[0], (Hover{ann, glyphBox({15, 4}), 17}));

    moveToCharacter(6);
    scheduler.advance(WritingTextView::hoverDelayMs);
    ASSERT_EQ(hovers.size(), 2);
    EXPECT_EQ(hovers[1].url, site) << "the link attribute wins over the host's lookup";
}

TEST_F(PointerTest, FootnoteHoverReportsTheReferenceFrameAndEndsOnLeaving)
{
    setFixture();
    moveToCharacter(29);
    moveToCharacter(30);
    scheduler.advance(WritingTextView::hoverDelayMs);
    ASSERT_EQ(footnoteHovers, (QList<FootnoteHover>{{QStringLiteral("1"), *view->footnoteFrame(QStringLiteral("1"))}}));

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view->viewport(), &leave);
    EXPECT_EQ(footnoteHovers.size(), 2);
    EXPECT_EQ(footnoteHovers.last(), FootnoteHover{});
    EXPECT_EQ(hovers, QList<Hover>{Hover{}}) << "leaving reports no link even when none was hovered";
}

TEST_F(PointerTest, AWidgetOverTheTextGivesTheArrowAndEndsBothHovers)
{
    setFixture();
    // A link that is also a footnote reference, so that both hovers are under way.
    view->textStorage()->addAttribute(EditorAttribute::tovelFootnoteLabel, QStringLiteral("2"), {4, 9});
    // The system pointer stays clear of the cover, so that showing it is no leave of its own.
    QCursor::setPos(window.mapToGlobal(QPoint(490, 290)));
    QApplication::processEvents();
    auto *cover = new QWidget(&window);
    const QRectF link = glyphBox({4, 9});
    cover->setGeometry(QRect(viewportPoint(link.topLeft()), viewportPoint(link.bottomRight())).adjusted(0, 0, 1, 1));
    cover->hide();
    moveToCharacter(6);
    cover->show();
    cover->raise();
    ASSERT_EQ(hovers.size(), 0);
    ASSERT_EQ(scheduler.pendingCount(), 2);

    // The viewport still hears of the move, as it does while a button is held or the cover
    // ignores the pointer.
    moveToCharacter(6);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(hovers, QList<Hover>{Hover{}});
    EXPECT_EQ(footnoteHovers, QList<FootnoteHover>{FootnoteHover{}});
    scheduler.advance(1000);
    EXPECT_EQ(hovers.size(), 1);

    cover->hide();
    moveToCharacter(1);
    EXPECT_EQ(view->viewport()->cursor().shape(), Qt::IBeamCursor);
}

TEST_F(PointerTest, APendingReportForAViewThatIsGoneDoesNothing)
{
    setFixture();
    view->textStorage()->addAttribute(EditorAttribute::tovelFootnoteLabel, QStringLiteral("2"), {4, 9});
    moveToCharacter(6);
    ASSERT_EQ(scheduler.pendingCount(), 2);
    view->onHoverLink = [](const std::optional<QUrl> &, QRectF, qsizetype) { FAIL(); };
    view->onFootnoteHover = [](const std::optional<QString> &, QRectF) { FAIL(); };
    delete view;
    view = nullptr;
    scheduler.advance(1000);
}

// Each kind of target reaches a little beyond its glyph: hit just inside its margin, missed just
// outside.
TEST_F(PointerTest, HitAreasGrowTheGlyphByTheirOwnMargins)
{
    view->setString(QStringLiteral("x"));
    const QRectF box = glyphBox({0, 1});
    struct Case {
        const char *name;
        QString key;
        AttributeValue value;
        qreal x, y;
    };
    const QList<Case> cases{
        {"link", TextAttribute::link, QUrl(QStringLiteral("https://a.b")), 2, 2},
        {"footnote", EditorAttribute::tovelFootnoteLabel, QStringLiteral("7"), 2, 3},
    };
    for (const Case &c : cases) {
        view->textStorage()->setAttributes({{c.key, c.value}}, {0, 1});
        const auto hit = [&](QPointF point) {
            return c.key == TextAttribute::link ? view->link(point).has_value() : view->footnoteLabel(point).has_value();
        };
        const QPointF mid = box.center();
        for (const qreal d : {-0.5, 0.5}) {
            const bool inside = d < 0;
            EXPECT_EQ(hit({box.left() - c.x - d, mid.y()}), inside) << c.name << " left " << d;
            EXPECT_EQ(hit({box.right() + c.x + d, mid.y()}), inside) << c.name << " right " << d;
            EXPECT_EQ(hit({mid.x(), box.top() - c.y - d}), inside) << c.name << " top " << d;
            EXPECT_EQ(hit({mid.x(), box.bottom() + c.y + d}), inside) << c.name << " bottom " << d;
        }
    }

    // A link given as text is a URL too; other values are no link.
    view->textStorage()->setAttributes({{TextAttribute::link, QStringLiteral("https://c.d")}}, {0, 1});
    EXPECT_EQ(view->link(box.center()), QUrl(QStringLiteral("https://c.d")));
    view->textStorage()->setAttributes({{TextAttribute::link, 3}}, {0, 1});
    EXPECT_FALSE(view->link(box.center()));
}

TEST_F(PointerTest, AMentionIsHitOnePointBesideAndTwoAboveItsGlyph)
{
    view->setString(QStringLiteral("x"));
    const QRectF box = glyphBox({0, 1});
    view->mentionAt = [](qsizetype) { return std::pair{TextRange{0, 1}, QUrl(QStringLiteral("tovel://m"))}; };
    const auto reportsAt = [&](QPointF point) {
        moveTo(box.center());
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(view->viewport(), &leave);
        hovers.clear();
        moveTo(point);
        scheduler.advance(WritingTextView::hoverDelayMs);
        return !hovers.isEmpty();
    };
    EXPECT_TRUE(reportsAt({box.right() + 0.5, box.center().y()}));
    EXPECT_FALSE(reportsAt({box.right() + 1.5, box.center().y()}));
    EXPECT_TRUE(reportsAt({box.center().x(), box.top() - 1.5}));
    EXPECT_FALSE(reportsAt({box.center().x(), box.top() - 2.5}));
}

TEST_F(PointerTest, ANoteLabelLeftOfAFootnoteDefinitionIsHitFourPointsBesideAndThreeAbove)
{
    view->setString(QStringLiteral("[^1]: The note."));
    TextStorage *storage = view->textStorage();
    ParagraphStyle style;
    style.firstLineHeadIndent = 60;
    storage->addAttribute(TextAttribute::paragraphStyle, style, {0, storage->length()});
    const Font font{TestEnvironment::loadDejaVuSans(), 16};
    storage->addAttribute(TextAttribute::font, font, {0, storage->length()});
    storage->addAttribute(EditorAttribute::tovelHiddenMarker, true, {0, 6});
    storage->addAttributes({{EditorAttribute::tovelFootnoteNoteLabel, QStringLiteral("1")}, {EditorAttribute::tovelListGlyph, QStringLiteral("1.")}},
                           {0, 1});
    LayoutManager *manager = view->layoutManager();
    manager->ensureLayoutForTextContainer(view->textContainer());
    const QRectF line = manager->lineFragmentRectForGlyph(0).translated(view->textContainerOrigin());
    const qreal baseline = line.top() + manager->locationForGlyph(0).y();
    // The label is drawn right-aligned half an em before the first line's indent.
    const qreal right = line.left() + 60 - 0.5 * font.pointSize();
    const qreal left = right - font.width(QStringLiteral("1."));
    const qreal top = baseline - font.ascender();
    const qreal y = top + 2;
    EXPECT_EQ(view->footnoteNoteLabel({right + 3.5, y}), QStringLiteral("1"));
    EXPECT_FALSE(view->footnoteNoteLabel({right + 4.5, y}));
    EXPECT_EQ(view->footnoteNoteLabel({left - 3.5, y}), QStringLiteral("1"));
    EXPECT_FALSE(view->footnoteNoteLabel({left - 4.5, y}));
    EXPECT_EQ(view->footnoteNoteLabel({right - 1, top - 2.5}), QStringLiteral("1"));
    EXPECT_FALSE(view->footnoteNoteLabel({right - 1, top - 3.5}));

    bool offered = false;
    view->onFootnoteNoteClick = [&](const QString &label) { return offered = label == QStringLiteral("1"); };
    view->setSelectedRange({10, 0});
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, viewportPoint({right - 1, y}));
    EXPECT_TRUE(offered);
    EXPECT_EQ(view->selectedRange(), (TextRange{10, 0}));
}

TEST_F(PointerTest, ClicksAreOfferedToTheHostBeforeTheCaretMoves)
{
    setFixture();
    QStringList footnotes;
    view->onFootnoteClick = [&](const QString &label) { footnotes.append(label); };
    view->setSelectedRange({0, 0});
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, viewportPoint(centre(29)));
    EXPECT_EQ(footnotes, QStringList{QStringLiteral("1")});
    EXPECT_EQ(view->selectedRange(), (TextRange{0, 0})) << "a footnote click never places the caret";

    // Ctrl+click: the host follows the link only when it says so; otherwise the text view clicks.
    QList<QUrl> followed;
    bool follows = false;
    view->onFollowLink = [&](const QUrl &url) {
        followed.append(url);
        return follows;
    };
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, viewportPoint(centre(6)));
    EXPECT_EQ(followed, QList<QUrl>{site});
    EXPECT_NE(view->selectedRange(), (TextRange{0, 0}));
    follows = true;
    view->setSelectedRange({0, 0});
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, viewportPoint(centre(6)));
    EXPECT_EQ(followed.size(), 2);
    EXPECT_EQ(view->selectedRange(), (TextRange{0, 0}));
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, viewportPoint(centre(1)));
    EXPECT_EQ(followed.size(), 2) << "plain text has nothing to follow";
    EXPECT_NE(view->selectedRange(), (TextRange{0, 0}));
}

TEST_F(PointerTest, ATaskBoxPlacesTheCaretOnlyWhenTheHostDeclines)
{
    view->setString(QStringLiteral("- [ ] Buy milk"));
    TextStorage *storage = view->textStorage();
    ParagraphStyle style;
    style.firstLineHeadIndent = 40;
    storage->addAttribute(TextAttribute::paragraphStyle, style, {0, storage->length()});
    storage->addAttribute(EditorAttribute::tovelHiddenMarker, true, {0, 6});
    storage->addAttributes({{EditorAttribute::tovelListGlyph, QStringLiteral("\u2610")}, {EditorAttribute::tovelTaskChecked, false}}, {0, 1});
    view->layoutManager()->ensureLayoutForTextContainer(view->textContainer());
    const QRectF line = view->layoutManager()->lineFragmentRectForGlyph(0).translated(view->textContainerOrigin());
    const QPointF box(line.left() + 40 - 0.5 * 16 - 4, line.center().y());

    QList<qsizetype> offered;
    bool takes = true;
    view->onTaskClick = [&](qsizetype index) {
        offered.append(index);
        return takes;
    };
    view->setSelectedRange({12, 0});
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, viewportPoint(box));
    EXPECT_EQ(offered, QList<qsizetype>{0});
    EXPECT_EQ(view->selectedRange(), (TextRange{12, 0}));
    takes = false;
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, viewportPoint(box));
    EXPECT_EQ(offered.size(), 2);
    EXPECT_NE(view->selectedRange(), (TextRange{12, 0}));
}

TEST_F(PointerTest, ADoubleClickTheHostDeclinesSelectsAWord)
{
    setFixture();
    QList<qsizetype> offered;
    bool takes = false;
    view->onDoubleClickCharacter = [&](qsizetype index, QPointF) {
        offered.append(index);
        return takes;
    };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, viewportPoint(centre(1)));
    EXPECT_TRUE(offered.isEmpty());
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, viewportPoint(centre(1)));
    EXPECT_EQ(offered.size(), 1);
    EXPECT_EQ(view->selectedRange(), (TextRange{0, 3}));

    takes = true;
    offered.clear();
    view->setSelectedRange({20, 0});
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, viewportPoint(centre(1)));
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, viewportPoint(centre(1)));
    ASSERT_EQ(offered.size(), 1);
    EXPECT_TRUE(offered[0] == 1 || offered[0] == 2);
    EXPECT_EQ(view->selectedRange().length, 0) << "a handled double-click selects nothing";
}
