// The status bar's words and characters while the note is edited in every way a user edits it.
#include "Journey.h"

#include "Tovel/StatusBar/StatusBarReports.h"
#include "Tovel/StatusBar/StatusBarView.h"
#include "Tovel/TovelMainWindow.h"
#include "TovelCore/Daily/TextCounts.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <gtest/gtest.h>

namespace {

// The bar's labels against a fresh count of the text the editor holds now.
::testing::AssertionResult countsMatchTheText(Journey &journey)
{
    // Fetched by type from the window's children on each call, and a missing bar becomes a failed
    // result, so the pointer is not used while null.
    auto *bar = journey.mainWindow().findChild<StatusBarView *>();
    if (!bar)
        return ::testing::AssertionFailure() << "no status bar";
    // A selection shows its own size instead of the note's counts: the caret alone shows them.
    if (!bar->wordsItem()->isVisibleTo(bar))
        journey.press(Qt::Key_Right);
    // Declared outside the poll because each round overwrites them: the failure message then shows
    // the last count compared.
    QString expectedWords;
    QString expectedCharacters;
    // The text is read and counted anew in each round, so an edit that lands while the bar is
    // catching up moves the expected value with it.
    const bool matched = Journey::waitUntil([&] {
        const QString text = journey.editorText();
        const TextCounts::Counts fresh = TextCounts::counted(text, 0, text.size());
        expectedWords = StatusBarText::words(fresh.words);
        expectedCharacters = StatusBarText::characters(fresh.characters);
        // Visibility is part of the match: a hidden label that still holds the right words does
        // not pass.
        return bar->wordsItem()->isVisibleTo(bar) && bar->wordsItem()->text() == expectedWords
            && bar->charactersItem()->text() == expectedCharacters;
    }, 5000);
    if (matched)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the bar shows " << qPrintable(bar->wordsItem()->text()) << ", "
                                         << qPrintable(bar->charactersItem()->text()) << "; a fresh count gives "
                                         << qPrintable(expectedWords) << ", " << qPrintable(expectedCharacters);
}

} // namespace

TEST(JourneysTypingCounts, TheStatusBarCountsFollowEveryKindOfEdit)
{
    Journey journey;
    journey.writeFiles({{QStringLiteral("Counted.md"),
                         "# Counted\n\nFirst paragraph of some words.\n\n1. item one\n2. item two\n\nLast line here\n"}});
    journey.startInVault();
    journey.openBySwitcher(QStringLiteral("Counted"));
    journey.clickIntoText();
    ASSERT_TRUE(countsMatchTheText(journey)) << "opened";

    struct Step {
        const char *name;
        std::function<void()> act;
    };
    // The steps run in this order on one note, each from the text and caret the last one left.
    // Backspace takes back the Return before it, and the two undos take back the paste and then
    // the delete.
    const QList<Step> steps{
        {"words typed at the end", [&] { journey.press(QKeySequence(Qt::CTRL | Qt::Key_End)); journey.type(QStringLiteral(" and more")); }},
        {"Return at a block boundary", [&] { journey.press(Qt::Key_Up); journey.press(Qt::Key_End); journey.press(Qt::Key_Return); }},
        {"Backspace joining the lines again", [&] { journey.press(Qt::Key_Backspace); }},
        {"a selection across paragraphs deleted",
         [&] {
             // With no line wrapped, Down puts the caret on the blank line under the heading, and
             // three Shift+Downs carry the selection to the start of "1. item one". The first
             // paragraph and the blank lines around it go.
             journey.press(QKeySequence(Qt::CTRL | Qt::Key_Home));
             journey.press(Qt::Key_Down);
             for (int i = 0; i < 3; ++i)
                 journey.press(Qt::Key_Down, Qt::ShiftModifier);
             journey.press(Qt::Key_Delete);
         }},
        {"paragraphs pasted",
         [&] {
             QApplication::clipboard()->setText(QStringLiteral("pasted words\n\n3. more of them\n"));
             journey.press(QKeySequence(Qt::CTRL | Qt::Key_V));
         }},
        {"the paste undone", [&] { journey.press(QKeySequence(Qt::CTRL | Qt::Key_Z)); }},
        {"the delete undone", [&] { journey.press(QKeySequence(Qt::CTRL | Qt::Key_Z)); }},
        {"the note replaced by another program",
         [&] {
             // The typing is on disk first: another program's change over unsaved typing would go
             // to a conflict copy instead.
             ASSERT_TRUE(journey.waitForFile(QStringLiteral("Counted.md"), journey.editorText().toUtf8(), 10000));
             const QByteArray outside = "Rewritten elsewhere\n\nwith new words entirely\n";
             journey.writeFile(QStringLiteral("Counted.md"), outside);
             ASSERT_TRUE(Journey::waitUntil([&] { return journey.editorText() == QString::fromUtf8(outside); }, 10000));
         }},
        {"typing after the reload", [&] { journey.press(QKeySequence(Qt::CTRL | Qt::Key_End)); journey.type(QStringLiteral("tail words")); }},
    };
    // Holds the text before the coming step. A step that did nothing would leave counts that still
    // match, so the change itself is checked first.
    QString before = journey.editorText();
    for (const Step &step : steps) {
        step.act();
        EXPECT_NE(journey.editorText(), before) << step.name << ": the step must change the text";
        before = journey.editorText();
        // This check presses Right if a selection hides the counts. After the Return nothing is
        // selected, so the caret stays where the next step's Backspace needs it.
        EXPECT_TRUE(countsMatchTheText(journey)) << step.name;
    }
    journey.lookAt(&journey.mainWindow(), QStringLiteral("status-counts"));
}
