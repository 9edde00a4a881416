/*
 * Decides, after an edit, which range of the text can be re-styled alone, answering nothing when
 * the whole text must be done. An edit is first reduced to one changed range, which blockGroup
 * widens to the nearest blank lines. The census then supplies what cannot be seen from that group:
 * reference lines, HTML lines and fence offsets. rangeAfterEdit keeps a caller's census in step by
 * recounting only the touched lines, range builds a fresh census and goes the same way, and
 * rangeByFullScan scans both texts instead. Both routes end in localGroup, which weighs the group
 * against the frontmatter and the fences.
 */
#include "TovelCore/Markdown/IncrementalHighlightScope.h"

#include "TovelCore/Support/Regex.h"

#include <cstring>

namespace IncrementalHighlightScope {

namespace {

const Regex &referencePattern()
{
    // Built on the first call and shared from then on; C++ makes the initialisation of a local
    // static safe across threads.
    static const Regex pattern(QStringLiteral(R"((?m)^ {0,3}\[[^\]\n]*\]:)"));
    return pattern;
}

const Regex &htmlPattern()
{
    static const Regex pattern(QStringLiteral("(?m)^<"));
    return pattern;
}

const Regex &fencePattern()
{
    // The match includes the indentation, so its location is the start of the line and not of the
    // marks. The comparisons with line starts and line ends in the census updates depend on that.
    static const Regex pattern(QStringLiteral("(?m)^ {0,3}(```|~~~)"));
    return pattern;
}

bool containsFenceMarks(QStringView text)
{
    return text.contains(QLatin1String("```")) || text.contains(QLatin1String("~~~"));
}

QList<qsizetype> fenceOffsets(const QString &text, TextRange span)
{
    QList<qsizetype> offsets;
    for (const Regex::Match &match : fencePattern().matches(text, span))
        offsets.append(match.range().location);
    return offsets;
}

bool startsWithFrontmatterMark(const QString &text)
{
    return text.startsWith(QLatin1String("---"));
}

// The checks shared by both forms of the decision, once the document-wide facts are known.
std::optional<TextRange> localGroup(const QString &now, TextRange changed, const QList<qsizetype> &fences)
{
    const TextRange group = blockGroup(changed, now);
    // A group as long as the text saves nothing, so it is answered like a refusal.
    if (group.length >= now.size())
        return std::nullopt;
    if (startsWithFrontmatterMark(now) && overlapsFrontmatter(group, now))
        return std::nullopt;
    // Fence lines are taken to open and close in turn, so an odd number before the group means a
    // block is still open there. With fences at 0, 30 and 60, a group at 40 to 50 has two before
    // it and passes, while one at 70 to 80 has three and is refused.
    qsizetype before = 0;
    for (qsizetype fence : fences) {
        if (fence < group.location)
            ++before;
        else if (fence < group.end())
            return std::nullopt; // a fence line inside the group
    }
    if (before % 2 != 0)
        return std::nullopt; // the group begins inside a fenced block
    return group;
}

std::optional<TextRange> changedLocally(const std::optional<QString> &old, const QString &now)
{
    if (!old || *old == now)
        return std::nullopt;
    const auto changed = changedRange(*old, now);
    if (!changed || changed->length > largestLocalEdit)
        return std::nullopt;
    return changed;
}

} // namespace

Census Census::of(const QString &text)
{
    return count(text, TextRange(0, text.size()));
}

Census Census::count(const QString &text, TextRange span)
{
    Census census;
    span = span.clamped(text.size());
    if (span.isEmpty())
        return census;
    const QStringView under = QStringView(text).mid(span.location, span.length);
    // A plain search rules out most spans before the pattern runs: no line can match without these
    // two characters. The same holds for the two tests below.
    if (under.contains(QLatin1String("]:")))
        census.referenceLines = int(referencePattern().numberOfMatches(text, span));
    if (under.contains(QLatin1Char('<')))
        census.htmlLines = int(htmlPattern().numberOfMatches(text, span));
    if (containsFenceMarks(under))
        census.fences = fenceOffsets(text, span);
    return census;
}

Census Census::updated(const QString &old, const QString &now, TextRange changed) const
{
    const auto [oldLines, newLines] = touchedLines(old, now, changed.location, now.size() - changed.end());
    const Census removed = count(old, oldLines);
    const Census added = count(now, newLines);
    Census result;
    // Counts need no positions, so taking off the touched lines as they were and adding them as
    // they are is enough.
    result.referenceLines = referenceLines - removed.referenceLines + added.referenceLines;
    result.htmlLines = htmlLines - removed.htmlLines + added.htmlLines;
    const qsizetype delta = now.size() - old.size();
    // Kept fences, then recounted ones, then moved ones: this order leaves the list ascending. If
    // the text grew from 100 to 103 characters, a fence at 60 behind the touched lines moves to
    // 63.
    for (qsizetype fence : fences)
        if (fence < oldLines.location)
            result.fences.append(fence);
    result.fences.append(added.fences);
    for (qsizetype fence : fences)
        if (fence >= oldLines.end())
            result.fences.append(fence + delta);
    return result;
}

Census Census::updatedAcross(const QString &now, TextRange changed, QStringView replaced) const
{
    // The lines the edit touched, as they read before it: the same line start, and after the
    // replaced characters the same rest of the line as now.
    const qsizetype lineStart = changed.location == 0 ? 0 : now.lastIndexOf(QLatin1Char('\n'), changed.location - 1) + 1;
    // The search starts at the end of the edit, so when the edit ends in a line feed the line
    // after it counts as touched too.
    const qsizetype feed = now.indexOf(QLatin1Char('\n'), changed.end());
    const qsizetype lineEnd = feed >= 0 ? feed + 1 : now.size();
    QString oldLines = QStringView(now).mid(lineStart, changed.location - lineStart).toString();
    oldLines += replaced;
    oldLines += QStringView(now).mid(changed.end(), lineEnd - changed.end());
    // Offsets here are relative to the rebuilt lines, so only the two counts of this census are
    // used.
    const Census removed = of(oldLines);
    const Census added = count(now, TextRange::fromBounds(lineStart, lineEnd));
    Census result;
    result.referenceLines = referenceLines - removed.referenceLines + added.referenceLines;
    result.htmlLines = htmlLines - removed.htmlLines + added.htmlLines;
    const qsizetype delta = changed.length - replaced.size();
    // An end in old positions, as the stored fences still are. Typing X into "ab\ncd\nef" at 4
    // rebuilds "cd\n" from line start 3, giving 6; a fence at 6 or later moves by 1.
    const qsizetype oldLinesEnd = lineStart + oldLines.size();
    for (qsizetype fence : fences)
        if (fence < lineStart)
            result.fences.append(fence);
    result.fences.append(added.fences);
    for (qsizetype fence : fences)
        if (fence >= oldLinesEnd)
            result.fences.append(fence + delta);
    return result;
}

std::optional<TextRange> changedRange(const QString &from, const QString &to)
{
    const qsizetype fromLength = from.size();
    const qsizetype toLength = to.size();
    const qsizetype shorter = std::min(fromLength, toLength);
    const QChar *a = from.constData();
    const QChar *b = to.constData();
    // Whole blocks are compared with memcmp first: the texts are as long as the note and alike
    // but for the edit, and a character loop over megabytes showed in every keystroke.
    constexpr qsizetype block = 2048;
    qsizetype prefix = 0;
    // Strings sharing one buffer have the same characters up to the shorter length, so nothing
    // need be compared.
    if (a != b) {
        while (prefix + block <= shorter && std::memcmp(a + prefix, b + prefix, block * sizeof(QChar)) == 0)
            prefix += block;
    } else {
        prefix = shorter;
    }
    while (prefix < shorter && a[prefix] == b[prefix])
        ++prefix;
    if (prefix == fromLength && prefix == toLength)
        return TextRange(toLength, 0);
    // The texts may part between the halves of a surrogate pair, as when one emoji replaces
    // another with the same first half. Stepping back puts the whole pair in the range.
    if (prefix > 0 && prefix < toLength && b[prefix].isLowSurrogate())
        --prefix;
    qsizetype suffix = 0;
    // The suffix may not reach into the prefix. For "aa" becoming "aaa" the prefix is 2 and the
    // limit 0, which gives the range at 2 of length 1; without the limit the repeated letters
    // would count twice.
    const qsizetype suffixLimit = shorter - prefix;
    while (suffix + block <= suffixLimit
           && std::memcmp(a + fromLength - suffix - block, b + toLength - suffix - block, block * sizeof(QChar)) == 0)
        suffix += block;
    while (suffix < suffixLimit && a[fromLength - 1 - suffix] == b[toLength - 1 - suffix])
        ++suffix;
    // Here the suffix begins with a second half whose first half changed, so that half is given
    // back to the range.
    if (suffix > 0 && b[toLength - suffix].isLowSurrogate())
        --suffix;
    return TextRange(prefix, toLength - prefix - suffix);
}

TextRange blockGroup(TextRange around, const QString &text)
{
    qsizetype start = 0;
    if (around.location >= 2) { // a blank line must fit wholly before the location
        // Only two adjacent line feeds separate groups; a line holding spaces does not, which
        // merely makes the group larger. In "a\n\nb\n\nc" a change of "b" at 3 finds 1 and 4, so
        // the group runs from 2 to 6, with the empty line's own feed at its front.
        const qsizetype found = text.lastIndexOf(QLatin1String("\n\n"), around.location - 2);
        if (found >= 0)
            start = found + 1;
    }
    qsizetype end = text.size();
    const qsizetype e = std::min<qsizetype>(text.size(), around.end());
    if (e < text.size()) {
        const qsizetype found = text.indexOf(QLatin1String("\n\n"), e);
        if (found >= 0)
            end = found + 2;
    }
    return TextRange(start, std::max<qsizetype>(0, end - start));
}

bool overlapsFrontmatter(TextRange range, const QString &text)
{
    if (!startsWithFrontmatterMark(text))
        return false;
    // An unclosed frontmatter reaches to the end of the text. Otherwise it ends after the three
    // closing dashes: in "---\na: 1\n---\nb" the mark is found at 8 and the end is 12.
    const qsizetype close = text.indexOf(QLatin1String("\n---"), 3);
    const qsizetype end = close >= 0 ? close + 4 : text.size();
    return range.location < end;
}

std::pair<TextRange, TextRange> touchedLines(const QString &old, const QString &now, qsizetype prefix, qsizetype suffix)
{
    const qsizetype p = std::max<qsizetype>(0, std::min({prefix, old.size(), now.size()}));
    // One line start serves both texts, since they agree before the prefix. Zero is handled apart
    // because lastIndexOf takes -1 as a search from the end of the string.
    const qsizetype lineStart = p == 0 ? 0 : now.lastIndexOf(QLatin1Char('\n'), p - 1) + 1;
    auto endFrom = [](const QString &text, qsizetype from) {
        from = std::clamp<qsizetype>(from, 0, text.size());
        const qsizetype feed = text.indexOf(QLatin1Char('\n'), from);
        return feed >= 0 ? feed + 1 : text.size();
    };
    // The unchanged tail begins here in the old text, and the line it begins in is included up to
    // and with its line feed.
    const qsizetype oldEnd = endFrom(old, old.size() - suffix);
    const qsizetype newEnd = endFrom(now, now.size() - suffix);
    return {TextRange(lineStart, std::max<qsizetype>(0, oldEnd - lineStart)),
            TextRange(lineStart, std::max<qsizetype>(0, newEnd - lineStart))};
}

std::optional<TextRange> rangeAfterEdit(Census &census, const QString &now, TextRange changed, QStringView replaced)
{
    const Census before = census;
    // Updated ahead of the returns below, so a refused edit still leaves the census ready for the
    // next one; the copy above keeps the old counts for comparison.
    census = census.updatedAcross(now, changed, replaced);
    // Identical texts restyle whole, as when compared.
    if (changed.length > largestLocalEdit || replaced == QStringView(now).mid(changed.location, changed.length))
        return std::nullopt;
    // The text before the edit differs from `now` inside the edit alone.
    bool frontmatterBefore = startsWithFrontmatterMark(now);
    // Only an edit starting within the first three characters can make or break the opening mark.
    // Three characters from behind the edit are enough to rebuild the old start: deleting the
    // first dash of "---" leaves "--", and the "-" put back gives "---" again, so the two states
    // differ.
    if (changed.location < 3) {
        QString start = now.left(changed.location);
        start += replaced;
        start += QStringView(now).mid(changed.end(), 3);
        frontmatterBefore = startsWithFrontmatterMark(start);
    }
    // Old and new counts both matter: removing the last definition changes links elsewhere just as
    // adding the first one does.
    if (before.referenceLines > 0 || census.referenceLines > 0 || before.htmlLines > 0 || census.htmlLines > 0
        || before.fences.size() != census.fences.size() || frontmatterBefore != startsWithFrontmatterMark(now))
        return std::nullopt;
    return localGroup(now, changed, census.fences);
}

std::optional<TextRange> range(const std::optional<QString> &old, const QString &now)
{
    const auto changed = changedLocally(old, now);
    if (!changed)
        return std::nullopt;
    Census census = Census::of(*old);
    // The replaced length is the new length less the growth: if 10 characters became 12 and the
    // changed range is 5 long, it stood for 3.
    const qsizetype replaced = changed->length - (now.size() - old->size());
    return rangeAfterEdit(census, now, *changed, QStringView(*old).mid(changed->location, replaced));
}

std::optional<TextRange> rangeByFullScan(const std::optional<QString> &old, const QString &now)
{
    const auto changed = changedLocally(old, now);
    if (!changed)
        return std::nullopt;
    auto hasReferences = [](const QString &text) {
        return text.contains(QLatin1String("]:")) && referencePattern().matchesIn(text);
    };
    auto hasHtml = [](const QString &text) {
        return text.startsWith(QLatin1Char('<')) || text.contains(QLatin1String("\n<"));
    };
    auto fences = [](const QString &text) {
        return containsFenceMarks(text) ? fenceOffsets(text, TextRange(0, text.size())) : QList<qsizetype>();
    };
    const QList<qsizetype> newFences = fences(now);
    // Equal fence counts do not show that the fences stayed in place; localGroup still refuses a
    // group that holds one or begins after an odd number.
    if (hasReferences(*old) || hasReferences(now) || hasHtml(*old) || hasHtml(now)
        || fences(*old).size() != newFences.size() || startsWithFrontmatterMark(*old) != startsWithFrontmatterMark(now))
        return std::nullopt;
    return localGroup(now, *changed, newFences);
}

} // namespace IncrementalHighlightScope
