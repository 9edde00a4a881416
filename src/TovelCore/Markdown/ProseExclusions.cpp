/*
 * Collects the ranges of a Markdown text that are not to be treated as prose. Frontmatter is found
 * by scanning lines, Markdown constructs by walking the parsed tree, and URLs by a pattern run
 * over the raw text; the caller's own ranges come last. The sources work independently and append
 * to one result, so its ranges can overlap and are not in text order.
 */
#include "TovelCore/Markdown/ProseExclusions.h"

#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Support/Regex.h"

namespace ProseExclusions {

namespace {

using Type = MarkdownNode::Type;

// Stops at whitespace, angle, round and square brackets, so the ")" closing a link destination
// stays outside the match.
const Regex &urlPattern()
{
    static const Regex pattern(QStringLiteral(R"((?:\b[a-zA-Z][a-zA-Z0-9+.-]*://|\bwww\.)[^\s<>()\[\]]+)"));
    return pattern;
}

void walk(const MarkdownNode &node, const Options &options, Result &result)
{
    auto walkChildren = [&] {
        for (const MarkdownNode &child : node.children)
            walk(child, options, result);
    };
    switch (node.type()) {
    // These count as prose except for sentence length, so the children are still walked for code,
    // links and the like.
    case Type::heading:
    case Type::tableRow:
        result.sentenceLengthExcluded.append(node.range);
        walkChildren();
        return;
    case Type::link: {
        const QString url = node.kind.as<MarkdownNode::Link>()->url;
        const QString plain = node.plainText();
        const auto inner = node.innerRange();
        // Text equal to the destination, with or without "mailto:", is a bare address and goes out
        // whole, as does a link without an inner range.
        if (inner && plain != url && QStringLiteral("mailto:") + plain != url) {
            // A labelled link: its label is prose, the "](destination)" after it is not.
            if (node.range.end() > inner->end())
                result.excluded.append(TextRange::fromBounds(inner->end(), node.range.end()));
            walkChildren();
        } else {
            result.excluded.append(node.range);
        }
        return;
    }
    case Type::blockQuote:
    case Type::callout:
        if (options.excludeBlockquotes)
            result.excluded.append(node.range);
        else
            walkChildren();
        return;
    case Type::codeBlock:
    case Type::query:
    case Type::image:
    case Type::wikilink:
    case Type::tag:
    case Type::code:
    case Type::htmlBlock:
    case Type::htmlInline:
    case Type::footnoteDefinition:
    case Type::footnoteReference: result.excluded.append(node.range); return;
    default: walkChildren(); return;
    }
}

} // namespace

// The range starts at 0 and takes in the closing line's feed: "---\na: 1\n---\nText" gives 0 to
// 13. Without a closing "---" or "..." there is no frontmatter. The shortest accepted text,
// "---\n---", has 7 units.
std::optional<TextRange> frontmatterRange(const QString &text)
{
    if (text.size() < 7 || !text.startsWith(QLatin1String("---")))
        return std::nullopt;
    // Bounds where a line may start, not where it ends, so an unclosed "---" does not cause a scan
    // of a whole long text.
    const qsizetype limit = std::min<qsizetype>(text.size(), 65536);
    auto trimmedLine = [](QStringView line) {
        auto isTrimmed = [](QChar c) {
            return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
        };
        while (!line.isEmpty() && isTrimmed(line.front()))
            line = line.mid(1);
        while (!line.isEmpty() && isTrimmed(line.back()))
            line.chop(1);
        return line;
    };
    qsizetype start = 0;
    bool first = true;
    while (start < limit) {
        const qsizetype feed = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype end = feed < 0 ? text.size() : feed;
        const QStringView line = trimmedLine(QStringView(text).mid(start, end - start));
        if (first) {
            if (line != QLatin1String("---"))
                return std::nullopt;
            first = false;
        } else if (line == QLatin1String("---") || line == QLatin1String("...")) {
            return TextRange(0, feed < 0 ? text.size() : feed + 1);
        }
        if (feed < 0)
            break;
        start = feed + 1;
    }
    return std::nullopt;
}

Result ranges(const QString &text, const Options &options, const QList<TextRange> &extra)
{
    Result result;
    if (const auto frontmatter = frontmatterRange(text))
        result.excluded.append(*frontmatter);
    walk(TovelMarkdown::parse(text), options, result);
    // Searches the whole text, so a URL inside an already excluded node is added again.
    const Regex &urls = urlPattern();
    if (urls.isValid()) {
        for (const Regex::Match &match : urls.matches(text))
            result.excluded.append(match.range());
    }
    result.excluded.append(extra);
    return result;
}

} // namespace ProseExclusions
