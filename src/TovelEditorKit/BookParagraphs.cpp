/*
 * Turns Markdown source into book-style paragraph attributes written to a text storage, keeping no
 * state between calls. The styling pass walks the paragraphs of a scope, sorts each into blank,
 * scene break, prose or other, and sets indents, heights and spacing accordingly. Those choices
 * look at neighbouring text: an indent depends on what comes before, a blank line's height on both
 * sides. That is why an edited range can be widened over the surrounding blank paragraphs before
 * restyling.
 */
#include "TovelEditorKit/BookParagraphs.h"

#include "TovelCore/Editing/ParagraphEditing.h"
#include "TovelCore/Support/TextLines.h"
#include "TovelEditorKit/EditorFocusPainter.h"
#include "TovelText/Font.h"
#include "TovelText/TextStorage.h"

#include <cmath>

namespace BookParagraphs {

namespace {

// Takes in vertical tab, form feed, next line (0x85) and the Unicode line and paragraph separators
// as well as line feed and carriage return.
bool isLineEnding(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x0A && u <= 0x0D) || u == 0x85 || u == 0x2028 || u == 0x2029;
}

QString trimmedOfLineEndings(const QString &text)
{
    // Strips line endings from both ends but keeps spaces, so "* * *\r\n" becomes "* * *". Both
    // loops stop when the bounds meet, so text made only of endings gives an empty string.
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isLineEnding(text.at(start)))
        ++start;
    while (end > start && isLineEnding(text.at(end - 1)))
        --end;
    return text.sliced(start, end - start);
}

// Narrower than isLineEnding: the backward scans in indent split lines at these two characters
// alone.
bool isFeedOrReturn(QChar c)
{
    return c == u'\n' || c == u'\r';
}

// Calls `visit` with each paragraph touching [location, end): the first may start
// before `location`.
template<class Visit> void forEachParagraph(const QString &source, qsizetype location, qsizetype end, Visit visit)
{
    // The body runs before the bound is tested, so the paragraph at `location` is visited even for
    // an empty range. Callers rule that case out first.
    qsizetype position = std::max<qsizetype>(location, 0);
    do {
        const TextRange paragraph = TextLines::paragraphRange(source, position);
        // An empty paragraph would leave the position where it is and the loop would never end.
        if (paragraph.length == 0)
            return;
        visit(paragraph);
        position = paragraph.end();
    } while (position < end);
}

} // namespace

bool isBlank(const QString &text) { return ParagraphEditing::isBlank(text); }

bool isSceneBreak(const QString &text)
{
    QString rest = text;
    rest.remove(u' ');
    rest.remove(u'\t');
    // "* * *" shrinks to "***" and passes, "**" does not. The size test also keeps front() from
    // being called on an empty string.
    if (rest.size() <= 2)
        return false;
    const QChar first = rest.front();
    if (first != u'*' && first != u'_' && first != u'#')
        return false;
    // Mixed marks such as "*_*" fail here, and so does a line ending still in the text, which is
    // why callers trim it first.
    return std::all_of(rest.begin(), rest.end(), [first](QChar c) { return c == first; });
}

bool previousIsProse(qsizetype position, const QString &source)
{
    qsizetype p = std::min(position, source.size());
    while (p > 0) {
        // The character at p - 1 belongs to the preceding paragraph, and p then moves to that
        // paragraph's start. Each turn therefore goes back at least one character, and the loop
        // ends at 0.
        const TextRange paragraph = TextLines::paragraphRange(source, p - 1);
        p = paragraph.location;
        const QString text = paragraph.of(source);
        if (isBlank(text))
            continue;
        if (isSceneBreak(trimmedOfLineEndings(text)))
            return false;
        return EditorFocusPainter::isProse(text);
    }
    return false;
}

qreal indent(qsizetype paragraphStart, const QString &source, const Font &body, bool indentFirst)
{
    const qsizetype p = paragraphStart;
    if (p > 0 && p <= source.size() && isFeedOrReturn(source.at(p - 1))) {
        qsizetype runStart = p;
        // The whole run of feeds and returns is skipped, so "\r\n" counts as one break. In "one
        // \ntwo" the paragraph starts at 6, the run at 5 and the line at 0; "one  " ends in two
        // spaces, so the indent is 0.
        while (runStart > 0 && isFeedOrReturn(source.at(runStart - 1)))
            --runStart;
        qsizetype lineStart = runStart;
        while (lineStart > 0 && !isFeedOrReturn(source.at(lineStart - 1)))
            --lineStart;
        const QStringView line = QStringView(source).sliced(lineStart, runStart - lineStart);
        if (line.endsWith(QLatin1String("  ")) || line.endsWith(u'\\'))
            return 0;
    }
    if (!indentFirst && !previousIsProse(p, source))
        return 0;
    // A 15-point body gives 22.5, which rounds away from zero to 23; 16 points give 24.
    return std::round(body.pointSize() * 1.5);
}

bool holdsALine(TextRange blank, const QString &source)
{
    const qsizetype l = blank.location;
    if (l <= 0 || l > source.size())
        return false;
    const ParagraphEditing::EndingsBefore endings = ParagraphEditing::endingsBefore(l, source);
    const qsizetype s = endings.start;
    // A single ending right after a backslash that breakMarker accepts keeps the line's height,
    // whatever follows it.
    if (endings.count == 1 && s > 0 && source.at(s - 1) == u'\\' && ParagraphEditing::breakMarker(s, source))
        return true;
    // In "a\n\n\n\nb" the blanks start at 2, 3 and 4. The one at 2 follows "a" and the one at 4
    // precedes "b", so only the one at 3 has blanks on both sides and returns true.
    if (!isBlank(TextLines::paragraphRange(source, l - 1).of(source)))
        return false;
    if (blank.end() >= source.size())
        return false;
    return isBlank(TextLines::paragraphRange(source, blank.end()).of(source));
}

TextRange reach(TextRange edited, const QString &source)
{
    const qsizetype length = source.size();
    qsizetype start = std::clamp<qsizetype>(edited.location, 0, length);
    while (start > 0) {
        const TextRange paragraph = TextLines::paragraphRange(source, start - 1);
        if (!isBlank(paragraph.of(source)))
            break;
        start = paragraph.location;
    }
    // A negative length counts as zero, and the end can't fall before the widened start.
    qsizetype end = std::clamp<qsizetype>(edited.location + std::max<qsizetype>(edited.length, 0), start, length);
    while (end < length) {
        const TextRange paragraph = TextLines::paragraphRange(source, end);
        if (paragraph.length == 0)
            break;
        // The end moves before the blank test, so the first paragraph with text is included: its
        // indent depends on what precedes it. An empty edit at 2 in "a\n\n\nb" reaches from 2 to
        // 5.
        end = paragraph.end();
        if (!isBlank(paragraph.of(source)))
            break;
    }
    return TextRange(start, std::max<qsizetype>(end - start, 0));
}

void resetBlankLines(TextRange range, const QString &source, TextStorage &storage, const ParagraphStyle &style)
{
    const qsizetype end = std::min(source.size(), range.end());
    if (range.location >= end)
        return;
    forEachParagraph(source, range.location, end, [&](TextRange paragraph) {
        // The storage can be shorter than the source; a paragraph running past its end is left
        // out.
        if (isBlank(paragraph.of(source)) && paragraph.end() <= storage.length())
            storage.addAttribute(TextAttribute::paragraphStyle, style, paragraph);
    });
}

void apply(TextStorage &storage, const QString &source, TextRange scope, const Font &body, bool indentFirst, qreal pitch)
{
    if (source.isEmpty())
        return;
    const qsizetype end = std::min(source.size(), scope.end());
    if (scope.location >= end)
        return;
    forEachParagraph(source, scope.location, end, [&](TextRange paragraph) {
        if (paragraph.end() > storage.length())
            return;
        const QString text = paragraph.of(source);
        // Starting from the stored style keeps the fields not set below, such as those from an
        // earlier styling pass.
        ParagraphStyle style = storage.attribute(TextAttribute::paragraphStyle, paragraph.location).paragraphStyle().value_or(ParagraphStyle());
        if (isBlank(text)) {
            // The caret on an empty line sits where typing will start.
            style.firstLineHeadIndent = indent(paragraph.location, source, body, indentFirst);
            // A blank paragraph that ends the source keeps its height, since typing continues
            // there; holdsALine would answer false for it.
            if (paragraph.end() < source.size() && !holdsALine(paragraph, source)) {
                style.minimumLineHeight = blankHeight;
                style.maximumLineHeight = blankHeight;
                style.lineSpacing = 0;
                style.paragraphSpacing = 0;
                style.paragraphSpacingBefore = 0;
            } else {
                // The style may still carry blankHeight from an earlier pass, so both limits are
                // written back to 0.
                style.minimumLineHeight = 0;
                style.maximumLineHeight = 0;
            }
        } else if (isSceneBreak(trimmedOfLineEndings(text))) {
            style.alignment = TextAlignment::center;
            style.firstLineHeadIndent = 0;
            style.paragraphSpacingBefore = pitch;
            style.paragraphSpacing = pitch;
        } else if (EditorFocusPainter::isProse(text)) {
            style.firstLineHeadIndent = indent(paragraph.location, source, body, indentFirst);
        } else {
            // Leaves the walk's current paragraph without writing anything; the walk itself goes
            // on.
            return;
        }
        storage.addAttribute(TextAttribute::paragraphStyle, style, paragraph);
    });
}

} // namespace BookParagraphs
