/*
 * Builds a fixed list of Markdown snippets and hands it out by const reference. Most entries are
 * short literals that combine a few constructs, often with emphasis placed after the awkward part,
 * so that a position which slipped earlier shows up in a later span. Two helpers generate the
 * deeply nested entries, which would be unreadable as literals. Everything is inline, so several
 * test sources can include the header and share one list.
 */
#pragma once

#include <QString>
#include <QStringList>

// Notes on which the parser's own positions go wrong: lazy and unevenly indented lines, escapes,
// entities, autolinks, breaks, reference definitions, tabs, CRLF, characters outside the Basic
// Multilingual Plane and deep nesting. Shared by the parse-range and editing tests.
namespace TrickyMarkdown {

// Repeats the opener depth times and appends the body once. Later lines of the body get no opener:
// with "> " and depth 50 the first line carries fifty quote markers and the second none, which
// makes it a lazy continuation of the innermost paragraph.
inline QString nested(const QString &open, int depth, const QString &body)
{
    QString text;
    for (int i = 0; i < depth; ++i)
        text += open;
    return text + body;
}

// Writes one bullet per level, indented two spaces more than the one before, so each item starts
// at its parent's content column and becomes its child. Level 3 gives six spaces and then "- l3
// *e3*"; one arg call fills both %1 places. The last line has no indent and continues the deepest
// item lazily.
inline QString nestedList(int depth)
{
    QString text;
    for (int i = 0; i < depth; ++i)
        text += QString(i * 2, QLatin1Char(' ')) + QStringLiteral("- l%1 *e%1*\n").arg(i);
    return text + QStringLiteral("lazy **tail** end\n");
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. Spaces at line ends, tabs and bare carriage returns in the entries are part of the
// input and must survive reformatting.
inline const QStringList &notes()
{
    static const QStringList texts{
        QStringLiteral("- item\n**lazy bold** tail\n"),
        QStringLiteral("> quote\n**lazy bold** tail\n"),
        QStringLiteral("  aaa\n **bbb** ccc\n"),
        QStringLiteral("aaa\n      **bbb** ccc\n   *ddd* e\n"),
        QStringLiteral("see www.example.com and https://x.org/a. *after* mail@example.com\n"),
        QStringLiteral("a *b **c\nd_ e__ *f* g**\n**h* i\n"),
        QStringLiteral("[a]: /url\n[b]:\n/u2\n\"t\"\npara *x* [a] [b][]\n"),
        QStringLiteral("[a]: /u\nTitle *x*\n===\n"),
        QStringLiteral("> ```\n> code\nlazy *x*\n"),
        QStringLiteral("x\\\ny\n[[Note]] *z*\n"),
        QStringLiteral("a  \nb\\\nc\nd *e*\n"),
        QStringLiteral("a `code` b ``c ` d`` `x\ny`\n"),
        QStringLiteral("- a\n  - b\n    > c\nlazy *d*\n> - e\n> f **g**\nh *i*\n"),
        QStringLiteral("a\n\t- x\n\t  y *z*\n\n>\tq\t*r*\nlazy\t**s**\n\n\tcode\n"),
        QStringLiteral("&amp; &copy; &#35; &#x1F600; &bogus; *&lt;b&gt;* &#0;\n"),
        QStringLiteral("\\*not\\* \\[x\\] *a\\*b* \\\\ \\q\n> \\> *c*\nd\n"),
        QStringLiteral("<http://x.y/a> <mail@x.y> www.x.com/a?b=c mail@example.com\n- www.y.org\nlazy https://z.org *w*\n"),
        QStringLiteral("- a\r\n**b** c\r\n> d\r\n*e*\r\n\r\nf\rg *h*\r"),
        QString::fromUtf16(u"😀 *😀* [😀](u)\n- 😀\n**😀** x\n> 日本 *語*\n語 **😀**\n"),
        QStringLiteral("[a](/u \"t\") [b][a] [c][] [d] ![i](x.png \"y\") [e](<a b> 't') [f](x(y)z)\n\n[d]: /u\n[c]: /v\n"),
        QStringLiteral("> [a\n> b](/u\n> \"t\") *c*\nlazy [d\ne](/v) ![f\ng](h)\n"),
        QStringLiteral("a <span\n  class=\"x\">b</span> *c*\n> d <b\n>   id=1>e</b>\nf <i\n  x=1>g</i>\n"),
        QStringLiteral("> | a | b |\n> |---|---|\n> | *c* | d \\| e |\n"),
        QStringLiteral("x\ny *z*\n| a | b |\n|:-|-:|\n| *1* | 2 \\| 3 |\n\n> q\n> | c |\n> |---|\n> | `d|e` |\n"),
        QStringLiteral("[a](b(c \"t\") https://a.b/c?d=e&amp;f *g* [h](<i j> (k))\n"),
        QStringLiteral("https://a.b/c?d=e\\\\ *x* &amp;amp; www.y.z/\\* *w*\n"),
        QStringLiteral("> a\\\n   b *c*\n- d\\\n   e **f**\n"),
        QStringLiteral("x[^1] y[^n]\n\n[^1]: note *a*\n    more\n\n[^n]: other\n"),
        QStringLiteral("## Two *x* ##\nTitle *y*\nmore\n===\n#\n"),
        QStringLiteral("~~a~~ ~b~ *c ~~d~~*\n"),
        QStringLiteral("> a\n>     > x\n>     >*y*\n> z\n    > w\n"),
        QStringLiteral("- [x] done *a*\n- [ ] open\nlazy *b*\n"),
        QStringLiteral("***x*** **a *b*** ***a* b** _**c**_ *****d*****\n"),
        QStringLiteral("1. one\n2. two *x*\nlazy\n   3) three\n10. ten **y**\n"),
        QStringLiteral("a\n2. not a list *x*\n* \nb\n"),
        nested(QStringLiteral("> "), 50, QStringLiteral("deep *x*\nlazy **y** z\n")),
        nestedList(50),
        nested(QStringLiteral("*a "), 50, QStringLiteral("x")) + QString(50, QLatin1Char('*')) + QStringLiteral("\n"),
    };
    return texts;
}

} // namespace TrickyMarkdown
