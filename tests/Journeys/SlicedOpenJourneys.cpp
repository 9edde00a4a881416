// Opening a long styled note: the first screen is styled before it is drawn and the rest follows in
// slices while the window goes on answering.
#include "Journey.h"

#include "Tovel/Editor/TovelNSTextView.h"
#include "TovelText/TextStorage.h"

#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace {

// Whether the note's last heading of the second level is set larger than the paragraph after it;
// text not styled yet has no font of its own.
std::optional<bool> lastHeadingStandsOut(const TovelNSTextView &view)
{
    const QString text = view.string();
    const qsizetype heading = text.lastIndexOf(QStringLiteral("\n## "));
    if (heading < 0)
        return std::nullopt;
    const qsizetype paragraph = text.indexOf(QStringLiteral("\n\n"), heading + 4);
    if (paragraph < 0)
        return std::nullopt;
    const std::optional<Font> title = view.textStorage()->attribute(TextAttribute::font, heading + 5).font();
    const std::optional<Font> after = view.textStorage()->attribute(TextAttribute::font, paragraph + 2).font();
    return title && after && title->pointSize() > after->pointSize();
}

} // namespace

// A megabyte of real pages, styled: the words typed at its top and at its end as soon as it shows,
// while its end still waits for its styling, all reach the file, and the end is styled in the end.
TEST(JourneysSlicedOpen, KeysTypedAtTheTopAndTheEndWhileALongNoteIsStyledInSlicesAllReachTheDisk)
{
    Journey journey;
    const QString page = joinedRealPages(1024 * 1024);
    TovelNSTextView *view = journey.openLongNote(page);
    ASSERT_NE(view, nullptr);
    const std::optional<bool> opened = lastHeadingStandsOut(*view);
    ASSERT_TRUE(opened) << "the note has no heading near its end";
    EXPECT_FALSE(*opened) << "the whole note was styled before it showed";

    journey.clickIntoText();
    ASSERT_TRUE(Journey::waitUntil([&] { return Journey::focusWidget() == view; }));
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_Home));
    // The caret stands after the first heading's hidden mark.
    const qsizetype top = view->selectedRange().location;
    ASSERT_LT(top, 8);
    journey.type(QStringLiteral("Top words. "));
    journey.press(QKeySequence(Qt::CTRL | Qt::Key_End));
    journey.type(QStringLiteral("\nLast words."));
    EXPECT_LT(Journey::responseMilliseconds(), 2000) << "the window does not answer while the note is styled";

    QString expected = page + QStringLiteral("\nLast words.");
    expected.insert(top, QStringLiteral("Top words. "));
    EXPECT_EQ(journey.editorText(), expected);
    EXPECT_TRUE(journey.waitForFile(QStringLiteral("Long.md"), expected.toUtf8(), 30000)) << "the file does not hold the typing";
    EXPECT_TRUE(Journey::waitUntil([&] { return lastHeadingStandsOut(*view).value_or(false); }, 60000))
        << "the end of the note was never styled";
    journey.quit();
}
