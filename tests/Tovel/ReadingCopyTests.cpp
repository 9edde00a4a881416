// Copying rendered text from the reading view, through the Edit menu's Copy and its shortcut.
#include "MenuFixture.h"

#include "Tovel/Reading/ReadingView.h"
#include "TovelText/Pasteboard.h"
#include "TovelText/TextView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>

namespace {

// Each paragraph carries one kind of mark (strong, emphasis, link), so the words a test selects
// differ from their Markdown source.
const QString kNote = QStringLiteral("Some **bold** text\n\nA _tilted_ word\n\nSee [the site](https://example.org) now\n");

// The selectable text of `view` that shows `text`, with `text` selected and the focus in it.
QWidget *selectIn(QWidget *view, const QString &text)
{
    // Which kind of widget shows a paragraph depends on its content, so text views and then labels
    // are searched. The first one that holds `text` wins.
    for (TextView *textView : view->findChildren<TextView *>()) {
        const qsizetype at = textView->string().indexOf(text);
        if (at < 0)
            continue;
        textView->setFocus();
        textView->setSelectedRange({at, text.size()});
        return textView;
    }
    for (QLabel *label : view->findChildren<QLabel *>()) {
        // Skips labels that cannot be selected with the mouse, such as the page's title.
        if (!(label->textInteractionFlags() & Qt::TextSelectableByMouse))
            continue;
        // The characters of the label's document, as its selection counts them.
        const qsizetype at = QTextDocumentFragment::fromHtml(label->text()).toPlainText().indexOf(text);
        if (at < 0)
            continue;
        label->setFocus();
        label->setSelection(int(at), int(text.size()));
        return label;
    }
    // Callers assert on this null before they send keys to the widget.
    return nullptr;
}

// Focus and key clicks need an active window. A failed ASSERT returns from this helper and marks
// the test as failed, but the caller carries on.
void showActive(QWidget *window)
{
    window->resize(900, 700);
    window->show();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// A vault with kNote in it, opened in the fixture's window with the reading view as the central
// widget. The note is written before open(), so that notesByID() can find it. The window owns the
// view, which is why a plain pointer is enough here.
struct Reading {
    MenuFixture m;
    ReadingView *view = nullptr;

    Reading()
    {
        writeVaultFile(m.root, QStringLiteral("Note.md"), kNote);
        m.open();
        view = new ReadingView(*m.store, m.store->notesByID().value(QStringLiteral("Note.md")));
        // Replaces (and deletes) the fixture's editor stand-in.
        m.window.setCentralWidget(view);
        // The editor is gone by now, so its pointer is cleared rather than left dangling.
        m.editor = nullptr;
        showActive(&m.window);
    }
};

} // namespace

// Runs both routes to a copy, the key and the menu item, and expects the Markdown source of the
// selected words rather than the words as shown.
TEST(ReadingCopy, TheCopyKeyAndTheCopyItemPutTheCopiedTextsMarkdownOnTheClipboard)
{
    Reading r;
    const struct {
        const char *name;
        QString selected;
        QString markdown;
        bool byKey;
    } cases[] = {
        {"emphasis keeps its marks", QStringLiteral("bold"), QStringLiteral("**bold**"), true},
        {"through the menu item", QStringLiteral("tilted"), QStringLiteral("_tilted_"), false},
        {"a link text keeps its target", QStringLiteral("the site"), QStringLiteral("[the site](https://example.org)"), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A known older text makes a copy that did nothing show up as "older" instead of passing
        // on the previous case's result.
        Pasteboard::general().setString(QStringLiteral("older"));
        QWidget *text = selectIn(r.view, c.selected);
        ASSERT_NE(text, nullptr);
        ASSERT_TRUE(text->hasFocus());
        if (c.byKey)
            QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
        else
            r.m.action("copy")->trigger();
        EXPECT_EQ(Pasteboard::general().string(), c.markdown);
        // The same copy also offers an HTML form next to the plain text.
        EXPECT_TRUE(Pasteboard::general().string(Pasteboard::html).startsWith(u"<meta charset=\"utf-8\"><div>"));
    }
}

// An empty selection must neither clear the clipboard nor rewrite what is there. Had the copy
// looked at the clipboard alone, the plain "bold" would have become "**bold**" and gained an HTML
// form.
TEST(ReadingCopy, ACopyOfNothingLeavesTheClipboardAlone)
{
    Reading r;
    // Text of the note, which an upgrade would wrap in its marks.
    QWidget *text = selectIn(r.view, QStringLiteral("bold"));
    ASSERT_NE(text, nullptr);
    // The cast holds because this paragraph has no link, and prose without links or math is shown
    // in a label. A length of 0 empties the selection made by selectIn().
    static_cast<QLabel *>(text)->setSelection(0, 0);
    Pasteboard::general().setString(QStringLiteral("bold"));
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Pasteboard::general().string(), "bold");
    EXPECT_FALSE(Pasteboard::general().hasType(Pasteboard::html));
}

// Another pane of the window that copies words of the note as its own (a board's card text).
TEST(ReadingCopy, ACopyFromAnotherPaneBesideTheReadingViewStaysAsItWasCopied)
{
    // Handles "copy:" itself by putting plain text on the clipboard; returning true reports the
    // command as handled.
    class Pane : public QPushButton, public CommandResponder {
    public:
        bool respondToCommand(const QString &command, const QVariant &) override
        {
            if (command != u"copy:")
                return false;
            Pasteboard::general().setString(QStringLiteral("bold"));
            return true;
        }
    };
    MenuFixture m;
    writeVaultFile(m.root, QStringLiteral("Note.md"), kNote);
    m.open();
    auto *split = new QWidget;
    auto *row = new QHBoxLayout(split);
    auto *other = new Pane;
    // The reading view shares the window and its note contains the same word, so the copy has to
    // be told apart by the pane it came from.
    row->addWidget(new ReadingView(*m.store, m.store->notesByID().value(QStringLiteral("Note.md"))));
    row->addWidget(other);
    m.window.setCentralWidget(split);
    m.editor = nullptr;
    showActive(&m.window);
    other->setFocus();
    ASSERT_TRUE(other->hasFocus());
    QTest::keyClick(other, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Pasteboard::general().string(), "bold");
    EXPECT_FALSE(Pasteboard::general().hasType(Pasteboard::html));
}

// Here the reading view is a window of its own without the fixture's menus, so Ctrl+C reaches the
// label directly. The result is the text as shown, "bold", without its marks.
TEST(ReadingCopy, AWindowWithoutACopyItemLeavesTheKeyToTheText)
{
    MenuFixture m;
    writeVaultFile(m.root, QStringLiteral("Note.md"), kNote);
    m.open();
    ReadingView view(*m.store, m.store->notesByID().value(QStringLiteral("Note.md")));
    showActive(&view);
    Pasteboard::general().setString(QStringLiteral("older"));
    QWidget *text = selectIn(&view, QStringLiteral("bold"));
    ASSERT_NE(text, nullptr);
    QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(Pasteboard::general().string(), "bold");
}
