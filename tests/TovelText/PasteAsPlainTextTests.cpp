/*
 * Drives the plain-text paste of a TextView through an in-memory pasteboard and a delegate that
 * offers its own text. The result must come from the plain text alone, not from the HTML or the
 * delegate, with CRLF and lone CR turned into LF. The command selector, a direct call, undo and a
 * read-only view are each tried.
 */
#include "TovelText/Pasteboard.h"
#include "TovelText/TextView.h"
#include "TovelText/TextViewDelegate.h"

#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

// A delegate that would turn every paste into its own text.
struct RewritingDelegate : TextViewDelegate {
    std::optional<QString> textForPaste(TextView &, const Pasteboard &) override { return QStringLiteral("rewritten"); }
};

} // namespace

TEST(PasteAsPlainText, InsertsThePlainTextWithLineFeedsAsOneStepNamedPaste)
{
    MemoryPasteboard board;
    RewritingDelegate delegate;
    TextView view;
    view.setPasteboard(&board);
    view.setDelegate(&delegate);
    const struct {
        QString pasted;
        QString expected;
    } cases[] = {
        {QStringLiteral("a\r\nb\rc"), QStringLiteral("[a\nb\nc]")},
        {QStringLiteral("**b**"), QStringLiteral("[**b**]")},
        {QString(), QStringLiteral("[x]")}, // nothing to paste keeps the selection's text
    };
    for (const auto &c : cases) {
        view.setString(QStringLiteral("[x]"));
        // Selects only the "x", so the brackets show whether text outside the selection was
        // disturbed.
        view.setSelectedRange({1, 1});
        board.write({{Pasteboard::plainText, c.pasted.toUtf8()}, {Pasteboard::html, QByteArrayLiteral("<b>html</b>")}});
        EXPECT_TRUE(view.doCommandBySelector(QStringLiteral("pasteAsPlainText:")));
        EXPECT_EQ(view.string(), c.expected) << qPrintable(c.pasted);
    }
    view.setString(QStringLiteral("[x]"));
    view.setSelectedRange({1, 1});
    board.setString(QStringLiteral("a\r\nb"));
    view.pasteAsPlainText();
    EXPECT_EQ(view.string(), QStringLiteral("[a\nb]"));
    // The caret ends after the pasted text: start 1 plus the three characters of "a\nb" gives 4.
    EXPECT_EQ(view.selectedRange(), (TextRange{4, 0}));
    EXPECT_EQ(view.undoStack()->undoText(), QStringLiteral("Paste"));
    view.undo();
    EXPECT_EQ(view.string(), QStringLiteral("[x]"));

    view.setEditable(false);
    board.setString(QStringLiteral("no"));
    view.pasteAsPlainText();
    EXPECT_EQ(view.string(), QStringLiteral("[x]"));
}
