#include "WritingViewEditingFixture.h"

#include "TovelText/CompletionList.h"
#include "TovelText/ParagraphStyle.h"

#include <QInputMethodEvent>

using namespace writing_view_editing;

namespace {

using Edits = QList<std::pair<TextRange, qsizetype>>;

// Adds an edit log to the shared fixture. It stays empty until watchEdits() is called, and the
// callback belongs to the view of that moment, so a test that makes a new view has to call it
// again.
struct TypingTest : WritingViewEditingTest {
    Edits edits;
    // Each entry pairs the range replaced, counted before the edit, with the length of what went
    // in. An insertion has an empty range, and a deletion has length 0.
    void watchEdits()
    {
        view->onTextEdit = [this](TextRange range, qsizetype length) { edits.append({range, length}); };
    }
};

} // namespace

// -- The change check ---------------------------------------------------------------------------

TEST_F(TypingTest, WithoutCallbacksTypingIsPlainAndTheEditsAreToldInSourceTerms)
{
    show(QStringLiteral("ab\u2038"), false);
    watchEdits();
    QTest::keyClicks(&textView(), QStringLiteral("cd"));
    QTest::keyClick(&textView(), Qt::Key_Backspace);
    EXPECT_EQ(state(), QStringLiteral("abc\u2038"));
    // c goes in at 2 and d at 3, each one unit long. Backspace then takes the unit at 3 and puts
    // nothing back, hence {3, 1} with 0.
    EXPECT_EQ(edits, (Edits{{{2, 0}, 1}, {{3, 0}, 1}, {{3, 1}, 0}}));

    // Behind an object, display and source positions part.
    edits.clear();
    // The log is still attached while this text loads, so the single entry expected below also
    // shows that loading is not told as an edit.
    show(QStringLiteral("$x+y$ a\u2038"));
    QTest::keyClicks(&textView(), QStringLiteral("b"));
    EXPECT_EQ(state(), QStringLiteral("$x+y$ ab\u2038"));
    // $x+y$ takes units 0 to 4 of the source, the space 5 and a 6, so b goes in at 7.
    EXPECT_EQ(edits, (Edits{{{7, 0}, 1}}));
}

// The filter's answer is put to the filter again until it comes back unchanged. A letter returned
// as it was goes in as plain typing, while the apostrophe is replaced by a curly one.
TEST_F(TypingTest, TheTypingFilterLeavesItsOwnTextToTheTextViewAndTypesAnyOther)
{
    struct Case {
        QString typed;
        QString after;
    };
    const QList<Case> cases = {
        {QStringLiteral("a"), QStringLiteral("$x$ a\u2038")},
        {QStringLiteral("'"), QStringLiteral("$x$ \u2019\u2038")},
        // A filter that never settles is asked eight times over, and its last text goes in.
        {QStringLiteral("!"), QStringLiteral("$x$ !") + QString(8, u'+') + QStringLiteral("\u2038")},
    };
    QList<std::pair<TextRange, QString>> asked;
    for (const Case &c : cases) {
        show(QStringLiteral("$x$ \u2038"));
        asked.clear();
        view->typingFilter = [&](TextRange range, const QString &typed) -> std::optional<QString> {
            asked.append({range, typed});
            if (typed == u"'")
                return QStringLiteral("\u2019");
            // Each answer is one plus sign longer than the question, so this never settles: the
            // first call turns ! into !+, and the eighth gets seven signs and returns eight.
            if (typed.startsWith(u'!'))
                return typed + u'+';
            return typed;
        };
        QTest::keyClicks(&textView(), c.typed);
        EXPECT_EQ(state(), c.after) << c.typed.toStdString();
        // The first question carries the text as typed, at the source caret: $x$ and the space
        // fill 0 to 3, so the range is {4, 0}.
        EXPECT_EQ(asked.value(0), (std::pair<TextRange, QString>{{4, 0}, c.typed}));
        EXPECT_EQ(undo().count(), 1);
    }
    // The list is cleared for each case, so this counts the calls of the last one, the filter that
    // never settles.
    EXPECT_EQ(asked.size(), 8);
}

TEST_F(TypingTest, ATypingEditReplacesTheTyping)
{
    for (const bool projected : {true, false}) {
        SCOPED_TRACE(projected ? "projected" : "plain");
        show(QStringLiteral("$x$ item\u2038"), projected);
        int applied = 0;
        view->typingEdit = [&](TextRange range, const QString &typed) -> std::optional<MarkdownWritingView::TypingEdit> {
            if (typed != u">")
                return std::nullopt;
            // The caret is at 8, so the range {4, 4} covers "item". Its six-unit replacement ends
            // at 10, which is where range.location + 2 puts the caret. The typed > is not inserted
            // unless the edit's own text holds it.
            return MarkdownWritingView::TypingEdit{{range.location - 4, 4}, QStringLiteral("ITEM \u2192"), {range.location + 2, 0},
                                                   [&] { ++applied; }};
        };
        // The z gets nullopt and goes in as ordinary typing. It lands after the arrow, which
        // proves the caret, and leaves the applied count at 1.
        QTest::keyClicks(&textView(), QStringLiteral(">z"));
        EXPECT_EQ(state(), QStringLiteral("$x$ ITEM \u2192z\u2038"));
        EXPECT_EQ(applied, 1);
        EXPECT_TRUE(view->typingEdit) << "put back after the edit";
    }
}

// Backspace leaves "$x$ a" with the caret at 5. The edit offered for q then covers {0, 2}, part of
// the object's source. As it cannot be made, neither its text nor the q goes in, and the applied
// callback does not run.
TEST_F(TypingTest, ATypingEditIsNotAskedForDeletionsOrMarkedTextAndOneThatFailsDropsTheTyping)
{
    show(QStringLiteral("$x$ ab\u2038"));
    QStringList asked;
    int applied = 0;
    view->typingEdit = [&](TextRange range, const QString &typed) -> std::optional<MarkdownWritingView::TypingEdit> {
        asked << typed;
        // Into the object: the projection cannot make it.
        return MarkdownWritingView::TypingEdit{{range.location - 5, 2}, typed, {0, 0}, [&] { ++applied; }};
    };
    QTest::keyClick(&textView(), Qt::Key_Backspace);
    QInputMethodEvent composing(QStringLiteral("ka"), {});
    QCoreApplication::sendEvent(&textView(), &composing);
    EXPECT_TRUE(asked.isEmpty());
    // An event with no preedit and no commit text ends the composition, so "ka" is gone before q
    // is typed.
    QInputMethodEvent cancelling;
    QCoreApplication::sendEvent(&textView(), &cancelling);

    QTest::keyClicks(&textView(), QStringLiteral("q"));
    EXPECT_EQ(asked, QStringList{QStringLiteral("q")});
    EXPECT_EQ(view->text(), QStringLiteral("$x$ a"));
    EXPECT_EQ(applied, 0);
}

// The second bracket completes "[[" before the caret, and completion starts with an empty partial
// title. In the last row the bracket is typed at position 0, in front of the existing one, so
// nothing is asked.
TEST_F(TypingTest, ASecondBracketAsksForWikiCompletionOnlyWithAProviderAndNotAtTheStart)
{
    struct Case {
        QString marked;
        bool provider;
        int asked;
    };
    const QList<Case> cases = {
        {QStringLiteral("See [\u2038"), true, 1},
        {QStringLiteral("See [\u2038"), false, 0},
        {QStringLiteral("\u2038["), true, 0},
    };
    for (const Case &c : cases) {
        show(c.marked);
        int asked = 0;
        view->setWikiCompletionProvider(c.provider ? MarkdownWritingView::WikiCompletionProvider([&](const QString &partial) {
            ++asked;
            EXPECT_EQ(partial, QString());
            return QStringList{QStringLiteral("Alpha")};
        })
                                                   : nullptr);
        QStringList commands;
        view->onCommand = [&](const QString &selector) {
            commands << selector;
            // False leaves the command to the view. True would claim complete: for the host, and
            // the provider would not be asked.
            return false;
        };
        QTest::keyClicks(&textView(), QStringLiteral("["));
        EXPECT_TRUE(commands.isEmpty()) << "queued, not run at once";
        QCoreApplication::processEvents();
        EXPECT_EQ(asked, c.asked) << c.marked.toStdString();
        EXPECT_EQ(commands.contains(QStringLiteral("complete:")), c.asked > 0);
        // An open list is cancelled here so that it cannot take the next case's key.
        if (CompletionList *list = textView().completionList())
            list->finish(TextMovement::cancel);
        // The callback refers to commands, which ends with this pass, and the next pass calls
        // show() before it sets a new one.
        view->onCommand = nullptr;
    }
}

// -- Return and line breaks ---------------------------------------------------------------------

TEST_F(TypingTest, ReturnAndLineBreakKeysFollowTheParagraphRule)
{
    struct Case {
        std::optional<ParagraphEditing::Rule> rule;
        QString before;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString after;
    };
    const auto prose = std::optional<ParagraphEditing::Rule>(ParagraphEditing::Rule::prose);
    const std::optional<ParagraphEditing::Rule> none;
    // Under the prose rule a shifted Return writes a backslash and a newline, Markdown's hard line
    // break, and a plain Return writes two newlines, which start a new paragraph. Qt adds
    // KeypadModifier to the keypad's Enter, so that flag must not hide the Shift.
    const QList<Case> cases = {
        {prose, QStringLiteral("One line\u2038"), Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("One line\\\n\u2038")},
        {prose, QStringLiteral("One line\u2038"), Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier,
         QStringLiteral("One line\\\n\u2038")},
        {prose, QStringLiteral("One line\u2038"), Qt::Key_Return, Qt::NoModifier, QStringLiteral("One line\n\n\u2038")},
        // Where the rules write no line break, the key is a plain Return.
        {prose, QStringLiteral("- item\u2038"), Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("- item\n\u2038")},
        {none, QStringLiteral("One line\u2038"), Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("One line\n\u2038")},
        {none, QStringLiteral("One line\u2038"), Qt::Key_Return, Qt::MetaModifier, QStringLiteral("One line\n\u2038")},
        {none, QStringLiteral("One line\u2038"), Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier, QStringLiteral("One line\n\u2038")},
    };
    for (const Case &c : cases) {
        // One view serves all the cases, so an empty rule has to be set as well, to clear the
        // prose rule of the earlier rows.
        view->setParagraphRule(c.rule);
        show(c.before);
        QTest::keyClick(&textView(), c.key, c.modifiers);
        EXPECT_EQ(state(), c.after) << c.before.toStdString() << " rule " << c.rule.has_value() << " modifiers " << int(c.modifiers);
    }
}

TEST_F(TypingTest, ALineBreakFromElsewhereWritesTheMarkerAndAReadOnlyViewTakesItAsReturn)
{
    show(QStringLiteral("$x$ One\u2038 two"));
    textView().doCommandBySelector(QStringLiteral("insertLineBreak:"));
    EXPECT_EQ(state(), QStringLiteral("$x$ One\\\n\u2038 two"));

    QStringList commands;
    view->onCommand = [&](const QString &selector) {
        commands << selector;
        return false;
    };
    textView().setEditable(false);
    textView().doCommandBySelector(QStringLiteral("insertLineBreak:"));
    // The host is offered the line break first and, having declined it, the newline that takes its
    // place. The text below is still that of the first half.
    EXPECT_EQ(commands, (QStringList{QStringLiteral("insertLineBreak:"), QStringLiteral("insertNewline:")}));
    EXPECT_EQ(view->text(), QStringLiteral("$x$ One\\\n two"));
}

TEST_F(TypingTest, ReturnOpensTheOneSelectedObject)
{
    // The selection covers exactly one object, so Return opens it and leaves the text alone.
    show(QStringLiteral("Text «$x$» more"));
    QList<MarkdownWritingView::Object> opened;
    view->setOnRichObjectDoubleClick([&](const MarkdownWritingView::Object &object) { opened << object; });
    QTest::keyClick(&textView(), Qt::Key_Return);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().source, QStringLiteral("$x$"));
    EXPECT_EQ(view->text(), QStringLiteral("Text $x$ more"));

    // Anything else selected: Return is Return.
    show(QStringLiteral("Text $x$ «m»ore"));
    QTest::keyClick(&textView(), Qt::Key_Return);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(view->text(), QStringLiteral("Text $x$ \nore"));
}

TEST_F(TypingTest, ACommandTheHostTakesGoesNoFurther)
{
    show(QStringLiteral("ab\u2038"));
    // True means the host has dealt with the command, so the view adds no newline.
    view->onCommand = [](const QString &selector) { return selector == u"insertNewline:"; };
    QTest::keyClick(&textView(), Qt::Key_Return);
    EXPECT_EQ(view->text(), QStringLiteral("ab"));
}

// -- Completions --------------------------------------------------------------------------------

TEST_F(TypingTest, CompletionsPutTheProvidersWordsFirst)
{
    struct Case {
        QString display;
        TextRange partial;
        QStringList words;       // the word provider's
        QStringList titles;      // the title provider's
        QStringList answer;
        int selected;            // starts at 7
    };
    const QStringList system = {QStringLiteral("alpha"), QStringLiteral("gamma")};
    // Provider words come first and the system's follow without repeats, so beta and alpha are
    // followed by gamma alone. After "[[" the titles stand by themselves, and having none gives an
    // empty list with -1, not a fall back to words.
    const QList<Case> cases = {
        {QStringLiteral("al"), {0, 2}, {}, {}, system, 7},
        {QStringLiteral("al"), {0, 2}, {QStringLiteral("beta"), QStringLiteral("alpha")}, {},
         {QStringLiteral("beta"), QStringLiteral("alpha"), QStringLiteral("gamma")}, 0},
        {QStringLiteral("[[al"), {2, 2}, {QStringLiteral("beta")}, {QStringLiteral("Alps")}, {QStringLiteral("Alps")}, 0},
        {QStringLiteral("[[al"), {2, 2}, {QStringLiteral("beta")}, {}, {}, -1},
    };
    for (const Case &c : cases) {
        show(c.display);
        QStringList partials;
        view->completionProvider = [&](const QString &partial) {
            partials << partial;
            return c.words;
        };
        view->setWikiCompletionProvider([&](const QString &partial) {
            partials << partial;
            return c.titles;
        });
        // An index outside every list here, so a selection left untouched can be told from one
        // that was set.
        int selected = 7;
        EXPECT_EQ(delegate().completions(textView(), system, c.partial, selected), c.answer) << c.display.toStdString();
        EXPECT_EQ(selected, c.selected);
        // One entry means that just one of the two providers was asked, and that the brackets were
        // not part of the question.
        EXPECT_EQ(partials, QStringList{QStringLiteral("al")});
    }
    // Without a word provider the system's words stand.
    view->completionProvider = nullptr;
    show(QStringLiteral("al"));
    int selected = 7;
    EXPECT_EQ(delegate().completions(textView(), system, {0, 2}, selected), system);
    EXPECT_EQ(selected, 7);
}

// -- The typing indent --------------------------------------------------------------------------

TEST_F(TypingTest, TheTypingIndentAtTheEndFollowsTheLastLine)
{
    struct Case {
        qreal pointSize;
        QString text;
        qreal indent;
    };
    // Two trailing spaces or a backslash before the newline are hard breaks, so the next line
    // continues the paragraph and gets no indent. A bare newline or an empty text starts a
    // paragraph.
    const QList<Case> cases = {
        {17, QString(), 26},
        {16, QStringLiteral("A line  \n"), 0},
        {16, QStringLiteral("A line\\\n"), 0},
        {16, QStringLiteral("A paragraph.\n"), 24},
    };
    for (const Case &c : cases) {
        view = makeView(editingStyle(c.pointSize, true));
        show(c.text + QStringLiteral("\u2038"));
        view->rehighlight();
        // The caret stands behind the last character, where no text can carry a paragraph style,
        // so the indent is read from the typing attributes.
        const std::optional<ParagraphStyle> paragraph = textView().typingAttributes().value(TextAttribute::paragraphStyle).paragraphStyle();
        ASSERT_TRUE(paragraph) << c.text.toStdString();
        EXPECT_EQ(paragraph->firstLineHeadIndent, c.indent) << c.text.toStdString();
    }
}

// -- Links --------------------------------------------------------------------------------------

TEST_F(TypingTest, ALinkClickWithoutAnAddressIsLeftToTheTextView)
{
    QList<QUrl> opened;
    view->setOnOpenLink([&](const QUrl &url) {
        opened << url;
        return true;
    });
    // An empty address is refused before the host's handler sees it, which is why the list below
    // holds one entry.
    EXPECT_FALSE(delegate().clickedOnLink(textView(), QUrl(), 0));
    EXPECT_TRUE(delegate().clickedOnLink(textView(), QUrl(QStringLiteral("https://example.org")), 0));
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org"))});
}
