// What the window shows after typing, drawn a piece at a time, is what a whole fresh paint draws.
#include "Journey.h"
#include "JourneySizes.h"

#include "Tovel/Editor/TovelNSTextView.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString note = QStringLiteral(
    "# Redrawn\n\n"
    "A first paragraph long enough to wrap over more than one line in the editor, so that a word typed at its end may "
    "push a word onto a new line and change the paragraph's height.\n\n"
    "A short one, see [later].\n\n"
    "- a list item\n- another item\n\n"
    "```\ncode in a block\nwith two lines\n```\n\n"
    "> a quotation\n\n"
    "The last paragraph, under everything else, which moves whenever anything above it grows or shrinks.\n");

// The pixels of the view's page as the window last showed them, against a whole paint of it now:
// the bounding box of the pixels that differ clearly (the caret's place aside, whose blink may
// stand in another phase), empty when none do.
QRect strayPixels(TovelNSTextView &view, Journey &journey)
{
    Journey::settle(300);
    QWidget *page = view.viewport();
    const QImage shown = JourneySizes::shownPixels(*page);
    const QImage whole = journey.grab(page).convertToFormat(shown.format());
    if (shown.size() != whole.size()) {
        ADD_FAILURE() << "the window's picture and the page differ in size";
        return {};
    }
    const qreal ratio = shown.devicePixelRatio() > 0 ? shown.devicePixelRatio() : 1;
    const QRectF caret = view.caretRectForInsertionPoint(view.selectedRange().location, view.selectionAffinity());
    // The window's controls floating over the page; the layers as large as the page are see-through.
    QList<QRect> skipped;
    for (const QRect &covered : JourneySizes::overlaid(*page))
        if (covered.size() != shown.size())
            skipped.append(covered);
    const QRect caretOnPage = QRectF(view.viewportPoint(caret.topLeft()), caret.size()).toAlignedRect().adjusted(-6, -4, 6, 4);
    skipped.append(QRect(caretOnPage.topLeft() * ratio, caretOnPage.size() * ratio));
    QRect stray;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            if (std::any_of(skipped.cbegin(), skipped.cend(), [&](const QRect &r) { return r.contains(x, y); }))
                continue;
            const QRgb p = shown.pixel(x, y), q = whole.pixel(x, y);
            if (std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) > 48)
                stray |= QRect(x, y, 1, 1);
        }
    return stray;
}

std::string describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

} // namespace

// Keys that change one line, that wrap a paragraph onto another line, that add and join
// paragraphs (moving everything below), that restyle a paragraph into a heading and a label far
// above into a link: after each,
// the page shown matches a fresh paint of it.
TEST(JourneysTyping, WhatAKeyChangesIsDrawnAgainAndNothingElseIsLeftStale)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Redrawn.md"), note.toUtf8()}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Redrawn"));
    TovelNSTextView *view = journey.textView();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Journey::waitUntil([&] { return journey.editorText() == note; }));
    journey.clickIntoText();
    Journey::settle(300);
    ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == view; }));

    const auto clickAt = [&](qsizetype index) {
        const QRectF drawn = view->firstRectForCharacterRange({index, 1});
        journey.click(view->viewport(), view->viewportPoint(QPointF(drawn.left() + 1, drawn.center().y())).toPoint());
        Journey::settle(200);
        ASSERT_EQ(view->selectedRange().location, index) << "the click did not place the caret";
    };

    clickAt(note.indexOf(QStringLiteral(" one,")));
    journey.type(QStringLiteral("ly"));
    EXPECT_EQ(describe(strayPixels(*view, journey)), describe({})) << "typing within a line";

    clickAt(note.indexOf(QStringLiteral("height.")));
    journey.type(QStringLiteral(" More words, enough of them to need another line below this one for sure"));
    EXPECT_EQ(describe(strayPixels(*view, journey)), describe({})) << "typing that wraps onto a new line";

    journey.press(Qt::Key_Return);
    journey.type(QStringLiteral("new"));
    EXPECT_EQ(describe(strayPixels(*view, journey)), describe({})) << "Return and typing on the new line";

    for (int i = 0; i < 4; ++i)
        journey.press(Qt::Key_Backspace);
    EXPECT_EQ(describe(strayPixels(*view, journey)), describe({})) << "Backspace joining the lines again";

    const qsizetype shortOne = journey.editorText().indexOf(QStringLiteral("A short"));
    clickAt(shortOne);
    journey.press(Qt::Key_Home);
    journey.type(QStringLiteral("## "));
    EXPECT_EQ(describe(strayPixels(*view, journey)), describe({})) << "a paragraph restyled as a heading";

    // A definition typed at the end turns a bracketed label far above it into a link: that
    // paragraph is drawn again though the caret never was in it.
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_End));
    journey.press(Qt::Key_Return);
    journey.type(QStringLiteral("[later]: https://example.com"));
    EXPECT_EQ(describe(strayPixels(*view, journey)), describe({})) << "a link resolved by a definition below it";

    journey.quit();
    const QByteArray saved = journey.readFile(QStringLiteral("Redrawn.md"));
    EXPECT_TRUE(saved.contains("## A shortly one, see [later].")) << "the typing did not reach the disk: ";
    EXPECT_TRUE(saved.contains("\n[later]: https://example.com")) << "the typing did not reach the disk: ";
}
