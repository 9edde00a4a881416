/*
 * Works out what Return, a line break, Backspace and Delete change in Markdown prose, where an
 * empty line parts paragraphs and a marker before a line ending makes a hard line break. Each key
 * function checks the selection, measures the line endings next to it with endingsBefore,
 * endingsAfter and breakMarker, and answers an EditorEdit or nothing. Code, display math and front
 * matter are ruled out through isProtected, which writesParagraphs asks first. lineBreak hands the
 * cases it does not take to returnKey. Ranges are UTF-16 offsets into the old text, while the new
 * caret is an offset into the text after the edit.
 */
#include "TovelCore/Editing/ParagraphEditing.h"

#include "TovelCore/Markdown/MarkdownEditingContext.h"
#include "TovelCore/Markdown/TovelMarkdown.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelCore/Support/TextRules.h"

#include <algorithm>
#include <functional>

namespace ParagraphEditing {

namespace {

// One line as the platform's text system sees it: it ends at LF, CR, CR LF, U+2028, U+2029 or NEL.
struct Line {
    qsizetype start = 0;
    // Where the line's ending begins; equal to end only when the line has no ending, which the
    // callers use as a test for that.
    qsizetype contentsEnd = 0;
    qsizetype end = 0;
    QString content(const QString &text) const { return text.mid(start, contentsEnd - start); }
};

Line lineAt(qsizetype offset, const QString &text)
{
    const qsizetype at = std::clamp<qsizetype>(offset, 0, text.size());
    // The range is empty, so this finds the one line that holds the offset.
    const TextRange range = TextLines::lineRange(text, TextRange(at, 0));
    qsizetype contentsEnd = range.end();
    if (contentsEnd > range.location && TextLines::isLineSeparator(text.at(contentsEnd - 1))) {
        --contentsEnd;
        // Takes the carriage return of a CR LF along with its line feed, so the pair counts as one
        // ending. For "ab\r\n", end is 4 and contentsEnd is 2.
        if (text.at(contentsEnd) == u'\n' && contentsEnd > range.location && text.at(contentsEnd - 1) == u'\r')
            --contentsEnd;
    }
    return {range.location, contentsEnd, range.end()};
}

// Spaces, tabs and the other horizontal spaces.
bool isWhitespace(QChar c) { return TextRules::isHorizontalSpace(c); }

QString trimmedWhitespace(const QString &line)
{
    return TextRules::trimmedHorizontally(line);
}

// Tabs stay, unlike in trimmedWhitespace, so a tab after the spaces still shows in the result.
QString withoutLeadingSpaces(const QString &line)
{
    qsizetype start = 0;
    while (start < line.size() && line.at(start) == u' ')
        ++start;
    return line.mid(start);
}

// The line ending to write near an offset: the one the nearest line feed uses.
QString newline(const QString &text, qsizetype near)
{
    const qsizetype at = std::clamp<qsizetype>(near, 0, text.size());
    // A feed at or after the offset wins even when one before it is closer; the search goes back
    // only when none follows. A text without line feeds gets a plain one.
    qsizetype feed = text.indexOf(u'\n', at);
    if (feed < 0 && at > 0)
        feed = text.lastIndexOf(u'\n', at - 1);
    if (feed > 0 && text.at(feed - 1) == u'\r')
        return QStringLiteral("\r\n");
    return QStringLiteral("\n");
}

// Only the start of the line is compared, so an opening fence with a language after it counts just
// as a closing one does.
bool isFence(const QString &line)
{
    const QString trimmed = trimmedWhitespace(line);
    return trimmed.startsWith(u"```") || trimmed.startsWith(u"~~~") || trimmed.startsWith(u"$$");
}

bool isHeading(const QString &line)
{
    qsizetype hashes = 0;
    while (hashes < line.size() && line.at(hashes) == u'#')
        ++hashes;
    // One to six hashes followed by a blank or the line's end: "## a" and "#" pass, "#tag" and
    // seven hashes do not. Leading spaces must be gone already.
    if (hashes < 1 || hashes > 6)
        return false;
    return hashes == line.size() || line.at(hashes) == u' ' || line.at(hashes) == u'\t';
}

bool isTableDivider(const QString &line)
{
    const QString trimmed = trimmedWhitespace(line);
    // Both a dash and a pipe are required, so a plain "---" is not taken for a table's divider.
    if (!trimmed.contains(u'-') || !trimmed.contains(u'|'))
        return false;
    return std::all_of(trimmed.begin(), trimmed.end(), [](QChar c) {
        return c == u'|' || c == u'-' || c == u':' || c == u' ' || c == u'\t';
    });
}

// The content of the line after the one at `line`, or empty on the last line.
QString neighbourAfter(const Line &line, const QString &text)
{
    if (line.end >= text.size() || line.end == line.contentsEnd)
        return QString();
    return lineAt(line.end, text).content(text);
}

QString neighbourBefore(const Line &line, const QString &text)
{
    if (line.start == 0)
        return QString();
    // The offset before this line's start lies in the ending of the line above, so lineAt finds
    // that line.
    return lineAt(line.start - 1, text).content(text);
}

bool isDelimiterOfFrontMatter(const QString &line)
{
    const QString trimmed = trimmedWhitespace(line);
    return trimmed == u"---" || trimmed == u"...";
}

// Whether a front-matter block opened on the first line is still open at the line of `offset`:
// no delimiter or blank line between the first line and that one, and a delimiter below before
// any blank line. The lines are read one by one from the top, and the search stops at the first
// delimiter or blank line, so that a long note is not read whole.
bool inFrontMatter(qsizetype offset, const QString &text)
{
    const qsizetype stop = lineAt(offset, text).start;
    const Line first = lineAt(0, text);
    // Starts below the opening line, which must have an ending for anything to be inside the
    // block.
    for (qsizetype start = first.end; start < text.size() && first.end > first.contentsEnd;) {
        const Line line = lineAt(start, text);
        const QString content = line.content(text);
        // The first delimiter decides. At or below the offset's line, the block was still open
        // there, the closing line itself included; above it, the block had already closed.
        if (isDelimiterOfFrontMatter(content))
            return start >= stop;
        if (isBlank(content))
            return false;
        // A line that does not advance would repeat for ever.
        if (line.end == start)
            break;
        start = line.end;
    }
    return false;
}

// Whether the "$$" at `at` is alone on its line but for horizontal space.
bool isMathFenceAt(QStringView text, qsizetype at)
{
    // Looks outwards from the two dollar signs over horizontal space; both sides must meet a line
    // separator or an end of the text.
    qsizetype before = at;
    while (before > 0 && isWhitespace(text.at(before - 1)))
        --before;
    if (before > 0 && !TextLines::isLineSeparator(text.at(before - 1)))
        return false;
    qsizetype after = at + 2;
    while (after < text.size() && isWhitespace(text.at(after)))
        ++after;
    return after == text.size() || TextLines::isLineSeparator(text.at(after));
}

// Whether an odd number of the lines before `lineStart` read "$$" alone, leaving display math open.
// It looks only for dollar signs above the line, so a long note costs one quick search, not a list
// of its lines.
bool isInsideDisplayMath(qsizetype lineStart, const QString &text)
{
    // The offset's own line is left out; isProtected has already answered for a line that is
    // itself a fence.
    const QStringView above = QStringView(text).first(lineStart);
    qsizetype fences = 0;
    for (qsizetype at = above.indexOf(u'$'); at >= 0 && at + 1 < above.size(); at = above.indexOf(u'$', at + 1)) {
        if (above.at(at + 1) == u'$' && isMathFenceAt(above, at)) {
            ++fences;
            // Steps over the second dollar sign, so it is not paired again with what follows.
            ++at;
        }
    }
    // Each second fence closes the one before it, so three fences above mean that math is open and
    // two mean it is closed.
    return fences % 2 == 1;
}

// Fenced code, display math and the front matter, where the paragraph rules never write.
bool isProtected(qsizetype offset, const QString &text, qsizetype freshStart)
{
    const qsizetype at = std::clamp<qsizetype>(offset, 0, text.size());
    const Line line = lineAt(at, text);
    // The fence lines themselves are protected too, apart from what lies between them.
    if (isFence(line.content(text)))
        return true;
    if (MarkdownEditingContext::isInsideFence(text, at, freshStart))
        return true;
    // Only a first line that reads "---" can open front matter; "..." may close it but not open
    // it.
    const Line first = lineAt(0, text);
    if (trimmedWhitespace(first.content(text)) == u"---" && inFrontMatter(at, text))
        return true;
    return isInsideDisplayMath(line.start, text);
}

// The code point at `index` (a surrogate pair read whole).
char32_t codePointAt(const QString &text, qsizetype index, qsizetype *units)
{
    const QChar c = text.at(index);
    if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate()) {
        *units = 2;
        return QChar::surrogateToUcs4(c, text.at(index + 1));
    }
    *units = 1;
    // A surrogate without its partner is answered as it stands, with one unit, so a loop that adds
    // units still moves on.
    return c.unicode();
}

// --- Inline marks around the caret ----------------------------------------------------------

struct MarkRun {
    // outer takes in the delimiters and inner only what they enclose, both as offsets into the
    // whole text. For "**bold**" at 0, outer is 0 to 8 and inner 2 to 6, with "**" on each side.
    TextRange outer;
    TextRange inner;
    QString opening;
    QString closing;
};

// Collects the marks of the paragraph around the offset. Only that paragraph is parsed, so the
// cost of a key press does not grow with the length of the text.
QList<MarkRun> markRuns(qsizetype offset, const QString &text)
{
    Line first = lineAt(offset, text);
    // Walks up until a blank line or the start of the text.
    while (first.start > 0) {
        const Line above = lineAt(first.start - 1, text);
        if (isBlank(above.content(text)))
            break;
        first = above;
    }
    qsizetype end = lineAt(offset, text).contentsEnd;
    for (;;) {
        const EndingsAfter after = endingsAfter(end, text);
        // Exactly one ending joins the next line to the paragraph. Two or more mean an empty line
        // between, and none means the text's end or a separator that endingsAfter does not count.
        if (after.count != 1 || after.end >= text.size())
            break;
        const Line next = lineAt(after.end, text);
        if (isBlank(next.content(text)))
            break;
        end = next.contentsEnd;
    }
    const QString paragraph = text.mid(first.start, end - first.start);
    // Without one of these characters there can be no mark to find, and the parse is saved.
    const bool mayHaveMarks = std::any_of(paragraph.begin(), paragraph.end(), [](QChar c) {
        return c == u'*' || c == u'_' || c == u'~' || c == u'=';
    });
    if (!mayHaveMarks)
        return {};

    QList<MarkRun> runs;
    std::function<void(const MarkdownNode &)> visit = [&](const MarkdownNode &node) {
        switch (node.type()) {
        case MarkdownNode::Type::codeBlock:
        case MarkdownNode::Type::link:
        case MarkdownNode::Type::image:
        case MarkdownNode::Type::wikilink:
        case MarkdownNode::Type::code:
            // Returns without visiting the children, so marks inside a link, an image or code are
            // not reported and splitting there does not close them.
            return;
        case MarkdownNode::Type::emphasis:
        case MarkdownNode::Type::strong:
        case MarkdownNode::Type::strikethrough:
        case MarkdownNode::Type::highlight:
            if (const std::optional<TextRange> inner = node.innerRange()) {
                const TextRange outer = node.range;
                runs.append({outer, *inner, text.mid(outer.location, inner->location - outer.location),
                             text.mid(inner->end(), outer.end() - inner->end())});
            }
            break;
        default:
            break;
        }
        // Nested marks are found through the children, so a run stands in the list before the runs
        // inside it.
        for (const MarkdownNode &child : node.children)
            visit(child);
    };
    // The parse counts from the paragraph's start; the shift turns its ranges into offsets of the
    // whole text.
    visit(TovelMarkdown::parse(paragraph).shifted(first.start));
    return runs;
}

// Return never splits between a delimiter and its content.
qsizetype splitPoint(qsizetype offset, const QString &text)
{
    const QList<MarkRun> runs = markRuns(offset, text);
    if (runs.isEmpty())
        return offset;
    // Leaving one mark can bring the offset to the edge of the next. In "**_a_**" the offset 4,
    // after the "a", moves to 5 past the underscore, and the next pass moves it to 7. The limit of
    // 16 passes makes sure the loop ends.
    for (int pass = 0; pass < 16; ++pass) {
        bool moved = false;
        for (const MarkRun &run : runs) {
            if (offset == run.inner.end() && offset < run.outer.end()) {
                offset = run.outer.end();
                moved = true;
            } else if (offset == run.inner.location && offset > run.outer.location) {
                // At the start of the content the offset goes back before the opening delimiter,
                // so the whole mark moves to the new paragraph.
                offset = run.outer.location;
                moved = true;
            }
        }
        if (!moved)
            break;
    }
    return offset;
}

struct SplitMarks {
    QString closing;
    QString opening;
};

// The marks open across the caret: closed innermost first, reopened outermost first.
SplitMarks splitMarks(qsizetype offset, const QString &text, qsizetype selectionLength)
{
    // A selection with a length gets no marks, and split then writes plain line endings.
    if (selectionLength != 0)
        return {};
    QList<MarkRun> open;
    for (const MarkRun &run : markRuns(offset, text)) {
        // The bounds are strict: an offset at either edge of the content has no marked text on one
        // side, and closing there would leave an empty pair.
        if (run.inner.location < offset && offset < run.inner.end())
            open.append(run);
    }
    // Marks open across the same offset lie inside one another, so sorting by length puts the
    // outermost first.
    std::stable_sort(open.begin(), open.end(), [](const MarkRun &a, const MarkRun &b) {
        return a.outer.length > b.outer.length;
    });
    SplitMarks marks;
    for (const MarkRun &run : open) {
        marks.opening += run.opening;
        // Opening marks are appended and closing ones prepended, which mirrors the order. Inside
        // the "_" of "**a _bc_ d**", the closing is "_**" and the opening "**_".
        marks.closing.prepend(run.closing);
    }
    return marks;
}

// start and end count in the old text, caret in the text after the replacement.
EditorEdit replace(qsizetype start, qsizetype end, const QString &replacement, qsizetype caret)
{
    return {TextRange::fromBounds(start, end), replacement, TextRange(caret, 0)};
}

} // namespace

// --- The line model -------------------------------------------------------------------------

LineContent lineContent(qsizetype offset, const QString &text)
{
    const Line line = lineAt(offset, text);
    const TextRange range = TextRange::fromBounds(line.start, line.contentsEnd);
    return {range, range.of(text)};
}

EndingsBefore endingsBefore(qsizetype offset, const QString &text)
{
    qsizetype c = std::clamp<qsizetype>(offset, 0, text.size());
    qsizetype count = 0;
    // Counts endings that touch the offset directly, so a line holding a space stops the count.
    // For "a\n\n" at 3 the answer is a count of 2 and a start of 1, the end of the text above.
    while (c > 0 && text.at(c - 1) == u'\n') {
        ++count;
        if (c == 1)
            return {count, 0};
        --c;
        if (c > 0 && text.at(c - 1) == u'\r')
            --c;
    }
    return {count, c};
}

EndingsAfter endingsAfter(qsizetype offset, const QString &text)
{
    qsizetype c = std::clamp<qsizetype>(offset, 0, text.size());
    qsizetype count = 0;
    while (c < text.size()) {
        if (text.at(c) == u'\n') {
            ++count;
            c += 1;
        } else if (text.at(c) == u'\r' && c + 1 < text.size() && text.at(c + 1) == u'\n') {
            // A carriage return counts only together with its line feed; on its own it ends the
            // count.
            ++count;
            c += 2;
        } else {
            break;
        }
    }
    return {count, c};
}

std::optional<TextRange> breakMarker(qsizetype endingAt, const QString &text)
{
    const qsizetype o = endingAt;
    if (o <= 0 || o > text.size())
        return std::nullopt;
    if (text.at(o - 1) == u'\\') {
        qsizetype run = 0;
        while (o - 1 - run >= 0 && text.at(o - 1 - run) == u'\\')
            ++run;
        // In an odd run the last backslash is unescaped and is the marker, alone; in an even run
        // the backslashes escape each other in pairs.
        if (run % 2 == 1)
            return TextRange(o - 1, 1);
        return std::nullopt;
    }
    qsizetype spaces = 0;
    while (o - 1 - spaces >= 0 && text.at(o - 1 - spaces) == u' ')
        ++spaces;
    const qsizetype p = o - 1 - spaces;
    // Two or more spaces mark a break only after some text; p is the unit before them, and a line
    // of spaces alone has none. For "a  " ending at 3, p is 0 and the marker is 1 to 3.
    if (spaces >= 2 && p >= 0 && text.at(p) != u'\n' && text.at(p) != u'\r')
        return TextRange(p + 1, spaces);
    return std::nullopt;
}

bool endsInLineBreak(qsizetype lineAt_, const QString &text)
{
    const Line line = lineAt(lineAt_, text);
    if (line.end == line.contentsEnd || line.end >= text.size())
        return false;
    if (!breakMarker(line.contentsEnd, text))
        return false;
    // Before a blank line the marker breaks nothing, as the paragraph ends there anyway.
    return !isBlank(lineAt(line.end, text).content(text));
}

QString withoutBreakMarkers(const QString &text)
{
    QList<qsizetype> deletions;
    qsizetype start = 0;
    while (start < text.size()) {
        const Line line = lineAt(start, text);
        // Only lines with an ending lose a backslash, so one at the very end of the text stays.
        // Markers made of spaces are kept as well.
        if (line.contentsEnd > line.start && line.end > line.contentsEnd) {
            qsizetype run = 0;
            while (line.contentsEnd - 1 - run >= line.start && text.at(line.contentsEnd - 1 - run) == u'\\')
                ++run;
            if (run % 2 == 1)
                deletions.append(line.contentsEnd - 1);
        }
        start = line.end;
    }
    QString result = text;
    // Removed from last to first, so the offsets still to be used stay right.
    for (auto it = deletions.crbegin(); it != deletions.crend(); ++it)
        result.remove(*it, 1);
    return result;
}

bool isBlank(const QString &line)
{
    // An empty line is blank too, since all_of holds for no characters. Other kinds of space, such
    // as a no-break space, are not.
    return std::all_of(line.begin(), line.end(), [](QChar c) {
        return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
    });
}

bool isSceneBreak(const QString &line)
{
    QString rest = line;
    rest.remove(u' ');
    rest.remove(u'\t');
    if (rest.size() < 3)
        return false;
    const QChar first = rest.at(0);
    // Blanks are dropped first, so "* * *" is compared as "***". Three or more of the same
    // character are needed, and hashes count as well.
    if (first != u'*' && first != u'_' && first != u'#' && first != u'-')
        return false;
    return std::all_of(rest.begin(), rest.end(), [first](QChar c) { return c == first; });
}

// Rules out one kind of block after another by how the line begins; what passes is prose. Only the
// line itself is read, so fences, tables and definitions that depend on neighbouring lines are
// left to writesParagraphs.
bool isProseLine(const QString &line)
{
    // Tested on the line as given, because the next step strips the leading spaces that mark it as
    // code.
    if (line.startsWith(u"    ") || line.startsWith(u'\t'))
        return false; // indented code
    const QString rest = withoutLeadingSpaces(line);
    if (rest.isEmpty() || isBlank(line))
        return false;
    const QChar first = rest.at(0);
    if (first == u'#' || first == u'>' || first == u'|')
        return false;
    if (rest.startsWith(u"```") || rest.startsWith(u"~~~") || rest.startsWith(u"$$"))
        return false;
    if (rest.startsWith(u"[^") && rest.contains(u"]:"))
        return false; // footnote definition
    if (rest.startsWith(u": ") || rest == u":")
        return false; // definition
    if (isSceneBreak(line))
        return false;
    // The character after the bullet must be a space, so a line that starts with "*word*" remains
    // prose.
    if ((first == u'-' || first == u'*' || first == u'+') && (rest.size() == 1 || rest.at(1).isSpace()))
        return false; // bullet item
    qsizetype units = 0;
    // isNumber also accepts digits of other scripts, some of which are surrogate pairs, so the
    // text is read by code points. "12. a" is an item, while "12 a" and "1.5" are prose.
    if (QChar::isNumber(codePointAt(rest, 0, &units))) {
        qsizetype i = 0;
        while (i < rest.size() && QChar::isNumber(codePointAt(rest, i, &units)))
            i += units;
        if (i < rest.size() && (rest.at(i) == u'.' || rest.at(i) == u')')
            && (i + 1 == rest.size() || rest.at(i + 1).isSpace()))
            return false; // ordered item
    }
    if (std::all_of(rest.begin(), rest.end(), [](QChar c) { return c == u'='; }))
        return false; // setext underline
    // U+FFFC is Unicode's object replacement character; a line with nothing but those and spaces
    // holds no words.
    return std::any_of(rest.begin(), rest.end(), [](QChar c) { return c != u' ' && c != QChar(0xFFFC); });
}

bool writesParagraphs(qsizetype at, const QString &text, qsizetype freshStart)
{
    const qsizetype offset = std::clamp<qsizetype>(at, 0, text.size());
    // Must come first: inside code or math a line can look blank or like a heading, and would pass
    // the tests below.
    if (isProtected(offset, text, freshStart))
        return false;
    const Line line = lineAt(offset, text);
    const QString content = line.content(text);
    if (isBlank(content))
        return true;
    const QString rest = withoutLeadingSpaces(content);
    if (rest.startsWith(u'#') && isHeading(rest))
        return true;
    if (isSceneBreak(content))
        return true;
    if (!isProseLine(content))
        return false;
    const QString next = neighbourAfter(line, text);
    const QString previous = neighbourBefore(line, text);
    // A pipe alone does not make a table, so such a line is refused only next to a divider line.
    if (content.contains(u'|') && (isTableDivider(next) || isTableDivider(previous)))
        return false; // a header row or the first body row of a table
    // A following line that starts with ": " makes this one the term of a definition, which an
    // empty line would cut off from it.
    return !next.startsWith(u": ");
}

// --- The key rules --------------------------------------------------------------------------

namespace {

EditorEdit paragraphBreak(const QString &text, qsizetype s, qsizetype e, qsizetype endingsBeforeS,
                          qsizetype endingsAfterE)
{
    const QString nl = newline(text, s);
    // Fills the endings before the caret up to two, or adds a single one at the start of the text
    // or where an empty line is already above.
    const qsizetype count = (s == 0 || endingsBeforeS >= 2) ? 1 : 2 - endingsBeforeS;
    // With just one ending after the selection, the caret's new line would stand directly above
    // the next text; one more ending keeps an empty line between. "one|\ntwo" becomes "one", four
    // line feeds and "two", with the caret after the second.
    const qsizetype extra = (e != text.size() && endingsAfterE == 1) ? 1 : 0;
    return replace(s, e, nl.repeated(count + extra), s + count * nl.size());
}

EditorEdit split(const QString &text, qsizetype s, qsizetype e, qsizetype selectionLength)
{
    const QString nl = newline(text, s);
    const EndingsBefore before = endingsBefore(s, text);
    // One ending already stands before the caret, so a second one completes the paragraph break.
    if (before.count == 1) {
        // The marker goes along with the old ending, since a paragraph break needs none; two
        // endings take their place.
        if (const auto marker = breakMarker(before.start, text))
            return replace(marker->location, e, nl + nl, marker->location + 2 * nl.size());
        return replace(s, e, nl, s + nl.size());
    }
    const SplitMarks marks = splitMarks(s, text, selectionLength);
    if (marks.closing.isEmpty())
        return replace(s, e, nl + nl, s + 2 * nl.size());
    // Blanks on both sides of the split are dropped, because Markdown does not read a closing mark
    // after a space or an opening mark before one. The search stays within the line. "**one
    // |two**" becomes "**one**" and "**two**".
    const qsizetype lineStart = lineAt(s, text).start;
    while (s > lineStart && (text.at(s - 1) == u' ' || text.at(s - 1) == u'\t'))
        --s;
    const qsizetype contentsEnd = lineAt(e, text).contentsEnd;
    while (e < contentsEnd && (text.at(e) == u' ' || text.at(e) == u'\t'))
        ++e;
    const QString replacement = marks.closing + nl + nl + marks.opening;
    // The caret goes behind the reopened marks, so typing goes on inside them.
    return replace(s, e, replacement, s + replacement.size());
}

} // namespace

std::optional<EditorEdit> returnKey(const QString &text, TextRange selection, Rule rule, qsizetype freshStart)
{
    if (selection.location < 0 || selection.length < 0 || selection.end() > text.size())
        return std::nullopt;
    if (!writesParagraphs(selection.location, text, freshStart))
        return std::nullopt;
    // The far end of a selection is tested too, so that no edit reaches from prose into a
    // protected block or a list.
    if (selection.length > 0 && !writesParagraphs(selection.end(), text, freshStart))
        return std::nullopt;

    qsizetype s = selection.location;
    qsizetype e = selection.end();
    // Only a bare caret is moved off a delimiter's edge; a selection is replaced exactly as it
    // stands. Everything below measures from the moved offset.
    if (selection.isEmpty())
        s = e = splitPoint(selection.location, text);
    const QString nl = newline(text, s);
    const EndingsBefore before = endingsBefore(s, text);
    const qsizetype after = endingsAfter(e, text).count;
    const Line line = lineAt(s, text);
    const bool atLineStart = s == line.start;
    const bool lineEndsAtE = e == text.size() || after > 0;

    if (atLineStart && lineEndsAtE && before.count == 1) {
        // The hard line break before the caret becomes a paragraph break.
        if (const auto marker = breakMarker(before.start, text)) {
            // As in paragraphBreak, a further ending keeps the caret's line apart from text
            // directly below.
            const qsizetype extra = (e != text.size() && after == 1) ? 1 : 0;
            return replace(marker->location, e, nl.repeated(2 + extra), marker->location + 2 * nl.size());
        }
    }
    if (atLineStart && lineEndsAtE) {
        // In verse, Return on an empty line has no rule of its own, and no edit is answered.
        if (rule == Rule::verse)
            return std::nullopt;
        return paragraphBreak(text, s, e, before.count, after);
    }
    // Verse keeps the lines of a stanza in one paragraph, so a marker and a single ending are
    // written. The caret sum counts the marker as one unit.
    if (rule == Rule::verse && isProseLine(line.content(text)))
        return replace(s, e, lineBreakMarker + nl, s + 1 + nl.size());
    if (!atLineStart && lineEndsAtE)
        return paragraphBreak(text, s, e, before.count, after);
    // What remains has text after the selection on the same line, so the line is cut in two.
    return split(text, s, e, selection.length);
}

std::optional<EditorEdit> lineBreak(const QString &text, TextRange selection, qsizetype freshStart)
{
    const qsizetype a = selection.location;
    const qsizetype b = selection.length;
    if (a < 0 || b < 0 || a + b > text.size())
        return std::nullopt;
    if (!writesParagraphs(a, text, freshStart) || (b > 0 && !writesParagraphs(a + b, text, freshStart)))
        return std::nullopt;

    const QString nl = newline(text, a);
    const Line line = lineAt(a, text);
    const qsizetype restEnd = lineAt(a + b, text).contentsEnd;
    const bool restIsBlank = isBlank(text.mid(a + b, std::max<qsizetype>(0, restEnd - (a + b))));

    if (a != line.start) {
        // Inside or at the end of a prose line the marker replaces the selection; headings and
        // other lines get a paragraph break from returnKey.
        if (isProseLine(line.content(text)))
            return replace(a, a + b, lineBreakMarker + nl, a + 1 + nl.size());
        return returnKey(text, selection, Rule::prose, freshStart);
    }
    const EndingsBefore before = endingsBefore(a, text);
    // A marker needs prose above it to end. If there is none, or a marker already ends that line,
    // the key acts as Return, so a second line break in a row turns into a paragraph break.
    if (before.count == 0 || before.start == 0 || !isProseLine(lineContent(before.start, text).text)
        || breakMarker(before.start, text))
        return returnKey(text, selection, Rule::prose, freshStart);
    // The ending is already there, so only the marker is added to the line above and the caret
    // shifts by its one unit: in "one\ntwo" it goes from 4 to 5.
    if (before.count == 1 && !restIsBlank)
        return EditorEdit{TextRange(before.start, 0), lineBreakMarker, TextRange(a + 1, 0)};
    // The endings between the text above and the caret shrink to one marked ending, which turns a
    // paragraph break just made into a line break. With the caret at 5 after "one\n\n", the range
    // 3 to 5 is replaced.
    if (restIsBlank)
        return replace(before.start, a + b, lineBreakMarker + nl, before.start + 1 + nl.size());
    return returnKey(text, selection, Rule::prose, freshStart);
}

std::optional<EditorEdit> backspace(const QString &text, TextRange selection, qsizetype freshStart)
{
    const qsizetype a = selection.location;
    // A selection and a caret at the very start are not handled here.
    if (!selection.isEmpty() || a < 1 || a > text.size())
        return std::nullopt;
    const EndingsBefore before = endingsBefore(a, text);
    // Without an ending right before the caret, or with nothing above the endings, there is no
    // paragraph to join.
    if (before.count < 1 || before.start < 1)
        return std::nullopt;
    const QString current = lineAt(a, text).content(text);
    const QString previous = lineAt(before.start, text).content(text);
    const std::optional<TextRange> marker = breakMarker(before.start, text);

    if (before.count == 1) {
        // A single line ending is the plain key's, unless a break marker ends the line above.
        if (!marker)
            return std::nullopt;
        // Marker and ending go together, as a marker left behind would show up as a stray
        // backslash or spaces within the joined line.
        if (isProseLine(previous) && (isBlank(current) || isProseLine(current)) && !isProtected(a, text, freshStart))
            return replace(marker->location, a, QString(), marker->location);
        return std::nullopt;
    }
    if (isBlank(current)) {
        const qsizetype o = lineAt(a, text).contentsEnd;
        const EndingsAfter after = endingsAfter(o, text);
        // On a blank line in the middle of the text, fewer than two endings below mean that text
        // may follow at once, so the next line is looked at.
        if (o != text.size() && after.count < 2) {
            // A blank line directly above text is left to the plain key.
            if (after.count == 0 || !isBlank(lineAt(after.end, text).content(text)))
                return std::nullopt;
        }
        if (isBlank(previous))
            return std::nullopt;
    } else if (!isProseLine(current) || !isProseLine(previous)) {
        return std::nullopt;
    }
    // Both sides are tested, because the deletion joins the lines at its two ends.
    if (isProtected(a, text, freshStart) || isProtected(before.start, text, freshStart))
        return std::nullopt;
    // All the endings go in one key press, with a marker that ends the line above: in "one\n\ntwo"
    // a caret at 5 deletes 3 to 5 and leaves "onetwo".
    const qsizetype start = marker ? marker->location : before.start;
    return replace(start, a, QString(), start);
}

std::optional<EditorEdit> deleteForward(const QString &text, TextRange selection, qsizetype freshStart)
{
    const qsizetype a = selection.location;
    if (!selection.isEmpty() || a < 0 || a >= text.size())
        return std::nullopt;
    const Line line = lineAt(a, text);
    const qsizetype o = line.contentsEnd;
    const std::optional<TextRange> marker = breakMarker(o, text);
    // The caret must be at the end of the line's content or inside its marker; from the marker on,
    // the line counts as ended.
    if (a < o && (!marker || a < marker->location))
        return std::nullopt;
    const EndingsAfter after = endingsAfter(o, text);
    // Endings that close the text have nothing below them to join.
    if (after.count < 1 || after.end == text.size())
        return std::nullopt;
    const QString content = line.content(text);
    const QString next = lineAt(after.end, text).content(text);

    qsizetype start = a;
    if (after.count == 1) {
        // A single ending is taken only when a marker makes it a line break between two prose
        // lines.
        if (!marker || !isProseLine(content) || !isProseLine(next))
            return std::nullopt;
        start = marker->location;
    } else if (isBlank(content)) {
        // Runs of extra blank lines collapse.
        if (line.start != 0 && endingsBefore(line.start, text).count < 2)
            return std::nullopt;
        start = a;
    } else {
        if (!isProseLine(content) || !isProseLine(next))
            return std::nullopt;
        // A caret inside the marker still removes all of it, from the marker's start.
        start = marker ? std::min(marker->location, a) : a;
    }
    if (isProtected(a, text, freshStart) || isProtected(after.end, text, freshStart))
        return std::nullopt;
    return replace(start, after.end, QString(), start);
}

std::optional<QString> paragraphs(const QString &fromPlainText)
{
    QString text = fromPlainText;
    // CR LF has to go first; otherwise its two halves would become two line feeds and give an
    // empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    // Noted before the trailing empty lines are dropped, so that one final feed can be put back,
    // however many there were.
    const bool endsWithFeed = text.endsWith(u'\n');
    QStringList lines = text.split(u'\n');
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    if (lines.size() < 2)
        return std::nullopt;
    for (const QString &line : lines) {
        // A single blank, list or heading line refuses the whole text, so text that already has
        // empty lines between its paragraphs is not spread further.
        if (isBlank(line) || !isProseLine(line))
            return std::nullopt;
    }
    // "a\nb\n" becomes "a\n\nb\n": each line is now a paragraph of its own.
    QString result = lines.join(QStringLiteral("\n\n"));
    if (endsWithFeed)
        result += u'\n';
    return result;
}

} // namespace ParagraphEditing
