#include "TovelCore/Editing/MarkdownHardWrap.h"
#include "TovelCore/Markdown/TovelMarkdown.h"

#include "EditingTestText.h"

#include <gtest/gtest.h>

namespace {

QString wrapped(const QString &marked, int column = MarkdownHardWrap::defaultColumn)
{
    const MarkedText before = MarkedText::parse(marked);
    const auto result = MarkdownHardWrap::apply(before.text, before.selection, column);
    return result ? MarkedText::mark(result->text, result->selection) : QStringLiteral("nil");
}

// `count` words of `length` letters each.
QString words(int count, int length, QChar letter = u'w')
{
    return QStringList(count, QString(length, letter)).join(u' ');
}

} // namespace

TEST(MarkdownHardWrap, ReflowsParagraphs)
{
    EXPECT_EQ(wrapped(QString::fromUtf8("one‸\ntwo")), QString::fromUtf8("one‸ two"));
    // 30 words of four letters: 150 characters, broken at the last space that fits in 80.
    const QString long150 = words(30, 4);
    const QString wrappedLong = wrapped(long150 + QString::fromUtf8("‸"));
    const QStringList lines = wrappedLong.split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], words(16, 4)); // 79 characters; a 17th word would make 84
    EXPECT_EQ(lines[1], words(14, 4) + QString::fromUtf8("‸"));
    // A word longer than the column stands alone and is not split.
    const QString giant(100, u'g');
    EXPECT_EQ(wrapped(QStringLiteral("a ") + giant + QString::fromUtf8(" b‸")),
              QStringLiteral("a\n") + giant + QString::fromUtf8("\nb‸"));
    EXPECT_EQ(wrapped(QString::fromUtf8("one two‸")), QStringLiteral("nil")); // already laid out
    EXPECT_EQ(wrapped(QString::fromUtf8("one\r\ntwo‸")), QString::fromUtf8("one two‸"));
    // The caret keeps its distance from the paragraph's start.
    EXPECT_EQ(wrapped(QString::fromUtf8("aaaa bbbb cc‸\r\ndd"), 10), QString::fromUtf8("aaaa bbbb\r\nc‸c dd"));
    // Wide characters and emoji count one each.
    const QString cjk = QStringList(6, QStringLiteral("\u4e2d\u6587")).join(u' ');
    EXPECT_EQ(wrapped(cjk + QString::fromUtf8("‸"), 11), QStringList({QStringList(4, QStringLiteral("\u4e2d\u6587")).join(u' '),
                                                                        QStringList(2, QStringLiteral("\u4e2d\u6587")).join(u' ') + QString::fromUtf8("‸")})
                                                               .join(u'\n'));
    EXPECT_EQ(wrapped(QString::fromUtf8("😀😀😀😀 😀😀😀😀 b‸"), 10), QString::fromUtf8("😀😀😀😀 😀😀😀😀\nb‸"));
}

TEST(MarkdownHardWrap, ChoosesParagraphsBySelection)
{
    const QString text = QStringLiteral("one\ntwo\n\n# Head\ning\n\n- item\n  more\n\nthree\nfour\n\n```\nx\ny\n```\n\nfive\nsix");
    const auto at = [&](const QString &needle, qsizetype delta = 0) { return text.indexOf(needle) + delta; };
    // A caret inside, or right after the last character, wraps only its paragraph.
    auto result = MarkdownHardWrap::apply(text, {at("two", 3), 0});
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->text.startsWith(QStringLiteral("one two\n\n# Head")));
    EXPECT_TRUE(result->text.endsWith(QStringLiteral("three\nfour\n\n```\nx\ny\n```\n\nfive\nsix")));
    EXPECT_EQ(result->selection, TextRange(7, 0));
    // A caret in a heading, a list or a code block does nothing.
    EXPECT_FALSE(MarkdownHardWrap::apply(text, {at("Head"), 0}));
    EXPECT_FALSE(MarkdownHardWrap::apply(text, {at("item"), 0}));
    EXPECT_FALSE(MarkdownHardWrap::apply(text, {at("x\ny"), 0}));
    // A selection over everything wraps the paragraphs and nothing else; the selection's end
    // moves by the paragraphs' changes.
    result = MarkdownHardWrap::apply(text, {0, text.size()});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text,
              QStringLiteral("one two\n\n# Head\ning\n\n- item\n  more\n\nthree four\n\n```\nx\ny\n```\n\nfive six"));
    EXPECT_EQ(result->selection, TextRange(0, result->text.size()));
}

TEST(MarkdownHardWrap, KeepsSpansAndHardBreaks)
{
    const QString filler = words(7, 9); // 69 characters
    const struct {
        const char *name;
        QString span;
    } spans[] = {
        {"link", "[a link text](http://example.com/a/long/path)"},
        {"image", "![alt text](pic.png)"},
        {"wikilink", "[[Some Note|shown text]]"},
        {"inline code", "`code with spaces`"},
        {"inline html", "<span class=\"x\">"},
    };
    for (const auto &c : spans) {
        SCOPED_TRACE(c.name);
        const QString text = filler + QStringLiteral(" ") + c.span + QStringLiteral(". tail");
        const auto result = MarkdownHardWrap::apply(text, {0, 0});
        ASSERT_TRUE(result);
        // The span, with the full stop glued to it, moves whole to the next line.
        EXPECT_EQ(result->text, filler + QStringLiteral("\n") + c.span + QStringLiteral(". tail"));
    }
    // Tags and footnote references stay whole too.
    EXPECT_EQ(MarkdownHardWrap::apply(QStringLiteral("aaaa bbbb #some/tag[^12] x"), {0, 0}, 12)->text,
              QStringLiteral("aaaa bbbb\n#some/tag[^12]\nx"));
    // A paragraph with a hard line break, two spaces or a backslash, stays as it is.
    EXPECT_FALSE(MarkdownHardWrap::apply(QStringLiteral("one  \ntwo three"), {0, 0}));
    EXPECT_FALSE(MarkdownHardWrap::apply(QStringLiteral("one\\\ntwo three"), {0, 0}));
}

TEST(MarkdownHardWrap, ColumnAndSelectionMapping)
{
    const QString text = QStringLiteral("aaaa bbbb cccc");
    EXPECT_FALSE(MarkdownHardWrap::apply(text, {0, 0}, 9));
    EXPECT_EQ(MarkdownHardWrap::apply(text, {0, 0}, 10)->text, QStringLiteral("aaaa bbbb\ncccc"));
    EXPECT_FALSE(MarkdownHardWrap::apply(QString(), {0, 0}));
    // A caret inside keeps its distance from the paragraph's start; one after the paragraph
    // moves by its change in length.
    const QString two = QStringLiteral("a   b\n\nc\nd\n\nz");
    const auto result = MarkdownHardWrap::apply(two, {0, two.size()});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text, QStringLiteral("a b\n\nc d\n\nz"));
    EXPECT_EQ(MarkdownHardWrap::apply(two, {4, 0})->selection, TextRange(3, 0));
    EXPECT_EQ(result->selection, TextRange(0, 11));
    EXPECT_EQ(MarkdownHardWrap::apply(two, {50, 3}), std::nullopt); // clamped to the end: "z" is laid out
}

TEST(MarkdownHardWrap, NeverStartsALineWithABlockOpener)
{
    const struct {
        const char16_t *paragraph;
        const char16_t *expected;
    } cases[] = {
        {u"aaaaaaaaaa --- bbbbbbbbbb", u"aaaaaaaaaa ---\nbbbbbbbbbb"},
        {u"aaaaaaaaa ``` not a fence", u"aaaaaaaaa ```\nnot a\nfence"},
        {u"aaaaaaaaa ~~~ not a fence", u"aaaaaaaaa ~~~\nnot a\nfence"},
        {u"aaaaaaaaaa - item", u"aaaaaaaaaa -\nitem"},
        {u"aaaaaaaaaa + item", u"aaaaaaaaaa +\nitem"},
        {u"aaaaaaaaaa * item", u"aaaaaaaaaa *\nitem"},
        {u"aaaaaaaaaa # heading", u"aaaaaaaaaa #\nheading"},
        {u"aaaaaaaaaa ###### six", u"aaaaaaaaaa ######\nsix"},
        {u"aaaaaaaaaa > quoted", u"aaaaaaaaaa >\nquoted"},
        {u"aaaaaaaaaa >quoted", u"aaaaaaaaaa >quoted"},
        {u"aaaaaaaaaa 1. first", u"aaaaaaaaaa 1.\nfirst"},
        {u"aaaaaaaaaa 1) first", u"aaaaaaaaaa 1)\nfirst"},
        {u"aaaaaaaaaa | cell |", u"aaaaaaaaaa |\ncell |"},
        {u"aaaaaaaaaa === bbbbbbbbbb", u"aaaaaaaaaa ===\nbbbbbbbbbb"},
        {u"aaaaaaaaaa *** bbbbbbbbbb", u"aaaaaaaaaa ***\nbbbbbbbbbb"},
        {u"aaaaaaaaaa : defined", u"aaaaaaaaaa :\ndefined"},
        {u"aaaaaaaaaa <div> x", u"aaaaaaaaaa <div>\nx"},
        // A word that opens nothing is still moved down.
        {u"aaaaaaaaaa 2. second", u"aaaaaaaaaa\n2. second"},
        {u"aaaaaaaaaa #tag bbb", u"aaaaaaaaaa\n#tag bbb"},
        {u"aaaaaaaaaa -x bbbb", u"aaaaaaaaaa\n-x bbbb"},
    };
    for (const auto &c : cases) {
        const QString paragraph = QString::fromUtf16(c.paragraph);
        const auto result = MarkdownHardWrap::apply(paragraph, TextRange(0, 0), 10);
        const QString text = result ? result->text : paragraph;
        EXPECT_EQ(text, QString::fromUtf16(c.expected)) << paragraph.toStdString();
        // The wrapped text is still one paragraph, and nothing follows it.
        const MarkdownNode document = TovelMarkdown::parse(text + QStringLiteral("\n\nnext"));
        ASSERT_EQ(document.children.size(), 2) << text.toStdString();
        EXPECT_TRUE(document.children.first().is(MarkdownNode::Type::paragraph)) << text.toStdString();
    }
}
