// The highlighter's rules for inline nodes, paragraphs and hard line breaks.

#include "TovelEditorKit/MarkdownHighlighterPass.h"
#include "TovelEditorKit/TovelInlineDecoration.h"

#include "TovelCore/Editing/ParagraphEditing.h"
#include "TovelText/TextStorage.h"

namespace MarkdownHighlighter::detail {

namespace {

using Type = MarkdownNode::Type;

constexpr int dottedUnderline = UnderlineStyle::single | UnderlineStyle::patternDot;
constexpr int solidThickUnderline = UnderlineStyle::single | UnderlineStyle::thick;

// A "{.name}" suffix that starts exactly at the range's end: its name and its range from "{"
// through "}".
struct NamedSuffix {
    QString slug;
    TextRange range;
};

// ASCII only, so an accented letter ends the name and the suffix is not recognised.
bool isNameCharacter(QChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'-';
}

// In "==a=={.red}" the range ends at 5, the name is read from 7 to 10, and the result is "red"
// with the range 5 to 11. No blank may stand before the brace.
std::optional<NamedSuffix> nameAfter(TextRange range, const QString &source)
{
    const qsizetype open = range.end();
    if (open + 1 >= source.size() || source.at(open) != u'{' || source.at(open + 1) != u'.')
        return std::nullopt;
    qsizetype end = open + 2;
    while (end < source.size() && isNameCharacter(source.at(end)))
        ++end;
    // Turns down an empty name, a name cut off by the end of the text, and one followed by
    // anything but "}".
    if (end == open + 2 || end >= source.size() || source.at(end) != u'}')
        return std::nullopt;
    return NamedSuffix{source.mid(open + 2, end - open - 2), TextRange::fromBounds(open, end + 1)};
}

// An address of our own scheme, its last part percent-encoded as a URL path; nothing when the
// part is empty or the address is not a URL.
std::optional<QUrl> address(const QString &prefix, const QString &part)
{
    // The slash is left as it is, so a name with levels keeps them as path parts. "#" and "?" are
    // not in the list and get encoded, or they would begin a fragment or query: "A b#c" becomes
    // "A%20b%23c".
    const QByteArray encoded = QUrl::toPercentEncoding(part, QByteArrayLiteral("!$&'()*+,;=:@/"));
    if (encoded.isEmpty())
        return std::nullopt;
    const QUrl url(prefix + QString::fromLatin1(encoded), QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

void styleCode(const NodeScope &scope, Style &childStyle)
{
    const Pass &pass = scope.pass;
    const QString &source = pass.source;
    // The parse gives a code span its backtick fences; a tree from elsewhere may leave them just
    // outside. Either way the code text is what lies between the two runs of backticks.
    TextRange node = scope.range;
    // Checks both ends of the text, so the scans below may step past either one without a test of
    // their own.
    const auto isBacktick = [&](qsizetype i) { return i >= 0 && i < source.size() && source.at(i) == u'`'; };
    // First shrinks a node that includes its fences to the code inside: "`a`" as {0, 3} becomes
    // {1, 1}.
    if (isBacktick(node.location)) {
        qsizetype open = 0;
        while (open < node.length && isBacktick(node.location + open))
            ++open;
        qsizetype close = 0;
        // Bounded by what the opening run left over, so a node of backticks only ends up empty and
        // never with a negative length.
        while (close < node.length - open && isBacktick(node.end() - 1 - close))
            ++close;
        node = {node.location + open, node.length - open - close};
    }
    // Then measures the fences outward from the code. Both kinds of tree arrive here with the same
    // node, so "`a`" gives a span of {0, 3} either way.
    qsizetype open = 0;
    while (isBacktick(node.location - open - 1))
        ++open;
    qsizetype close = 0;
    while (isBacktick(node.end() + close))
        ++close;
    childStyle.mono = true;
    const TextRange span{node.location - open, node.length + open + close};
    scope.set({{TextAttribute::font, childStyle.font()},
               {EditorAttribute::tovelInlineBackground, pass.options.tiers.quaternary.withAlpha(TovelInlineDecoration::codeAlpha)}},
              span);
    // The fences lie outside the node, so they are hidden against the whole span: a span of one
    // character still loses both fences, and never its text.
    const NodeScope fenced{pass, pass.clamp(span), node};
    fenced.hide({node.location - open, open});
    fenced.hide({node.end(), close});
}

void styleHighlight(const NodeScope &scope, Style &childStyle)
{
    const Pass &pass = scope.pass;
    const Options &options = pass.options;
    const std::optional<NamedSuffix> suffix = nameAfter(scope.range, pass.source);
    // A text style is tried before a highlight of the same name, and it replaces the highlight's
    // background altogether.
    if (suffix && options.namedTextStyle) {
        if (const std::optional<NamedTextStyleLook> look = options.namedTextStyle(suffix->slug)) {
            TextAttributes attributes{{TextAttribute::font, look->font}, {TextAttribute::kern, double(look->tracking)}};
            if (look->color)
                attributes.insert(TextAttribute::foregroundColor, *look->color);
            scope.set(attributes);
            scope.hideMarks();
            scope.hide(suffix->range);
            // Passes size and family on, so strong or emphasised text inside is built from the
            // named font and not from the body's.
            childStyle.size = look->font.pointSize();
            childStyle.family = look->font;
            return;
        }
    }
    // The accent is what a highlight gets without a suffix or with a name the host does not know.
    // In the second case named stays false and the suffix remains visible as text.
    Color colour = options.accent;
    TextAttributes attributes;
    bool named = false;
    if (suffix && options.namedHighlight) {
        if (const std::optional<NamedHighlightLook> look = options.namedHighlight(suffix->slug)) {
            named = true;
            colour = look->color;
            if (look->underlineStyle != 0) {
                attributes.insert(TextAttribute::underlineStyle, look->underlineStyle);
                attributes.insert(TextAttribute::underlineColor, look->color);
            }
        }
    }
    attributes.insert(EditorAttribute::tovelInlineBackground, colour.withAlpha(highlightWashAlpha));
    scope.set(attributes);
    scope.hideMarks();
    if (named)
        scope.hide(suffix->range);
}

void styleLink(const MarkdownNode &node, const NodeScope &scope)
{
    // Without an inner range there is no link text to tell from the marks, so the link stays
    // plain.
    if (!scope.inner)
        return;
    const Options &options = scope.pass.options;
    // Only the link text is coloured. The colour does not depend on the host turning the
    // destination into a URL.
    scope.set({{TextAttribute::foregroundColor, options.linkInk.value_or(options.accent)}}, *scope.inner);
    if (options.linkAttributesAreSafe && options.link) {
        if (const std::optional<QUrl> url = options.link(node.kind.as<MarkdownNode::Link>()->url))
            scope.set({{TextAttribute::link, *url}}, *scope.inner);
    }
    // In "[a](u)" with inner text from 1 to 2, this hides "[" and the whole of "](u)".
    scope.hideMarks();
}

void styleWikilink(const MarkdownNode::Wikilink &wikilink, const NodeScope &scope)
{
    const Pass &pass = scope.pass;
    const Options &options = pass.options;
    const TextRange node = scope.range;
    const bool resolved = options.wikiIsResolved ? options.wikiIsResolved(wikilink.target) : true;
    TextAttributes attributes;
    // With link marks on, resolved links are told from unresolved ones by the underline alone;
    // without them, by colour, and only the unresolved one is underlined.
    if (options.wikiLinkMarks) {
        attributes = {{TextAttribute::foregroundColor, options.accent}, {TextAttribute::underlineColor, options.accent}};
        if (resolved) {
            attributes.insert(TextAttribute::underlineStyle, options.solidLinkMarks ? solidThickUnderline : dottedUnderline);
        } else {
            attributes.insert(TextAttribute::underlineStyle, UnderlineStyle::single);
            attributes.insert(wavyUnderlineKey, true);
        }
    } else if (resolved) {
        attributes = {{TextAttribute::foregroundColor, options.accent}};
    } else {
        attributes = {{TextAttribute::foregroundColor, options.tiers.secondary}, {TextAttribute::underlineStyle, dottedUnderline}};
    }
    scope.set(attributes);

    // An embed opens with "![[", one character more than a plain wikilink.
    const qsizetype openLength = wikilink.isEmbed ? 3 : 2;
    const qsizetype closeLength = 2;
    const TextRange inner{node.location + openLength, node.length - openLength - closeLength};
    // A node too short for its brackets gives a negative length. It keeps its colour but hides
    // nothing, since the ranges below would be wrong.
    if (inner.length < 0)
        return;
    scope.hide({node.location, openLength});
    scope.hide({inner.end(), closeLength});
    const QString text = pass.source.mid(inner.location, inner.length);
    // The bar is looked for first, so "Note#Part|Shown" is cut to "Shown" whatever its hash. In
    // "[[Note|Shown]]" the text starts at 2 and the bar is at 4 within it, so {2, 5} is hidden.
    // "[[Note#Part]]" loses "#Part", and a lone "#" stays, or nothing would be left to see.
    if (const qsizetype bar = text.indexOf(u'|'); bar >= 0)
        scope.hide({inner.location, bar + 1});
    else if (const qsizetype hash = text.indexOf(u'#'); hash > 0)
        scope.hide(TextRange::fromBounds(inner.location + hash, inner.end()));
    else if (hash == 0 && text.size() > 1)
        // A link to a heading of this same note has no target to show: its heading is its text.
        scope.hide({inner.location, 1});

    if (options.linkAttributesAreSafe) {
        // An empty target gives no address and so no link. The target is linked whether it is
        // resolved or not.
        if (const std::optional<QUrl> url = address(QStringLiteral("tovel://note/"), wikilink.target))
            scope.set({{TextAttribute::link, *url}}, inner);
    }
    // Has to follow the attributes set above, as it replaces their underline style and colour on
    // the text between the brackets.
    if (options.wikilinkResolves && !wikilink.target.isEmpty() && !options.wikilinkResolves(wikilink.target))
        scope.set({{TextAttribute::underlineStyle, dottedUnderline}, {TextAttribute::underlineColor, options.accent}}, inner);
}

void styleTag(const QString &name, const NodeScope &scope)
{
    const Options &options = scope.pass.options;
    scope.set({{TextAttribute::foregroundColor, options.accent}});
    if (options.linkAttributesAreSafe) {
        if (const std::optional<QUrl> url = address(QStringLiteral("tovel://tag/"), name))
            scope.set({{TextAttribute::link, *url}});
    }
}

// The backslash of a hard break whose line ends at the break node.
void hideBreakBackslash(const NodeScope &scope)
{
    const Pass &pass = scope.pass;
    const QString &source = pass.source;
    // Has its own live preview test because it writes with pass.add(), which does not check,
    // unlike NodeScope::hide(). The latter would refuse a backslash just before a node of one
    // character.
    if (!pass.options.renderMarkdown || source.isEmpty())
        return;
    const TextRange node = scope.range;
    // A node at the very end of the text is moved back to the last character, so that the line
    // holding the backslash is found.
    const LineBounds line = lineBounds(source, std::min(node.location, source.size() - 1));
    const qsizetype last = line.contentsEnd - 1;
    // The node may begin at the backslash or at the terminator after it. With contents "ab\" the
    // backslash is at 2, and nodes at 2 and at 3 both match. A line with nothing but a backslash
    // keeps it visible.
    if (line.contentsEnd - line.start >= 2 && last >= node.location - 1 && last <= node.end() && source.at(last) == u'\\')
        pass.add(EditorAttribute::tovelHiddenMarker, true, {last, 1});
}

// Backslash breaks inside a paragraph, and a backslash at its end once a new line follows it, as
// a hard break will be once text follows.
void hideFreshBreakBackslash(const MarkdownNode &node, const NodeScope &scope)
{
    const Pass &pass = scope.pass;
    const QString &source = pass.source;
    const TextRange range = scope.range;
    // Tests the node's own range, because scope.range is already clamped and could not show that
    // the node runs past the text.
    if (!pass.options.renderMarkdown || range.length <= 1 || node.range.end() > source.size())
        return;
    for (qsizetype start = range.location; start < range.end();) {
        const LineBounds line = lineBounds(source, start);
        // The paragraph's last line has no text of the same paragraph after it; its backslash is
        // judged after the loop.
        if (line.end >= range.end() || line.end == line.contentsEnd)
            break;
        const std::optional<TextRange> marker = ParagraphEditing::breakMarker(line.contentsEnd, source);
        // The last character is checked as well, so that nothing but a backslash is hidden here.
        if (marker && line.contentsEnd - line.start >= 2 && source.at(line.contentsEnd - 1) == u'\\')
            pass.add(EditorAttribute::tovelHiddenMarker, true, {line.contentsEnd - 1, 1});
        start = line.end;
    }

    // Steps back over the line breaks that the paragraph's range may include, to its last real
    // character.
    qsizetype end = range.end();
    while (end > range.location && isLineBreakCharacter(source.at(end - 1)))
        --end;
    // A backslash that is alone in the paragraph or on its last line stays visible.
    if (end - range.location < 2 || source.at(end - 1) != u'\\' || isLineBreakCharacter(source.at(end - 2)))
        return;
    // Backslashes pair up as escapes, so only an odd run leaves one that can break the line: after
    // "ab", two are an escaped backslash and stay, while of three the last is hidden.
    qsizetype run = 0;
    while (end - run > range.location && source.at(end - run - 1) == u'\\')
        ++run;
    if (run % 2 == 0)
        return;
    const ParagraphEditing::EndingsAfter endings = ParagraphEditing::endingsAfter(end, source);
    // A single ending counts only when the text stops right after it, as when Return has just been
    // pressed. With more text behind it the backslash stays visible.
    if (endings.count >= 2 || (endings.count == 1 && endings.end == source.size()))
        pass.add(EditorAttribute::tovelHiddenMarker, true, {end - 1, 1});
}

} // namespace

// Each rule changes the inherited style and then builds a whole font from it, so strong inside
// emphasis comes out both bold and italic. Types that are not named here, plain text among them,
// add nothing of their own.
void styleInline(const MarkdownNode &node, const NodeScope &scope, Style &childStyle)
{
    switch (node.type()) {
    case Type::emphasis:
        childStyle.italic = true;
        scope.set({{TextAttribute::font, childStyle.font()}});
        scope.hideMarks();
        break;
    case Type::strong:
        childStyle.weight = QFont::DemiBold;
        scope.set({{TextAttribute::font, childStyle.font()}});
        scope.hideMarks();
        break;
    case Type::strikethrough:
        // Both are attributes of the range and not part of childStyle, so the children keep their
        // fonts and the line runs through all of them.
        scope.set({{TextAttribute::strikethroughStyle, UnderlineStyle::single},
                   {TextAttribute::foregroundColor, scope.pass.options.tiers.secondary}});
        scope.hideMarks();
        break;
    case Type::code:
        styleCode(scope, childStyle);
        break;
    case Type::highlight:
        styleHighlight(scope, childStyle);
        break;
    case Type::link:
        styleLink(node, scope);
        break;
    case Type::wikilink:
        styleWikilink(*node.kind.as<MarkdownNode::Wikilink>(), scope);
        break;
    case Type::tag:
        styleTag(node.kind.as<MarkdownNode::Tag>()->name, scope);
        break;
    case Type::lineBreak:
        hideBreakBackslash(scope);
        break;
    case Type::paragraph:
        hideFreshBreakBackslash(node, scope);
        break;
    default:
        break;
    }
}

} // namespace MarkdownHighlighter::detail
