/*
 * Works out the edit that moves the caret out of a fenced code block. A chain of checks has to
 * pass first, with the plain text checks ahead of the one that asks for the Markdown context. The
 * blank line and the fence line are then replaced together, so that removing the line and placing
 * the caret form one edit.
 */
#include "TovelCore/Editing/CodeBlockExit.h"

#include "TovelCore/Markdown/MarkdownEditingContext.h"
#include "TovelCore/Support/TextLines.h"

namespace CodeBlockExit {

namespace {

// Line ranges carry their line break, so breaks have to count as blank; an empty view is blank
// too.
bool isBlankWithBreaks(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

// A closing fence without an info string: three or more backticks, or tildes, alone.
bool isClosingFence(QStringView line)
{
    const QStringView trimmed = line.trimmed();
    if (trimmed.size() < 3)
        return false;
    const QChar first = trimmed.front();
    if (first != u'`' && first != u'~')
        return false;
    return std::all_of(trimmed.begin(), trimmed.end(), [first](QChar c) { return c == first; });
}

} // namespace

std::optional<Result> apply(const QString &text, TextRange selection)
{
    const qsizetype caret = selection.location;
    if (!selection.isEmpty() || caret < 0 || caret > text.size())
        return std::nullopt;
    const TextRange caretLine = TextLines::lineRange(text, caret);
    if (!isBlankWithBreaks(QStringView(text).mid(caretLine.location, caretLine.length)))
        return std::nullopt;
    // Without a further line below the caret there is no fence to look at.
    if (caretLine.length == 0 || caretLine.end() >= text.size())
        return std::nullopt;
    const TextRange fenceLine = TextLines::lineRange(text, caretLine.end());
    if (!isClosingFence(QStringView(text).mid(fenceLine.location, fenceLine.length)))
        return std::nullopt;
    // A bare fence looks the same whether it opens or closes a block, so the text of the two lines
    // cannot settle it.
    if (!MarkdownEditingContext::isCodeBlock(text, caretLine.location))
        return std::nullopt;

    // Only the line feed is cut. A "\r" before it stays in `fence` and is counted in the caret
    // offset below.
    QString fence = fenceLine.of(text);
    if (fence.endsWith(u'\n'))
        fence.chop(1);
    // Stays true when the fence ends the text, so one line feed is enough. If text follows, a
    // second one makes the empty line for the caret. With the blank line at 10 and a fence of
    // three units, the caret lands at 14.
    bool blankAfter = true;
    if (fenceLine.end() < text.size()) {
        const TextRange after = TextLines::lineRange(text, fenceLine.end());
        blankAfter = isBlankWithBreaks(QStringView(text).mid(after.location, after.length));
    }
    const QString replacement = fence + (blankAfter ? QStringLiteral("\n") : QStringLiteral("\n\n"));
    return Result{TextRange::fromBounds(caretLine.location, fenceLine.end()), replacement,
                  TextRange(caretLine.location + fence.size() + 1, 0)};
}

} // namespace CodeBlockExit
