/*
 * Checks how a fence's language name is resolved and how source text is split into coloured
 * tokens, mostly with tables of short snippets. Snippets go through tokensOf, which looks up the
 * language, runs the tokenizer and flattens each token to a class name and the text it covers.
 * Text that belongs to no token is not reported, so an expected list holds only what gets
 * coloured. The last test compares the ranges themselves, to fix the unit they are counted in.
 */
#include "TovelCore/Html/CodeHighlighter.h"
#include "common/QtPrinters.h"

#include <gtest/gtest.h>

using CodeHighlighter::Token;

namespace {

// The tokens of `code` as "kind:text" strings, easy to read in a failure.
QStringList tokensOf(const QString &code, const char *language)
{
    QStringList out;
    const CodeHighlighter::Language *found = CodeHighlighter::language(QString::fromUtf8(language));
    // An unknown name gives a marker entry, since an empty list would look the same as a snippet
    // without tokens.
    if (!found)
        return {QStringLiteral("<no language>")};
    for (const CodeHighlighter::TokenRange &token : CodeHighlighter::tokens(code, *found))
        out.append(CodeHighlighter::className(token.token) + QLatin1Char(':') + token.range.of(code));
    return out;
}

} // namespace

// Only the first word of the info string counts, in any letter case and after leading spaces, and
// it must match whole: python3 finds nothing although python does. Results are compared as
// pointers into all(), so the lookup must hand out addresses inside that list, and a language
// inserted in the middle shifts the indexes used here.
TEST(CodeHighlighter, LanguageLookupByFirstWord)
{
    EXPECT_EQ(CodeHighlighter::all().size(), 14);
    EXPECT_EQ(CodeHighlighter::language(QStringLiteral("py title=x")), &CodeHighlighter::all()[1]);
    EXPECT_EQ(CodeHighlighter::language(QStringLiteral("Python")), &CodeHighlighter::all()[1]);
    EXPECT_EQ(CodeHighlighter::language(QStringLiteral("  tsx")), &CodeHighlighter::all()[2]);
    EXPECT_EQ(CodeHighlighter::language(QStringLiteral("c++")), &CodeHighlighter::all()[11]);
    EXPECT_EQ(CodeHighlighter::language(QStringLiteral("python3")), nullptr);
    EXPECT_EQ(CodeHighlighter::language(QString()), nullptr);
    EXPECT_EQ(CodeHighlighter::all()[3].stringDelimiters, QList<QChar>{QLatin1Char('"')});
    EXPECT_EQ(CodeHighlighter::all()[0].keywords.size(), 64);
    EXPECT_EQ(CodeHighlighter::all()[13].keywords.size(), 61);
}

TEST(CodeHighlighter, TokensPerLanguage)
{
    // Keywords match whole words: "format for" yields only the second word, and in SQL the
    // mixed-case Select stays plain. A number cannot start inside a word, so x1 gives nothing
    // while 12px gives 12. An open block comment runs to the end of the text, but an open string
    // stops at its line end, so the let below it is a keyword again.
    struct Case {
        const char *language;
        const char *code;
        QStringList tokens;
    } cases[] = {
        {"swift", "", {}},
        {"swift", "let s = \"a\\\"b\" // done", {"keyword:let", "string:\"a\\\"b\"", "comment:// done"}},
        {"swift", "func f(_ x: Int) -> String? { nil }", {"keyword:func", "type:Int", "type:String", "keyword:nil"}},
        {"swift", "@MainActor final class A", {"keyword:@MainActor", "keyword:final", "keyword:class"}},
        {"c", "#include <stdio.h>\nint x = 0x1F; /* c */", {"keyword:#include", "keyword:int", "number:0x1F", "comment:/* c */"}},
        {"python", "# note\ndef f(): return None", {"comment:# note", "keyword:def", "keyword:return", "keyword:None"}},
        {"sql", "SELECT Select select -- c", {"keyword:SELECT", "keyword:select", "comment:-- c"}},
        {"css", "@media x { a { color: red !important; } }", {"keyword:important"}},
        {"js", "const t = `a ${b}` // x", {"keyword:const", "string:`a ${b}`", "comment:// x"}},
        {"json", "{\"a\": [1.5e3, true, null, 'x']}", {"string:\"a\"", "number:1.5e3", "keyword:true", "keyword:null"}},
        {"go", "var s = 'c' + `raw`", {"keyword:var", "string:`raw`"}},
        {"bash", "echo $# done", {"keyword:echo", "keyword:done"}},
        {"php", "# c\n// d\n$x = 1_000;", {"comment:# c", "comment:// d", "number:1_000"}},
        {"rust", "x1 (1) 12px 3.14 ½", {"number:1", "number:12", "number:3.14", "number:½"}},
        {"swift", "format for", {"keyword:for"}},
        {"swift", "/* open\nforever", {"comment:/* open\nforever"}},
        {"swift", "\"open\nlet", {"string:\"open", "keyword:let"}},
        {"swift", "\"tail\\", {"string:\"tail\\"}},
        {"python", "x = \"it's\"", {"string:\"it's\""}},
        {"swift", "// c\r\nlet", {"comment:// c", "keyword:let"}}, // a CRLF ends the comment too
    };
    for (const Case &c : cases)
        EXPECT_EQ(tokensOf(QString::fromUtf8(c.code), c.language), c.tokens) << c.language << ": " << c.code;
}

TEST(CodeHighlighter, RangesAreUtf16)
{
    const CodeHighlighter::Language *swift = CodeHighlighter::language(QStringLiteral("swift"));
    // Offsets count UTF-16 units, as QString does: the emoji takes 2, é and the space 1 each, so
    // let starts at 4. The second emoji fills 8 and 9, which puts the string at 10.
    const QList<CodeHighlighter::TokenRange> tokens = CodeHighlighter::tokens(QStringLiteral("😀é let 😀\"x\""), *swift);
    ASSERT_EQ(tokens.size(), 2);
    EXPECT_EQ(tokens[0], (CodeHighlighter::TokenRange{TextRange(4, 3), Token::keyword}));
    EXPECT_EQ(tokens[1], (CodeHighlighter::TokenRange{TextRange(10, 3), Token::string}));
    // A letter with a combining mark is one character of a word.
    EXPECT_EQ(CodeHighlighter::tokens(QStringLiteral("le\u0301t let"), *swift).value(0).range, TextRange(5, 3));
}
