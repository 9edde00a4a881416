#include "MarkdownTestSupport.h"

#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Markdown/TovelParser.h"

#include <gtest/gtest.h>

using namespace MarkdownTestSupport;
using Type = MarkdownNode::Type;

// The parsed tree and the note index read the same links: a target stays on its line and never
// holds "[", so an opener left open leaves the next link alone.
TEST(LineBoundLinks, TheTreeAndTheFinderAgree)
{
    const struct {
        const char16_t *text;
        QStringList targets;
    } cases[] = {
        {u"Type `[[` to start a link.\n\nSee [[b]] for more.", {"b"}},
        {u"[[a [[b]] and [[c\nd]]", {"b"}},
        {u"![[x ![[pic.png]]", {"pic.png"}},
    };
    for (const auto &c : cases) {
        const QString text = u(c.text);
        QStringList inTree;
        for (const MarkdownNode &node : all(TovelMarkdown::parse(text), Type::wikilink))
            inTree.append(node.kind.as<MarkdownNode::Wikilink>()->target);
        QStringList found;
        for (const TovelParser::LinkNode &link : TovelParser::findLinks(text))
            found.append(link.target);
        EXPECT_EQ(inTree, c.targets) << text.toStdString();
        EXPECT_EQ(found, c.targets) << text.toStdString();
    }
}
