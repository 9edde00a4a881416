// The highlighter's walk over the tree and its rules for block nodes.

#include "TovelEditorKit/MarkdownHighlighterPass.h"
#include "TovelEditorKit/TableGrid.h"

#include "Shared/Themes/SystemColors.h"
#include "TovelCore/Editing/TovelInlineHTML.h"
#include "TovelCore/Html/CodeHighlighter.h"
#include "TovelCore/Editing/MarkdownTable.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelText/TextStorage.h"

#include <cmath>

namespace MarkdownHighlighter::detail {

namespace {

using Type = MarkdownNode::Type;

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// Levels count from 1. With three values, level 5 gives index 2, the last, and level 0 gives the
// first. An empty list gives 0 instead of an invalid index.
qreal entry(const QList<qreal> &values, int level)
{
    if (values.isEmpty())
        return 0;
    return values[std::min<qsizetype>(std::max(level, 1), values.size()) - 1];
}

Color colour(CodeHighlighter::Token token, const Tiers &tiers)
{
    switch (token) {
    case CodeHighlighter::Token::comment:
        return tiers.secondary;
    case CodeHighlighter::Token::string:
        return SystemColors::systemGreen();
    case CodeHighlighter::Token::number:
        return SystemColors::systemOrange();
    case CodeHighlighter::Token::keyword:
        return SystemColors::systemPurple();
    case CodeHighlighter::Token::type:
        break;
    }
    return SystemColors::systemTeal();
}

// The underline line of a setext heading whose underline holds the caret: the heading is being
// typed and stays plain until the caret leaves the line.
std::optional<TextRange> deferredSetextUnderline(TextRange node, const Pass &pass)
{
    const std::optional<qsizetype> caret = pass.options.caret;
    // A heading that starts with "#" has no underline to wait for.
    if (!caret || node.isEmpty() || pass.source.at(node.location) == u'#')
        return std::nullopt;
    const LineBounds line = lineBounds(pass.source, node.end() - 1);
    // A node that starts on its last line has no underline line below its text. Both ends of the
    // underline count for the caret: in "Title\n---" positions 6 to 9 defer the heading, and 5,
    // the end of the title, does not.
    if (node.location >= line.start || *caret < line.start || *caret > line.contentsEnd)
        return std::nullopt;
    // The terminator is included, as onSetextDeferral expects.
    return TextRange::fromBounds(line.start, line.end);
}

// A heading line of hashes and blanks only: hidden whole, with a placeholder naming the level.
bool hideEmptyHeadingMarker(TextRange hashes, int level, const Pass &pass)
{
    const LineBounds line = lineBounds(pass.source, hashes.location);
    // Hashes without a blank behind them stay visible. The first test also keeps the read of the
    // next character inside the line.
    if (hashes.end() >= line.contentsEnd || !isBlank(pass.source.at(hashes.end())))
        return false;
    for (qsizetype i = hashes.end(); i < line.contentsEnd; ++i) {
        if (!isBlank(pass.source.at(i)))
            return false;
    }
    // Written with pass.add() because NodeScope::hide() refuses a range as long as its node. For
    // "## " all three characters are hidden and the last one, at 2, carries the anchor and the
    // placeholder.
    const TextRange content = TextRange::fromBounds(hashes.location, line.contentsEnd);
    pass.add(EditorAttribute::tovelHiddenMarker, true, content);
    const TextRange last{line.contentsEnd - 1, 1};
    pass.add(EditorAttribute::tovelEmptyBlockAnchor, true, last);
    pass.add(EditorAttribute::tovelEmptyBlockPlaceholder, QStringLiteral("Heading %1").arg(level), last);
    // True tells styleHeading() that the marks are dealt with, so it must not go on to hide them
    // itself.
    return true;
}

// Font and spacing go on the whole node first; the marks are then quieted or hidden on top. The
// size and weight left in childStyle make emphasis or links inside the heading build their fonts
// at heading size.
void styleHeading(int level, const NodeScope &scope, Style &childStyle)
{
    const Pass &pass = scope.pass;
    const Options &options = pass.options;
    const TextRange node = scope.range;
    // Has to come before any change to childStyle: a deferred heading leaves it alone, so its
    // children keep the surrounding style too.
    if (const std::optional<TextRange> underline = deferredSetextUnderline(node, pass)) {
        if (options.onSetextDeferral)
            options.onSetextDeferral(*underline);
        return;
    }
    const qreal body = options.bodyFont.pointSize();
    // When the heading follows the body, size and line spacing are derived from it, a body of 15
    // giving a line spacing of 3. The spacing before and after still comes from options.heading.
    const qreal size = options.followsBodyFamily ? HeadingStyle::scaledSize(level, body) : entry(options.heading.sizes, level);
    ParagraphStyle paragraph;
    paragraph.lineSpacing = options.followsBodyFamily ? std::round(body * 0.2) : options.heading.lineSpacing;
    paragraph.paragraphSpacingBefore = entry(options.heading.spacingBefore, level);
    paragraph.paragraphSpacing = options.heading.spacingAfter;

    childStyle.size = size;
    childStyle.weight = QFont::DemiBold;
    scope.set({{TextAttribute::font, childStyle.font()}, {TextAttribute::paragraphStyle, paragraph}});

    // An empty node has no character to look at below.
    if (node.isEmpty())
        return;
    const QString &source = pass.source;
    if (source.at(node.location) == u'#') {
        qsizetype hashEnd = node.location;
        while (hashEnd < node.end() && source.at(hashEnd) == u'#')
            ++hashEnd;
        const TextRange hashes = TextRange::fromBounds(node.location, hashEnd);
        scope.set({{TextAttribute::foregroundColor, options.tiers.tertiary}}, hashes);
        if (!options.renderMarkdown || hideEmptyHeadingMarker(hashes, level, pass))
            return;
        // The blanks after the hashes are hidden with them, or the title would look indented: for
        // "## Title" the range is 0 to 3.
        qsizetype markEnd = hashEnd;
        while (markEnd < node.end() && isBlank(source.at(markEnd)))
            ++markEnd;
        scope.hide(TextRange::fromBounds(node.location, markEnd));
        return;
    }
    if (!options.renderMarkdown)
        return;
    // From here on the heading is a setext one, and its underline can only be the node's last
    // line.
    const LineBounds line = lineBounds(source, node.end() - 1);
    if (node.location >= line.start)
        return;
    // Trimmed, the line must be one repeated "=" or "-". This check keeps a last line with other
    // text in it from being hidden.
    const QString underline = source.mid(line.start, line.contentsEnd - line.start).trimmed();
    const bool ruled = !underline.isEmpty()
                       && (underline == QString(underline.size(), u'=') || underline == QString(underline.size(), u'-'));
    if (!ruled)
        return;
    const TextRange contents = TextRange::fromBounds(line.start, line.contentsEnd);
    if (!contents.isEmpty()) {
        pass.add(EditorAttribute::tovelHiddenMarker, true, contents);
        pass.add(EditorAttribute::tovelEmptyBlockAnchor, true, {contents.end() - 1, 1});
    }
    // The hidden underline keeps body metrics, whatever the heading's size.
    pass.add({{TextAttribute::font, options.bodyFont}, {TextAttribute::paragraphStyle, ParagraphStyle()}}, contents);
}

// The whole node gets the mono font and the background; token colours are laid over that. A block
// whose info names no known language stays in one colour.
void styleCodeBlock(const QString &info, const NodeScope &scope, Style &childStyle)
{
    const Pass &pass = scope.pass;
    childStyle.mono = true;
    scope.set({{TextAttribute::font, childStyle.font()},
               {EditorAttribute::tovelBlockBackground, pass.options.tiers.quaternary.withAlpha(0.18)}});
    setsAsTyped(scope.range, pass);
    const CodeHighlighter::Language *language = CodeHighlighter::language(info);
    if (!language)
        return;
    const QString code = pass.source.mid(scope.range.location, scope.range.length);
    for (const CodeHighlighter::TokenRange &token : CodeHighlighter::tokens(code, *language)) {
        // Token ranges count from the start of the copied code, so they are shifted back into the
        // source: a token at 3 in a block at 100 stands at 103.
        const TextRange range{scope.range.location + token.range.location, token.range.length};
        scope.set({{TextAttribute::foregroundColor, colour(token.token, pass.options.tiers)}}, range);
    }
}

// Takes a line's full range and drops its trailing separators. A blank line gives its own start,
// which wholeTableLines() uses to tell it from a header.
qsizetype lineContentsEnd(const QString &source, TextRange line)
{
    qsizetype end = line.end();
    while (end > line.location && TextLines::isLineSeparator(source.at(end - 1)))
        --end;
    return end;
}

// The parser's range of a table without body rows covers only its delimiter row: a range of one
// delimiter row is widened to the header line above it. Every table is styled to the end of the line its
// range ends in, never less than the range.
TextRange wholeTableLines(TextRange range, const QString &source)
{
    // Returned early because range.end() - 1 below would point before an empty range.
    if (range.length == 0)
        return range;
    qsizetype start = range.location;
    const TextRange first = TextLines::lineRange(source, start);
    const bool oneLine = range.end() <= lineContentsEnd(source, first);
    // Widening needs all of this: the range stays on one line, starts where the line starts, has a
    // line above, and that line's own text is a delimiter row.
    if (oneLine && first.location == start && start > 0
        && MarkdownTable::isDelimiterRow(source.mid(first.location, lineContentsEnd(source, first) - first.location))) {
        // start - 1 is the terminator of the line above, so this finds that line. In
        // "|a|b|\n|-|-|" the range 6 to 11 looks up position 5 and grows to 0 to 11.
        const TextRange header = TextLines::lineRange(source, start - 1);
        if (lineContentsEnd(source, header) > header.location)
            start = header.location;
    }
    const qsizetype end = std::max(range.end(), lineContentsEnd(source, TextLines::lineRange(source, range.end() - 1)));
    return TextRange::fromBounds(start, end);
}

void styleTable(int columns, const NodeScope &scope, Style &childStyle)
{
    // Live preview with a width to fill sets the table as a grid; where the grid declines, or
    // without either, a table stays aligned monospaced source.
    const Pass &pass = scope.pass;
    const Options &options = pass.options;
    const TextRange range = wholeTableLines(scope.range, pass.source);
    // A grid returns before mono is set, so the cells' children keep the proportional style they
    // came with. The font is passed in from childStyle for the same reason.
    if (options.renderMarkdown && options.tableWidthLimit
        && TableGrid::apply(range, columns, pass.storage, pass.source, childStyle.font(), options.tiers.secondary,
                            options.tiers.quaternary, options.tableWidthLimit)) {
        setsAsTyped(range, pass);
        return;
    }
    // Children inherit mono, so a bold or italic cell still gets a monospaced font and the columns
    // stay aligned.
    childStyle.mono = true;
    scope.set({{TextAttribute::font, childStyle.font()}}, range);
    setsAsTyped(range, scope.pass);
}

// The run of ">", spaces and tabs at every line start of a quote.
void styleQuotePrefixes(const NodeScope &scope)
{
    const QString &source = scope.pass.source;
    const TextRange node = scope.range;
    const TextAttributes tertiary{{TextAttribute::foregroundColor, scope.pass.options.tiers.tertiary}};
    // The first line is read from the node's start, which need not be the start of its source
    // line.
    qsizetype lineStart = node.location;
    while (lineStart < node.end()) {
        // In "> > a" the run covers 0 to 4. A continuation line without a ">" or blank gives an
        // empty run, which Pass::add() drops.
        qsizetype end = lineStart;
        while (end < node.end() && (source.at(end) == u'>' || isBlank(source.at(end))))
            ++end;
        scope.set(tertiary, TextRange::fromBounds(lineStart, end));
        const qsizetype feed = source.indexOf(u'\n', lineStart);
        // Stops when the feed is the node's last character, as no line of this quote follows it.
        if (feed < 0 || feed + 1 >= node.end())
            break;
        lineStart = feed + 1;
    }
}

// From "[" through the first "]", plus one fold sign: in "> [!note]- Title" that is 2 to 10. What
// stands between the brackets is not checked, since the node is already known to be a callout.
std::optional<TextRange> calloutMarker(TextRange range, const QString &source)
{
    qsizetype i = range.location;
    while (i < range.end() && (source.at(i) == u'>' || isBlank(source.at(i))))
        ++i;
    if (i >= range.end() || source.at(i) != u'[')
        return std::nullopt;
    const qsizetype close = source.indexOf(u']', i + 1);
    // The search runs on to the end of the text, so a bracket behind the node must be turned down.
    if (close < 0 || close >= range.end())
        return std::nullopt;
    qsizetype end = close + 1;
    if (end < range.end() && (source.at(end) == u'+' || source.at(end) == u'-'))
        ++end;
    return TextRange::fromBounds(i, end);
}

// Finds the three characters of the box behind a "-", "*" or "+": in "- [x] buy" that is {2, 3}.
// The middle character is not checked, because the parser has already decided that this is a task.
std::optional<TextRange> taskBox(TextRange range, const QString &source)
{
    qsizetype i = range.location;
    while (i < range.end() && isBlank(source.at(i)))
        ++i;
    if (i >= range.end() || (source.at(i) != u'-' && source.at(i) != u'*' && source.at(i) != u'+'))
        return std::nullopt;
    ++i;
    while (i < range.end() && isBlank(source.at(i)))
        ++i;
    if (i + 2 < range.end() && source.at(i) == u'[' && source.at(i + 2) == u']')
        return TextRange{i, 3};
    return std::nullopt;
}

// Allows up to three spaces before the colon: "  : text" gives {2, 1}, and a fourth space gives
// none.
std::optional<TextRange> definitionMarker(TextRange range, const QString &source)
{
    qsizetype i = range.location;
    for (int spaces = 0; spaces < 3 && i < range.end() && source.at(i) == u' '; ++spaces)
        ++i;
    if (i < range.end() && source.at(i) == u':')
        return TextRange{i, 1};
    return std::nullopt;
}

void styleThematicBreak(const NodeScope &scope)
{
    const Pass &pass = scope.pass;
    if (!pass.options.renderMarkdown)
        return;
    const LineBounds line = lineBounds(pass.source, scope.range.location);
    // A line without contents has no last character to hang the rule on.
    if (line.contentsEnd <= line.start)
        return;
    // The line is hidden from end to end, so its last character carries the anchor and, as the
    // rule's value, the colour to draw it in.
    const TextRange last{line.contentsEnd - 1, 1};
    pass.add(EditorAttribute::tovelHiddenMarker, true, TextRange::fromBounds(line.start, line.contentsEnd));
    pass.add(EditorAttribute::tovelEmptyBlockAnchor, true, last);
    pass.add(EditorAttribute::tovelThematicRule, pass.options.tiers.tertiary, last);
}

// Sets attributes on the node and changes childStyle for its children. What is set on the range
// shows through in children that do not replace it, so colours are never put in childStyle.
void styleBlock(const MarkdownNode &node, const NodeScope &scope, Style &childStyle)
{
    const Pass &pass = scope.pass;
    const Options &options = pass.options;
    const Tiers &tiers = options.tiers;
    switch (node.type()) {
    case Type::heading:
        styleHeading(node.kind.as<MarkdownNode::Heading>()->level, scope, childStyle);
        break;
    case Type::codeBlock:
        styleCodeBlock(node.kind.as<MarkdownNode::CodeBlock>()->info, scope, childStyle);
        break;
    case Type::query:
        childStyle.mono = true;
        scope.set({{TextAttribute::font, childStyle.font()}, {EditorAttribute::tovelBlockBackground, tiers.quaternary.withAlpha(0.18)}});
        break;
    case Type::table:
        styleTable(node.kind.as<MarkdownNode::Table>()->columns, scope, childStyle);
        break;
    case Type::blockQuote:
        // The secondary colour goes on first, as the tertiary prefixes are part of the same range
        // and must come out on top.
        scope.set({{EditorAttribute::tovelQuoteBlock, true}});
        scope.set({{TextAttribute::foregroundColor, tiers.secondary}});
        styleQuotePrefixes(scope);
        break;
    case Type::callout:
        scope.set({{EditorAttribute::tovelCalloutKind, node.kind.as<MarkdownNode::Callout>()->kind}});
        scope.set({{TextAttribute::foregroundColor, tiers.secondary}});
        styleQuotePrefixes(scope);
        // Comes last so that the accent colour and the heavier font replace the quieted text
        // colour under the marker.
        if (const std::optional<TextRange> marker = calloutMarker(scope.range, pass.source)) {
            scope.set({{TextAttribute::foregroundColor, options.accent},
                       {TextAttribute::font, Font::systemFont(childStyle.size, QFont::DemiBold)}},
                      *marker);
        }
        break;
    case Type::item:
        scope.set({{EditorAttribute::tovelListItem, true}});
        break;
    case Type::taskItem: {
        const bool checked = node.kind.as<MarkdownNode::TaskItem>()->checked;
        scope.set({{EditorAttribute::tovelTaskChecked, checked}});
        // Quiets the whole item, box included; the box gets its accent back just below, so this
        // order matters.
        if (checked)
            scope.set({{TextAttribute::foregroundColor, tiers.secondary}});
        if (const std::optional<TextRange> box = taskBox(scope.range, pass.source)) {
            scope.set({{TextAttribute::foregroundColor, options.accent},
                       {TextAttribute::font, Font::monospacedFont(childStyle.size - 2, QFont::Medium)}},
                      *box);
        }
        break;
    }
    case Type::thematicBreak:
        styleThematicBreak(scope);
        break;
    case Type::definitionTerm:
        childStyle.weight = QFont::DemiBold;
        scope.set({{TextAttribute::font, childStyle.font()}});
        break;
    case Type::definitionDescription:
        scope.set({{EditorAttribute::tovelDefinitionDescription, true}});
        if (const std::optional<TextRange> marker = definitionMarker(scope.range, pass.source))
            scope.set({{TextAttribute::foregroundColor, tiers.tertiary}}, *marker);
        break;
    // Types without a block rule go on to styleInline(), paragraphs and hard line breaks among
    // them.
    default:
        styleInline(node, scope, childStyle);
        break;
    }
}

} // namespace

// Recurses depth first. The node's own rules run before its children are visited, both because
// they fill in childStyle and because the children's attributes must replace the node's.
void walk(const MarkdownNode &node, const Pass &pass, const Style &style)
{
    const NodeScope scope{pass, pass.clamp(node.range), node.innerRange()};
    Style childStyle = style;
    styleBlock(node, scope, childStyle);

    // "<u>" and "</u>" between siblings underline the siblings between them; the flag never
    // reaches deeper levels or the parent's siblings.
    bool underlineOpen = false;
    for (const MarkdownNode &child : node.children) {
        if (child.is(Type::htmlInline)) {
            // Other inline HTML gives no value and is walked like any child.
            if (const std::optional<bool> tag = TovelInlineHTML::underlineTag(child.literal)) {
                // Hidden against the parent's range, so a parent that consists of nothing but the
                // tag keeps it visible.
                scope.hide(child.range);
                // A flag and not a depth: a second "<u>" changes nothing, one "</u>" ends the
                // underline, and an unclosed "<u>" runs to the last sibling.
                underlineOpen = *tag;
                continue;
            }
        }
        // Set before the child is walked, so a child with an underline of its own, such as a
        // wikilink, replaces this one.
        if (underlineOpen)
            pass.add(TextAttribute::underlineStyle, UnderlineStyle::single, child.range);
        walk(child, pass, childStyle);
    }
}

} // namespace MarkdownHighlighter::detail
