/*
 * Feeds real key, paste and input method events to a TextView and compares the text with what
 * smart quotes and dashes should leave. Each test sets the two switches and the starting text,
 * types, then reads back the string, the caret or the undo stack. Between them they cover where
 * substitution applies, where Markdown context or a selection holds it back, and how it undoes.
 */
#include "TovelText/Pasteboard.h"
#include "TovelText/TextView.h"

#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>
#include <QUndoStack>
#include <gtest/gtest.h>

namespace {

// A view with both switches fixed at construction; the size is set here because the tests mostly
// never show it.
struct TypingView : TextView {
    TypingView(bool quotes, bool dashes)
    {
        resize(300, 100);
        setAutomaticQuoteSubstitutionEnabled(quotes);
        setAutomaticDashSubstitutionEnabled(dashes);
    }
    // Replaces the whole text and puts the caret at its end before typing, so each call starts
    // afresh and the result holds `before` as well as the keys.
    QString typed(const QString &before, const QString &keys)
    {
        setString(before);
        setSelectedRange({before.size(), 0});
        QTest::keyClicks(this, keys);
        return string();
    }
};

} // namespace

TEST(TextViewSmartSubstitution, IsOffByDefault)
{
    TextView view;
    EXPECT_FALSE(view.automaticQuoteSubstitutionEnabled());
    EXPECT_FALSE(view.automaticDashSubstitutionEnabled());
    QTest::keyClicks(&view, QStringLiteral("\"it's\" a--b"));
    EXPECT_EQ(view.string(), QStringLiteral("\"it's\" a--b"));
}

TEST(TextViewSmartSubstitution, TypedQuotesAndDashesBecomeTypographicWhereMarkdownAllows)
{
    struct Case {
        bool quotes, dashes;
        QString before, keys, after;
    };
    const Case cases[] = {
        {true, true, {}, QStringLiteral("\"Hi,\" she said"), QStringLiteral("\u201CHi,\u201D she said")},
        {true, true, {}, QStringLiteral("it's 'so' (\"x\")"), QStringLiteral("it\u2019s \u2018so\u2019 (\u201Cx\u201D)")},
        {true, true, QStringLiteral("word"), QStringLiteral("--more"), QStringLiteral("word\u2014more")},
        {true, true, QStringLiteral("word"), QStringLiteral("---"), QStringLiteral("word\u2014-")},
        // Markdown keeps its straight characters: code, link destinations, list markers, table rows.
        {true, true, QStringLiteral("Run `"), QStringLiteral("\"x\""), QStringLiteral("Run `\"x\"")},
        {true, true, QStringLiteral("[a]("), QStringLiteral("'b'"), QStringLiteral("[a]('b'")},
        {true, true, QStringLiteral("x\n"), QStringLiteral("-- item"), QStringLiteral("x\n-- item")},
        {true, true, QStringLiteral("| a | b"), QStringLiteral("--"), QStringLiteral("| a | b--")},
        // Each switch governs its own characters.
        {true, false, QStringLiteral("a"), QStringLiteral("--\""), QStringLiteral("a--\u201C")},
        {false, true, QStringLiteral("a"), QStringLiteral("\"--"), QStringLiteral("a\"\u2014")},
    };
    for (const Case &c : cases) {
        TypingView view(c.quotes, c.dashes);
        EXPECT_EQ(view.typed(c.before, c.keys), c.after) << c.keys.toStdString();
        // A dash replaces two characters with one, so the caret must follow the shortened text:
        // "word" plus "---" ends at 6, not 7.
        EXPECT_EQ(view.selectedRange(), TextRange(c.after.size(), 0)) << c.keys.toStdString();
    }
}

TEST(TextViewSmartSubstitution, ASubstitutionUndoesWithItsTyping)
{
    TypingView view(true, true);
    view.typed(QStringLiteral("x "), QStringLiteral("\""));
    ASSERT_EQ(view.string(), QStringLiteral("x \u201C"));
    // The typed quote and its replacement share one undo step, so a single undo must go straight
    // back to "x ".
    EXPECT_EQ(view.undoStack()->count(), 1);
    view.undo();
    EXPECT_EQ(view.string(), QStringLiteral("x ")) << "no straight quote left behind";
    view.redo();
    EXPECT_EQ(view.string(), QStringLiteral("x \u201C"));

    view.typed(QStringLiteral("a"), QStringLiteral("-"));
    // Without this break both hyphens could fall into one step, and undo would then remove the
    // first one too.
    view.breakUndoCoalescing();
    QTest::keyClicks(&view, QStringLiteral("-"));
    ASSERT_EQ(view.string(), QStringLiteral("a\u2014"));
    view.undo();
    EXPECT_EQ(view.string(), QStringLiteral("a-")) << "the dash goes with the hyphen that made it";
    EXPECT_EQ(view.selectedRange(), TextRange(2, 0));
}

TEST(TextViewSmartSubstitution, PastesAndSelectionsAreNeverSubstituted)
{
    TypingView view(true, true);
    MemoryPasteboard pasteboard;
    auto *data = new QMimeData;
    data->setText(QStringLiteral("\"q\" a--b '"));
    pasteboard.setMimeData(data);
    view.setPasteboard(&pasteboard);
    view.paste();
    EXPECT_EQ(view.string(), QStringLiteral("\"q\" a--b '"));

    // Typing over a selection replaces it with the straight character.
    view.setString(QStringLiteral("one two"));
    // Range {3, 1} is the space between the words, so the quote replaces it instead of being
    // inserted at a caret.
    view.setSelectedRange({3, 1});
    QTest::keyClicks(&view, QStringLiteral("\""));
    EXPECT_EQ(view.string(), QStringLiteral("one\"two"));
}

TEST(TextViewSmartSubstitution, InputMethodCommitsAreTyping)
{
    TypingView view(true, true);
    view.show();
    view.setString(QStringLiteral("Say "));
    view.setSelectedRange({4, 0});
    QInputMethodEvent event;
    event.setCommitString(QStringLiteral("\""));
    // The commit string arrives without any key press, and sendEvent handles it before returning,
    // so the text can be read on the next line.
    QCoreApplication::sendEvent(&view, &event);
    EXPECT_EQ(view.string(), QStringLiteral("Say \u201C"));
}
