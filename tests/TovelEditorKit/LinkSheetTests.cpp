/*
 * Checks how the link sheet builds Markdown from its two fields, finds an existing link at the
 * selection, and behaves as a dialog. A link touched by the selection is edited in place;
 * otherwise the selected text becomes the text of a new one. The dialog tests give it a pasteboard
 * held in memory, which may fill the URL field. present() hands the finished Markdown and the
 * range it replaces to a callback.
 */
#include "TovelEditorKit/LinkSheet.h"

#include "TovelText/Pasteboard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

TEST(LinkSheetTest, BuildsTheLinkFromTheFields)
{
    struct Case {
        const char *name;
        QString url;
        QString text;
        std::optional<QString> expected;
    };
    const QList<Case> cases{
        {"a URL without a scheme gets https", "example.com", "Ex", "[Ex](https://example.com)"},
        {"mailto is kept", "mailto:a@b.c", "Mail", "[Mail](mailto:a@b.c)"},
        {"any scheme anywhere is kept", "see://x", "S", "[S](see://x)"},
        {"\"://\" later in the URL counts too", "x.org/?u=ftp://y", "X", "[X](x.org/?u=ftp://y)"},
        {"a blank text takes the final URL", "example.com", "  ", "[https://example.com](https://example.com)"},
        {"space around both is dropped", " \n example.com\t\n", "  Ex  ", "[Ex](https://example.com)"},
        {"a line break inside the text stays", "a.b", "one\ntwo", "[one\ntwo](https://a.b)"},
        {"a blank URL gives nothing", " \n\t", "Ex", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<LinkSheet::Result> result = LinkSheet::markdown(c.url, c.text, {3, 2});
        // Stops the test on a mismatch, so that once result holds a value, c.expected does too and
        // can be dereferenced below.
        ASSERT_EQ(result.has_value(), c.expected.has_value());
        if (result) {
            EXPECT_EQ(result->text, *c.expected);
            // The range given to markdown() comes back as it was; it plays no part in the text.
            EXPECT_EQ(result->range, (TextRange{3, 2}));
        }
    }
}

TEST(LinkSheetTest, FindsTheLinkTheSelectionTouches)
{
    // The first link takes 2 to 7, the image 11 to 17 and the second link 19 to 24.
    const QString text = QStringLiteral("x [a](b) y ![i](p) [c](d)");
    struct Case {
        const char *name;
        TextRange selection;
        std::optional<LinkSheet::Link> expected;
    };
    const LinkSheet::Link first{{2, 6}, QStringLiteral("a"), QStringLiteral("b")};
    // A caret counts at both edges of a link, so 2 and 8 both find the first one. A selection with
    // a length must overlap it: {0, 2} ends at 2 and finds none.
    const QList<Case> cases{
        {"a caret just after the closing parenthesis", {8, 0}, first},
        {"a caret just before the opening bracket", {2, 0}, first},
        {"a selection overlapping the last character", {7, 3}, first},
        {"a selection ending where the link starts", {0, 2}, std::nullopt},
        {"an image is no link", {13, 0}, std::nullopt},
        {"the later link", {20, 0}, LinkSheet::Link{{19, 6}, QStringLiteral("c"), QStringLiteral("d")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LinkSheet::enclosingLink(text, c.selection), c.expected);
    }
    // Link text across lines never matches: the selection gets a new link.
    EXPECT_EQ(LinkSheet::enclosingLink(QStringLiteral("[a\nb](c)"), {1, 0}), std::nullopt);
}

TEST(LinkSheetTest, TheDialogEditsOrAddsWithItsTexts)
{
    MemoryPasteboard pasteboard;
    // The link takes 4 to 9, so the caret at 10 stands just behind it. The range to replace is the
    // whole link, not the empty selection.
    LinkSheet::Dialog editing(QStringLiteral("see [a](b) now"), {10, 0}, pasteboard, nullptr);
    EXPECT_TRUE(editing.isEditing());
    EXPECT_EQ(editing.rangeToReplace(), (TextRange{4, 6}));
    EXPECT_EQ(editing.urlField()->text(), "b");
    EXPECT_EQ(editing.textField()->text(), "a");
    EXPECT_EQ(editing.confirmButton()->text(), "Update Link");
    EXPECT_EQ(editing.cancelButton()->text(), "Cancel");
    // Focus is asked of the dialog itself, which remembers its focus child without being shown.
    EXPECT_EQ(editing.focusWidget(), editing.urlField());

    LinkSheet::Dialog adding(QStringLiteral("see this"), {4, 4}, pasteboard, nullptr);
    EXPECT_FALSE(adding.isEditing());
    EXPECT_EQ(adding.textField()->text(), "this");
    EXPECT_EQ(adding.textField()->placeholderText(), "Link text");
    EXPECT_EQ(adding.confirmButton()->text(), "Add Link");
    QStringList labels;
    // The list is compared in order, so it also fixes the order in which the labels are found
    // among the dialog's children.
    for (const QLabel *label : adding.findChildren<QLabel *>())
        labels.append(label->text());
    EXPECT_EQ(labels, (QStringList{"Add Link", "Written as a standard Markdown link.", "URL", "Text"}));
    // The URL row stands above the Text row.
    EXPECT_LT(adding.urlField()->y(), adding.textField()->y());
}

TEST(LinkSheetTest, TheDialogTakesOnlyWebAddressesFromThePasteboard)
{
    struct Case {
        const char *name;
        QString pasted;
        QString url;
    };
    // A line break at the end is dropped, but a leading space rules the address out. Only http and
    // https addresses are taken here; otherwise the URL field stays empty.
    const QList<Case> cases{
        {"an address with a line break", "https://example.com\n", "https://example.com"},
        {"plain http", "http://a.b", "http://a.b"},
        {"a leading space", " https://example.com", ""},
        {"another scheme", "ftp://a.b", ""},
        {"prose", "hello", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPasteboard pasteboard;
        pasteboard.setString(c.pasted);
        LinkSheet::Dialog dialog(QStringLiteral("word"), {0, 4}, pasteboard, nullptr);
        EXPECT_EQ(dialog.urlField()->text(), c.url);
        // With the URL filled in, the text field is the next thing to edit and gets the focus;
        // without one, the URL field has it.
        EXPECT_EQ(dialog.focusWidget(), c.url.isEmpty() ? dialog.urlField() : dialog.textField());
    }
}

TEST(LinkSheetTest, PresentCallsBackOnlyOnUsableConfirmation)
{
    MemoryPasteboard pasteboard;
    QList<std::pair<TextRange, QString>> results;
    // Holds results by reference, so each present() below reports into the same list.
    const auto then = [&](TextRange range, const QString &markdown) { results.append({range, markdown}); };

    LinkSheet::Dialog *dialog = LinkSheet::present(QStringLiteral("see this"), {4, 4}, nullptr, pasteboard, then);
    EXPECT_EQ(dialog->windowModality(), Qt::ApplicationModal);
    dialog->urlField()->setText(QStringLiteral("example.com"));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // The callback has run by the time mouseClick returns, so no event loop is needed before the
    // check.
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0], (std::pair<TextRange, QString>{{4, 4}, "[this](https://example.com)"}));

    dialog = LinkSheet::present(QStringLiteral("see this"), {4, 4}, nullptr, pasteboard, then);
    dialog->urlField()->setText(QStringLiteral("example.com"));
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    dialog = LinkSheet::present(QStringLiteral("see this"), {4, 4}, nullptr, pasteboard, then);
    dialog->urlField()->setText(QStringLiteral("   "));
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    // Still the one result from the first dialog: neither the cancel nor the confirmation with a
    // blank URL called back.
    EXPECT_EQ(results.size(), 1);

    QWidget window;
    window.show();
    dialog = LinkSheet::present(QStringLiteral("x"), {0, 1}, &window, pasteboard, then);
    // With a parent the dialog blocks just that window; without one, as above, it blocks the
    // application.
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->parentWidget(), &window);
    // Closes the dialog while its parent, a local of this test, still exists.
    dialog->reject();
}
