/*
 * Checks the geometry, scrolling, footer and clicks of the popup menu's frame, whose rows the
 * caller supplies. Each Popup creates the chrome with push buttons as rows, shows it and lets
 * pending events run, so that rectangles and scroll values are settled before a test reads them.
 * The expected numbers follow from rows 25 high, 4 of padding above and below them, and at most
 * eight rows in view.
 */
#include "Tovel/Overlay/PopupMenuChrome.h"

#include "Shared/UIComponents/VisualEffectBackground.h"
#include "TovelTestSupport.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The buttons have no parent here and are handed to the chrome. A click writes the row's index
// through `clicked`, so that int must outlive the buttons; with null no signal is connected.
QList<QWidget *> buttons(int count, int *clicked = nullptr)
{
    QList<QWidget *> rows;
    for (int i = 0; i < count; ++i) {
        auto *row = new QPushButton(QStringLiteral("Row %1").arg(i));
        if (clicked)
            QObject::connect(row, &QPushButton::clicked, [clicked, i] { *clicked = i; });
        rows.append(row);
    }
    return rows;
}

// Short enough that all three labels are shown whole at the default width of 280.
const QList<PopupHint> linkHints = {
    {QStringLiteral("#"), QStringLiteral("heading"), false, std::nullopt},
    {QStringLiteral("#^"), QStringLiteral("block"), false, std::nullopt},
    {QStringLiteral("|"), QStringLiteral("display text"), false, std::nullopt},
};

struct Popup {
    PopupMenuChrome chrome;
    Popup(int rows, int highlighted, QList<PopupHint> hints = linkHints, int *clicked = nullptr, qreal width = 280)
        : chrome(width, rows, highlighted, hints, std::nullopt, buttons(rows, clicked))
    {
        chrome.show();
        QCoreApplication::processEvents();
    }
    int scrolled() const { return chrome.scrollArea()->verticalScrollBar()->value(); }
    // The part of the list in view, in the coordinates of its content, where row i begins at 4 +
    // 25 * i.
    QRect visibleRows() const
    {
        const QScrollArea *area = chrome.scrollArea();
        return QRect(QPoint(0, area->verticalScrollBar()->value()), area->viewport()->size());
    }
};

} // namespace

TEST(PopupMenuChrome, TheListAreaHoldsOneToEightRows)
{
    // The height is 25 for each row, held between one and eight rows, plus 8 of padding: 3 rows
    // give 83, and an empty list keeps the room of one row, 33.
    for (const auto &[rows, height] : QList<std::pair<int, int>>{{0, 33}, {1, 33}, {3, 83}, {8, 208}, {9, 208}, {40, 208}}) {
        SCOPED_TRACE(rows);
        Popup popup(rows, 0);
        EXPECT_EQ(popup.chrome.listRect().height(), height);
        EXPECT_EQ(PopupMenuChrome::listHeight(rows), height);
    }
}

TEST(PopupMenuChrome, TheThumbShowsFromNineRowsAndTravelsTheTrack)
{
    EXPECT_EQ(PopupMenuChrome::thumbHeight(8), std::nullopt);
    // The thumb takes the share of the 200-point track that the rows in view have of all rows: 200
    // * 8 / 9 = 177.78. For 100 rows that would be 16, so the minimum of 24 applies.
    EXPECT_NEAR(*PopupMenuChrome::thumbHeight(9), 177.78, 0.01);
    EXPECT_EQ(*PopupMenuChrome::thumbHeight(100), 24);
    {
        Popup popup(8, 0);
        EXPECT_EQ(popup.chrome.thumbRect(), std::nullopt);
    }

    // 20 rows: the track is 200 points centred in the 208-point list, 3 points in from the edge.
    struct Case {
        int index;
        qreal top;
    };
    const qreal h = 80;
    // The thumb follows the highlighted index, not the scroll position, which is still 0 on first
    // display. Its free travel of 200 - 80 = 120 is split into 19 steps, so index 1 lies at 4 +
    // 120 / 19, about 10.3. Indexes -1 and 25 are held to the first and last row.
    for (const Case &c : {Case{0, 4}, Case{-1, 4}, Case{19, 204 - h}, Case{25, 204 - h}, Case{1, 4 + (200 - h) / 19}}) {
        SCOPED_TRACE(c.index);
        Popup popup(20, c.index);
        const QRectF list = popup.chrome.listRect();
        const QRectF thumb = *popup.chrome.thumbRect();
        EXPECT_DOUBLE_EQ(thumb.height(), h);
        EXPECT_NEAR(thumb.top() - list.top(), c.top, 1e-9);
        EXPECT_EQ(thumb.width(), 4);
        EXPECT_EQ(list.right() - thumb.right(), 3);
    }
    // What is drawn: the thumb's colour just inside its top, nothing above it.
    Popup popup(20, 19);
    // Index 19 puts the thumb at the bottom of the track, which leaves bare track above it to
    // compare with.
    const QImage image = paintedImage(popup.chrome);
    const QRectF thumb = *popup.chrome.thumbRect();
    const QPoint inThumb(int(thumb.center().x()), int(thumb.top()) + 3);
    const QPoint aboveThumb(int(thumb.center().x()), int(thumb.top()) - 3);
    EXPECT_NE(image.pixelColor(inThumb), image.pixelColor(aboveThumb));
}

TEST(PopupMenuChrome, AHighlightOutOfViewIsScrolledToTheCentreOnlyWhenItChanges)
{
    Popup popup(40, 0);
    EXPECT_EQ(popup.scrolled(), 0);
    // The first display does not scroll, wherever the highlight is.
    Popup later(40, 30);
    EXPECT_EQ(later.scrolled(), 0);

    popup.chrome.setHighlightedIndex(20);
    // Row 20 begins at 504, so its centre is 516; with 208 in view the list scrolls to about 412.
    const int centre = 4 + 20 * 25 + 12;
    EXPECT_NEAR(popup.scrolled() + popup.visibleRows().height() / 2, centre, 1);
    EXPECT_TRUE(popup.visibleRows().contains(QPoint(0, centre)));

    // The same index again leaves a scroll of the person's own alone.
    popup.chrome.scrollArea()->verticalScrollBar()->setValue(0);
    popup.chrome.setHighlightedIndex(20);
    EXPECT_EQ(popup.scrolled(), 0);
    // Near the end the list scrolls as far as it goes.
    popup.chrome.setHighlightedIndex(39);
    // Centring row 39 would need about 887, but 1008 of content less the 208 in view stops the
    // list at 800.
    EXPECT_EQ(popup.scrolled(), popup.chrome.scrollArea()->verticalScrollBar()->maximum());
}

TEST(PopupMenuChrome, TheFooterShowsHintsOnOneLineCutInTheMiddle)
{
    {
        Popup bare(3, 0, {});
        // Without hints neither footer nor divider is made, so callers must allow for null and the
        // popup is as high as its list.
        EXPECT_EQ(bare.chrome.footer(), nullptr);
        EXPECT_EQ(bare.chrome.divider(), nullptr);
        EXPECT_EQ(bare.chrome.popupRect().height(), 83);
    }
    Popup popup(3, 0);
    ASSERT_NE(popup.chrome.footer(), nullptr);
    EXPECT_EQ(popup.chrome.footer()->height(), 25);
    EXPECT_EQ(popup.chrome.popupRect().height(), 83 + 1 + 25);
    EXPECT_EQ(popup.chrome.shownHintLabels(), (QStringList{QStringLiteral("heading"), QStringLiteral("block"), QStringLiteral("display text")}));

    const QString longLabel = QStringLiteral("a very long description of the syntax this command inserts at the caret");
    Popup narrow(3, 0, {{QStringLiteral("#"), QStringLiteral("heading"), false, std::nullopt}, {QStringLiteral("/"), longLabel, true, std::nullopt}},
                 nullptr, 260);
    // The long label gives way; the short one keeps its whole text.
    EXPECT_EQ(narrow.chrome.shownHintLabels().value(0), QStringLiteral("heading"));
    // The label as it is drawn: its beginning and end both survive around the ellipsis, and the
    // footer stays one line high.
    const QString shown = narrow.chrome.shownHintLabels().value(1);
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("a ")));
    EXPECT_TRUE(shown.endsWith(QStringLiteral("caret")));
    EXPECT_EQ(narrow.chrome.footer()->height(), 25);
    EXPECT_LE(narrow.chrome.footer()->childrenRect().right(), narrow.chrome.footer()->width());
}

TEST(PopupMenuChrome, ClicksReachTheRowsUnderTheArrowPointer)
{
    int clicked = -1;
    Popup popup(3, 0, linkHints, &clicked);
    EXPECT_EQ(popup.chrome.cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(popup.chrome.material()->material(), VisualEffectBackground::Material::popover);
    EXPECT_EQ(popup.chrome.material()->blendingMode(), VisualEffectBackground::BlendingMode::withinWindow);
    EXPECT_EQ(popup.chrome.material()->state(), VisualEffectBackground::State::followsWindowActiveState);

    // The middle of the second row: 4 of padding, 25 for the first row and 12 into the next.
    const QPoint onSecondRow = popup.chrome.listRect().topLeft().toPoint() + QPoint(40, 4 + 25 + 12);
    QWidget *under = popup.chrome.childAt(onSecondRow);
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->cursor().shape(), Qt::ArrowCursor);
    // The click position must be in the button's own coordinates, hence the mapping from the
    // chrome.
    QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&popup.chrome, onSecondRow));
    EXPECT_EQ(clicked, 1);
    // Even where the thumb lies.
    Popup long20(20, 0, linkHints, &clicked);
    // The thumb is drawn over the rows, yet the widget found there must still be a button, so
    // whatever draws it may not take the mouse.
    const QPoint onThumb = long20.chrome.thumbRect()->center().toPoint();
    EXPECT_NE(qobject_cast<QPushButton *>(long20.chrome.childAt(onThumb)), nullptr);
}
