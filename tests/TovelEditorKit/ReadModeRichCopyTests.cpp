/*
 * Checks that plain text copied from a reading view is traced back to the Markdown it came from.
 * The first test calls the mapping directly; the others put widgets in a window, emit the copy
 * menu signal and read what is then on an in-memory pasteboard. A copy is upgraded when the view
 * is registered through an anchor, sits in the key window and has the focus, and the copied text
 * is found in its source. The window tests share one ReadModeRichCopy, so each lends it a board
 * and a window function and takes them back at the end.
 */
#include "TovelEditorKit/ReadModeRichCopy.h"

#include "TovelCore/Url/AppSignals.h"
#include "TovelText/Pasteboard.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

TEST(ReadModeRichCopy, CopiedTextMapsToItsSource)
{
    // The copied text has no marks, so the match has to pass over those in the source and take in
    // the ones around it: "Some bold" gives "Some **bold**", closing stars included. Of two
    // matches the earlier wins, so "word" comes back without stars. A copy that is blank once
    // trimmed has nothing to look for and gives nullopt.
    const struct {
        const char *name;
        QString copied;
        QString source;
        std::optional<QString> markdown;
    } cases[] = {
        {"marks around a word", QStringLiteral("bold"), QStringLiteral("Some **bold** text"), QStringLiteral("**bold**")},
        {"heading with its marks", QStringLiteral("Title"), QStringLiteral("Intro\n\n## Title\n\nBody"), QStringLiteral("## Title")},
        {"first of two", QStringLiteral("word"), QStringLiteral("a word and *word*"), QStringLiteral("word")},
        {"blank lines trimmed", QStringLiteral("\n\nSome bold\n\n"), QStringLiteral("Some **bold** text"), QStringLiteral("Some **bold**")},
        {"not found", QStringLiteral("missing"), QStringLiteral("Some **bold** text"), std::nullopt},
        {"empty copy", QStringLiteral("  \n"), QStringLiteral("text"), std::nullopt},
        {"empty source", QStringLiteral("text"), QString(), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ReadModeRichCopy::markdown(c.copied, c.source), c.markdown) << c.name;
}

// A read-only stand-in for the reading view, in a window with a text field beside it.
TEST(ReadModeRichCopy, TheCopyItemUpgradesACopyFromARegisteredReadingView)
{
    MemoryPasteboard board;
    ReadModeRichCopy &copy = ReadModeRichCopy::shared();
    copy.pasteboard = &board;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *reading = new QLabel(QStringLiteral("Some bold text"));
    reading->setFocusPolicy(Qt::StrongFocus);
    auto *field = new QLineEdit;
    layout->addWidget(reading);
    layout->addWidget(field);
    window.show();
    QWidget *key = &window;
    // Captures the variable, not the window, so assigning key later changes the answer without
    // setting a new function.
    copy.keyWindow = [&key] { return key; };

    // No reading view registered for the window yet.
    board.setString(QStringLiteral("bold"));
    emit AppSignals::instance().copyMenuItemDidRun();
    // Still plain text alone, so the signal added nothing to the board.
    EXPECT_EQ(board.types(), QStringList{QStringLiteral("text/plain")});

    // The caller owns the anchor, and the registration lasts as long as it does. The source is
    // handed over as a function, not as a string.
    auto anchor = std::unique_ptr<ReadModeRichCopyAnchor>(ReadModeRichCopy::attach(reading, [] { return QStringLiteral("Some **bold** text"); }));
    reading->setFocus();
    emit AppSignals::instance().copyMenuItemDidRun();
    EXPECT_EQ(board.string(), QStringLiteral("**bold**"));
    EXPECT_TRUE(board.hasType(Pasteboard::html));

    // An editable field with the focus, another window, or text not in the source: unchanged.
    const struct {
        const char *name;
        QWidget *focus;
        // Null stands for the second window, which is declared below the table.
        QWidget *keyWindow;
        QString copied;
    } unchanged[] = {
        {"editable field", field, &window, QStringLiteral("bold")},
        {"other window", reading, nullptr, QStringLiteral("bold")},
        {"not in the source", reading, &window, QStringLiteral("elsewhere")},
    };
    QWidget other;
    // Each row breaks one condition and keeps the others, so a failure points at the check that
    // was lost.
    for (const auto &c : unchanged) {
        c.focus->setFocus();
        key = c.keyWindow ? c.keyWindow : &other;
        // This must also drop the HTML left by the upgrade above, or the first row would fail its
        // last check.
        board.setString(c.copied);
        emit AppSignals::instance().copyMenuItemDidRun();
        EXPECT_EQ(board.string(), c.copied) << c.name;
        EXPECT_FALSE(board.hasType(Pasteboard::html)) << c.name;
    }

    // Gone with its anchor.
    anchor.reset();
    // Focus, window and text are again those of the copy that was upgraded, so the missing
    // registration alone accounts for the plain result.
    reading->setFocus();
    key = &window;
    board.setString(QStringLiteral("bold"));
    emit AppSignals::instance().copyMenuItemDidRun();
    EXPECT_EQ(board.string(), QStringLiteral("bold"));
    // The shared object outlives this test, while the function refers to a local and the
    // pasteboard is one, so both are cleared before they go.
    copy.keyWindow = nullptr;
    copy.pasteboard = nullptr;
}

// Two reading views side by side in one window, as a split shows them.
TEST(ReadModeRichCopy, TheFocusedOfTwoReadingViewsAnswersAndEachLeavesAlone)
{
    MemoryPasteboard board;
    ReadModeRichCopy &copy = ReadModeRichCopy::shared();
    copy.pasteboard = &board;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *left = new QLabel(QStringLiteral("Some bold text"));
    auto *right = new QLabel(QStringLiteral("Other bold words"));
    for (QLabel *label : {left, right}) {
        label->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(label);
    }
    window.show();
    copy.keyWindow = [&window] { return &window; };
    auto leftAnchor = std::unique_ptr<ReadModeRichCopyAnchor>(ReadModeRichCopy::attach(left, [] { return QStringLiteral("Some **bold** text"); }));
    // Both sources contain "bold" but mark it differently, so the result tells which view
    // answered.
    auto rightAnchor = std::unique_ptr<ReadModeRichCopyAnchor>(ReadModeRichCopy::attach(right, [] { return QStringLiteral("Other _bold_ words"); }));

    // Runs one whole copy with the given label focused. The board is set afresh each time, so an
    // earlier upgrade cannot pass for this one.
    const auto copied = [&](QLabel *focus) {
        focus->setFocus();
        board.setString(QStringLiteral("bold"));
        emit AppSignals::instance().copyMenuItemDidRun();
        return board.string();
    };
    EXPECT_EQ(copied(left), QStringLiteral("**bold**")) << "the earlier registration, holding the focus";
    EXPECT_EQ(copied(right), QStringLiteral("_bold_"));
    // Removing the later registration must leave the earlier one in place, not empty the whole
    // list.
    rightAnchor.reset();
    EXPECT_EQ(copied(left), QStringLiteral("**bold**")) << "still registered after the other view went";
    copy.keyWindow = nullptr;
    copy.pasteboard = nullptr;
}
