#include "TovelEditorKit/SourceScan.h"

#include <gtest/gtest.h>

namespace {

QList<QList<std::optional<TextRange>>> groups(const QList<Regex::Match> &matches)
{
    QList<QList<std::optional<TextRange>>> all;
    for (const Regex::Match &match : matches)
        all.append(match.groups);
    return all;
}

QList<Regex::Match> scanned(const SourceScan &scan, const QString &text)
{
    QList<Regex::Match> found;
    scan.forEachMatch(text, [&](const Regex::Match &match) {
        found.append(match);
        return true;
    });
    return found;
}

} // namespace

// The jumping scan must find exactly what the pattern finds over the whole text, groups included,
// wherever the literal turns up without a match, twice on a line, inside another match or at the ends.
TEST(SourceScan, FindsWhatTheWholeTextSearchFinds)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("plain prose without any of the literals\n"),
        // Block anchors: after text, alone on a line, after a tab, no blank before, two carets,
        // trailing blanks, CRLF and a line separator, at the very end without a line feed.
        QStringLiteral("Some text ^abc\n ^solo\nTab\t^t-1 \nno^blank\nx ^a ^b\ncaret ^ alone\r\nwin ^crlf\r\nsep ^u\u2028next ^end"),
        QStringLiteral("^start\n  ^indented\n^\n ^é_ü9\n"),
        // Diagrams: a real block, a fence with other text before it, backticks in the lead, an
        // unclosed one, "mermaid" in prose, two blocks, an indented fence, CRLF endings.
        QStringLiteral("```mermaid\ngraph TD\nA-->B\n```\nsaid mermaid twice: mermaid\nx ```mermaid\nno\n```\n"
                       "````mermaid\nodd\n```\n  ``` mermaid  opts\nB\n  ```  \n```mermaid\r\nC\r\n```\r\n```mermaid\nopen to the end"),
        QStringLiteral("mermaid```mermaid\n\n```\n```mermaid\nA\n```"),
        // Embeds: alone, indented, after text, unclosed, nested brackets, two on a line, at the end.
        QStringLiteral("![[one.png]]\n  ![[two]]  \ntext ![[no]]\n![[open\n![[a![[b]]\n![[x]] ![[y]]\n![[]]\n![[last.pdf]]"),
        QStringLiteral("![[![[inner]]\r\n\t![[tab]]\u2028![[sep]]"),
    };
    for (const SourceScan *scan : {&SourceScan::blockAnchors(), &SourceScan::diagrams(), &SourceScan::embeds()}) {
        ASSERT_TRUE(scan->regex.isValid()) << scan->regex.errorString().toStdString();
        for (const QString &text : texts)
            EXPECT_EQ(groups(scanned(*scan, text)), groups(scan->regex.matches(text)))
                << scan->literal.toStdString() << " in " << text.toStdString();
    }
    // The fixtures do exercise every scan.
    EXPECT_EQ(scanned(SourceScan::blockAnchors(), texts[2]).size(), 7);
    EXPECT_EQ(scanned(SourceScan::diagrams(), texts[4]).size(), 2);
    EXPECT_EQ(scanned(SourceScan::embeds(), texts[6]).size(), 4);
}

TEST(SourceScan, StopsWhenTheVisitorSaysSo)
{
    int visits = 0;
    SourceScan::blockAnchors().forEachMatch(QStringLiteral("a ^x\nb ^y\nc ^z"), [&](const Regex::Match &) {
        return ++visits < 2;
    });
    EXPECT_EQ(visits, 2);
}
