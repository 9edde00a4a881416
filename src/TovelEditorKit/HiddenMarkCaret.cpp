/*
 * Computes caret stops and deletion ranges over text whose Markdown marks are hidden, without
 * changing the text or the selection. The steps left and right skip a hidden run, cross one
 * grapheme and pass the result through settled(), which moves it out of a block prefix or back
 * before a hidden line-break backslash. The deletion functions measure the hidden run beside the
 * caret and use blockPrefix() to tell a block prefix from inline marks.
 */
#include "TovelEditorKit/HiddenMarkCaret.h"

#include "TovelCore/Support/Regex.h"
#include "TovelEditorKit/EditorAttributes.h"
#include "TovelEditorKit/VimText.h"
#include "TovelText/AttributedString.h"

namespace {

const Regex &blockPrefixPattern()
{
    // The outer group repeats, so nested heads such as "> - [ ] " count as one prefix. Bullets
    // need a space after them, so a hidden "**" at the start of a line does not match.
    static const Regex pattern(QStringLiteral(
        R"(^[ \t]*(#{1,6}[ \t]*|>[ \t]?(\[![^\]]*\][^\n]*)?|[-*+][ \t]+(\[[ xX]\][ \t]*)?|\d{1,9}[.)][ \t]+(\[[ xX]\][ \t]*)?)+$)"));
    return pattern;
}

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

} // namespace

namespace HiddenMarkCaret {

bool isHidden(qsizetype offset, const AttributedString &storage)
{
    // Callers rely on this check: they pass offsets such as -1 or the text length without testing
    // them first.
    if (offset < 0 || offset >= storage.length())
        return false;
    return storage.attribute(EditorAttribute::tovelHiddenMarker, offset).isValid();
}

bool hidesAnything(qsizetype near, const AttributedString &storage)
{
    return isHidden(near, storage) || isHidden(near - 1, storage);
}

// Steps by user-perceived characters, looking only near the offset: a finder over the whole note
// would cost a pass over all of it at every caret move.
qsizetype nextGrapheme(const QString &text, qsizetype offset)
{
    return VimText::characterEnd(text, offset);
}

qsizetype previousGrapheme(const QString &text, qsizetype offset)
{
    return VimText::characterBefore(text, offset);
}

std::optional<TextRange> blockPrefix(qsizetype offset, const AttributedString &storage)
{
    const QString &text = storage.string();
    offset = std::clamp<qsizetype>(offset, 0, text.size());
    // An offset of 0 is handled apart because lastIndexOf() takes -1 as the last character and
    // would search the whole text. In "ab\n## T", offset 3 finds the break at 2 and gives line
    // start 3.
    const qsizetype lineStart = offset == 0 ? 0 : text.lastIndexOf(u'\n', offset - 1) + 1;
    if (!isHidden(lineStart, storage))
        return std::nullopt;
    qsizetype end = lineStart;
    while (end < text.size() && text[end] != u'\n' && isHidden(end, storage))
        ++end;
    if (!blockPrefixPattern().matchesEntirely(text.mid(lineStart, end - lineStart)))
        return std::nullopt;
    return TextRange{lineStart, end - lineStart};
}

qsizetype beforeLineBreak(qsizetype offset, const AttributedString &storage)
{
    const QString &text = storage.string();
    if (offset <= 0 || offset > text.size())
        return offset;
    if (text[offset - 1] != u'\\' || !isHidden(offset - 1, storage))
        return offset;
    if (offset == text.size() || isLineEnd(text[offset]))
        return offset - 1;
    return offset;
}

qsizetype settled(qsizetype offset, const AttributedString &storage)
{
    // With "## " hidden at the start of the text, offsets 0, 1 and 2 all settle at 3.
    if (const std::optional<TextRange> prefix = blockPrefix(offset, storage);
        prefix && offset >= prefix->location && offset < prefix->end())
        return prefix->end();
    return beforeLineBreak(offset, storage);
}

std::optional<qsizetype> pastLineBreak(qsizetype from, const AttributedString &storage)
{
    const QString &text = storage.string();
    if (from < 0 || from + 1 >= text.size() || text[from] != u'\\' || !isHidden(from, storage))
        return std::nullopt;
    // A "\r\n" pair is crossed as one line ending, so the caret does not land between its two
    // units.
    if (text[from + 1] == u'\r')
        return from + 2 < text.size() && text[from + 2] == u'\n' ? from + 3 : from + 2;
    if (text[from + 1] == u'\n')
        return from + 2;
    return std::nullopt;
}

qsizetype right(qsizetype from, const AttributedString &storage)
{
    const QString &text = storage.string();
    qsizetype offset = std::clamp<qsizetype>(from, 0, text.size());
    // In "a**b**" with hidden marks, a caret at 1 skips to 3 and then crosses "b" to 4. At the end
    // of the text there is no grapheme left to cross.
    while (offset < text.size() && isHidden(offset, storage))
        ++offset;
    if (offset < text.size())
        offset = nextGrapheme(text, offset);
    return settled(offset, storage);
}

qsizetype left(qsizetype from, const AttributedString &storage)
{
    const QString &text = storage.string();
    qsizetype offset = std::clamp<qsizetype>(from, 0, text.size());
    if (offset > 0) {
        // In "ab\n## T" a caret at 6 goes back over the prefix to 3 and then over the line break
        // to 2. If the prefix opens the text, the walk ends at 0 and settled() returns the caret
        // to where it was.
        while (offset > 0 && isHidden(offset - 1, storage))
            --offset;
        if (offset > 0)
            offset = previousGrapheme(text, offset);
    }
    return settled(offset, storage);
}

std::optional<TextRange> backspaceRange(qsizetype at, const AttributedString &storage)
{
    const QString &text = storage.string();
    if (at < 1 || at > text.size() || !isHidden(at - 1, storage))
        return std::nullopt;
    qsizetype runStart = at - 1;
    while (runStart > 0 && isHidden(runStart - 1, storage))
        --runStart;
    // A prefix is removed from its start up to the caret: "## Title" at 3 gives {0, 3}. For other
    // marks the grapheme before the run goes and the marks stay.
    if (const std::optional<TextRange> prefix = blockPrefix(at, storage); prefix && prefix->location == runStart)
        return TextRange{runStart, at - runStart};
    if (runStart > 0) {
        const qsizetype start = previousGrapheme(text, runStart);
        return TextRange{start, runStart - start};
    }
    // The hidden run opens the text and is no block prefix, so the key is taken with nothing to
    // delete.
    return TextRange{at, 0};
}

std::optional<TextRange> forwardDeleteRange(qsizetype at, const AttributedString &storage)
{
    const QString &text = storage.string();
    if (at < 0 || at >= text.size() || !isHidden(at, storage))
        return std::nullopt;
    qsizetype runEnd = at;
    while (runEnd < text.size() && isHidden(runEnd, storage))
        ++runEnd;
    if (runEnd == text.size())
        return TextRange{at, 0};
    const qsizetype next = nextGrapheme(text, runEnd);
    // Joining the next line also removes its prefix, which would otherwise end up in the middle of
    // a line. In "**a**\n## T" at 3 the range is {5, 4}.
    if (text[runEnd] == u'\n' && next == runEnd + 1) {
        if (const std::optional<TextRange> prefix = blockPrefix(runEnd + 1, storage); prefix && prefix->location == runEnd + 1)
            return TextRange{runEnd, 1 + prefix->length};
    }
    return TextRange{runEnd, next - runEnd};
}

std::optional<EmptyPair> emptyPair(qsizetype around, const QString &text)
{
    static const InlineMark order[] = {InlineMark::bold, InlineMark::strikethrough, InlineMark::highlight,
                                       InlineMark::underline, InlineMark::italic, InlineMark::code};
    if (around < 0 || around > text.size())
        return std::nullopt;
    const QStringView view(text);
    for (const InlineMark &mark : order) {
        const qsizetype start = around - mark.opening.size();
        if (start < 0 || view.mid(start, mark.opening.size()) != mark.opening)
            continue;
        if (view.mid(around, mark.closing.size()) != mark.closing || around + mark.closing.size() > text.size())
            continue;
        // For "****" with the offset at 2, the bold pair covers start 0 and length 4.
        return EmptyPair{{start, mark.opening.size() + mark.closing.size()}, mark};
    }
    return std::nullopt;
}

bool overtypes(const QString &typed, qsizetype at, const AttributedString &storage)
{
    // isHidden() must come before the index, since it rejects offsets outside the text.
    return typed.size() == 1 && isHidden(at, storage) && storage.string()[at] == typed[0];
}

} // namespace HiddenMarkCaret
