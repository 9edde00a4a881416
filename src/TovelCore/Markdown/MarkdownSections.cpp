/*
 * Turns the outline's headings into sections by pairing each heading line with the text below it,
 * and finds the section around an offset. Bodies overlap: a section's body includes the sections
 * of its deeper headings. Nothing is kept between calls, so every offset lookup builds the whole
 * list from the text again.
 */
#include "TovelCore/Markdown/MarkdownSections.h"

#include "TovelCore/Markdown/MarkdownOutline.h"
#include "TovelCore/Support/TextLines.h"

namespace MarkdownSections {

namespace {

// The line around `position` (any line terminator) and where its contents end.
struct Line {
    TextRange withTerminator;
    qsizetype contentsEnd;
};

Line lineAt(const QString &text, qsizetype position)
{
    const TextRange line = TextLines::lineRange(text, position);
    qsizetype contentsEnd = line.end();
    // Drops one terminator, CRLF as a unit: for "# A\r\n" at 0, contentsEnd goes from 5 to 4 to 3.
    if (contentsEnd > line.location && TextLines::isLineSeparator(text[contentsEnd - 1])) {
        --contentsEnd;
        if (text[contentsEnd] == QLatin1Char('\n') && contentsEnd > line.location
            && text[contentsEnd - 1] == QLatin1Char('\r'))
            --contentsEnd;
    }
    return {line, contentsEnd};
}

} // namespace

QList<MarkdownSection> sections(const QString &text)
{
    const QList<MarkdownOutlineItem> items = MarkdownOutline::items(text);
    QList<MarkdownSection> sections;
    sections.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const MarkdownOutlineItem &item = items[i];
        const Line line = lineAt(text, std::clamp<qsizetype>(item.location(), 0, text.size()));
        const qsizetype bodyStart = line.withTerminator.end();
        qsizetype bodyEnd = text.size();
        for (qsizetype j = i + 1; j < items.size(); ++j) {
            // Deeper headings do not end the body: with levels 2, 3, 2, the first section runs
            // through the second up to the third's line.
            if (items[j].level <= item.level) {
                bodyEnd = TextLines::lineRange(text, std::clamp<qsizetype>(items[j].location(), 0, text.size())).location;
                break;
            }
        }
        MarkdownSection section;
        section.index = int(i);
        section.level = item.level;
        section.title = item.title;
        section.heading = TextRange(line.withTerminator.location, std::max<qsizetype>(0, line.contentsEnd - line.withTerminator.location));
        // Two items on one line would put bodyEnd before bodyStart; the length then becomes 0.
        section.body = TextRange(bodyStart, std::max<qsizetype>(0, bodyEnd - bodyStart));
        sections.append(section);
    }
    return sections;
}

std::optional<MarkdownSection> section(qsizetype offset, const QString &text)
{
    std::optional<MarkdownSection> innermost;
    for (const MarkdownSection &candidate : sections(text)) {
        if (offset < candidate.heading.location || offset > candidate.body.end())
            continue;
        // At a sibling heading's first character the previous section matches too, as its end is
        // inclusive; the later heading wins.
        if (!innermost || candidate.heading.location > innermost->heading.location)
            innermost = candidate;
    }
    return innermost;
}

} // namespace MarkdownSections
