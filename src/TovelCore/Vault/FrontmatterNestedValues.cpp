// The nested half of FrontmatterCodec: reading and editing below a top-level key.
#include "TovelCore/Vault/FrontmatterCodec.h"
#include "TovelCore/Vault/FrontmatterOutline.h"

#include "TovelCore/Support/TextLines.h"

#include <algorithm>

namespace FrontmatterCodec {

namespace {

// Keeps a line's number in the raw block next to its text, so a line handed down through nested
// groups can still be traced back to the place an edit has to touch.
struct NumberedLine {
    qsizetype index; // in the whole raw block, the opening delimiter being 0
    QString text;
    // Read once: every level of a deep map looks at each line below it again, and a line nested
    // thousands of levels deep is mostly indentation.
    int indent = 0;
    QString trimmedText;

    // Trimmed past the spaces and tabs the indent counts, which need no look at their class.
    NumberedLine(qsizetype at, const QString &line)
        : index(at), text(line), indent(indentWidth(line)), trimmedText(trimmed(QStringView(line).mid(indent)))
    {
    }
};

// `line` is the index of the leaf's key line in the raw block, which its path alone does not give.
struct LocatedLeaf {
    NestedLeaf leaf;
    qsizetype line;
};

// The two members belong together: each leaf's `line` indexes `blockLines`, so they must come from
// the same raw text.
struct Located {
    QStringList blockLines;
    QList<LocatedLeaf> leaves;
};

// Expects text that is already trimmed; an indented comment passed in untrimmed would count as
// content.
bool isContent(const QString &trimmedLine)
{
    return !trimmedLine.isEmpty() && !trimmedLine.startsWith(u'#');
}

// Reads one level of a map and calls itself for the levels below. Absent means this level is not a
// map, while an empty list means it has no content. Under "author" the lines "  name: Ann", "
// address:" and "    city: Oslo" give m = 2 and two groups; "address" has no value but a child, so
// the second call yields author.address.city beside author.name.
std::optional<QList<LocatedLeaf>> walk(const QList<NumberedLine> &lines, const QStringList &prefix)
{
    // The smallest indentation of a content line marks this level's keys. Comments and blank lines
    // don't count, or a comment at the left margin would pull the level down to 0 and leave no key
    // at it.
    int m = -1;
    for (const NumberedLine &line : lines) {
        if (isContent(line.trimmedText))
            m = m < 0 ? line.indent : std::min(m, line.indent);
    }
    if (m < 0)
        return QList<LocatedLeaf>();

    struct Group {
        NumberedLine head;
        QList<NumberedLine> children;
    };
    QList<Group> groups;
    for (const NumberedLine &line : lines) {
        const QString &t = line.trimmedText;
        if (t.isEmpty())
            continue;
        // A comment never starts a group, whatever its indentation; it joins the children of the
        // key above, where the content filter passes over it.
        if (line.indent <= m && !t.startsWith(u'#'))
            groups.append(Group{line, {}});
        else if (!groups.isEmpty())
            groups.last().children.append(line);
    }

    QList<LocatedLeaf> leaves;
    for (const Group &group : std::as_const(groups)) {
        const QString &t = group.head.trimmedText;
        // One list item or one line without a key colon rejects the whole level, not just that
        // line; the caller then shows the parent key as a single leaf, or reports no map at the
        // top.
        if (t == u"-" || t.startsWith(u"- "))
            return std::nullopt;
        const auto colon = nestedKeyColon(t);
        if (!colon)
            return std::nullopt;
        const QString key = trimmed(QStringView(t).left(*colon));
        if (key.isEmpty())
            return std::nullopt;
        const QString value = trimmed(QStringView(t).mid(*colon + 1));
        QStringList path = prefix;
        path.append(key);
        QStringList content;
        for (const NumberedLine &child : group.children) {
            if (isContent(child.trimmedText))
                content.append(child.trimmedText);
        }
        const auto leaf = [&](QString leafValue, bool editable) {
            leaves.append(LocatedLeaf{NestedLeaf{path, std::move(leafValue), editable}, group.head.index});
        };
        // The text of a block scalar stands on the lines below the header, so a rewrite of the key
        // line alone could not change it; hence read-only.
        if (!value.isEmpty() && isBlockScalarHeader(value)) {
            leaf(content.join(QLatin1Char(' ')), false);
        } else if (!value.isEmpty()) {
            // Editable only with no content below: setting a value rewrites just the key line, and
            // continuation lines left behind would attach themselves to the new value.
            leaf(scalarValue(value), content.isEmpty());
        } else if (content.isEmpty()) {
            // A key with nothing after it is an empty leaf that can be filled in.
            leaf(QString(), true);
        } else if (path.size() >= nestingDepthLimit) {
            // The path counts the top-level key, so this bounds the recursion at
            // `nestingDepthLimit` names however deep the block goes.
            leaves.append(LocatedLeaf{NestedLeaf{path, content.join(QLatin1Char(' ')), false, true}, group.head.index});
        } else if (const auto deeper = walk(group.children, path)) {
            leaves.append(*deeper);
        } else {
            const bool allItems = std::all_of(content.cbegin(), content.cend(),
                                              [](const QString &c) { return c.startsWith(u"- "); });
            // Items "- a" and "- b" become "[a, b]", the same form `foldedValue` gives a top-level
            // list. A mix of items and other lines falls through to plain joined text.
            if (allItems) {
                QStringList items;
                for (const QString &c : std::as_const(content))
                    items.append(c.mid(2));
                leaf(QLatin1Char('[') + items.join(QStringLiteral(", ")) + QLatin1Char(']'), false);
            } else {
                leaf(content.join(QLatin1Char(' ')), false);
            }
        }
    }
    return leaves;
}

// The located leaves of a keyed segment that starts at `start` in the raw block, or absent when
// it holds no nested map.
std::optional<QList<LocatedLeaf>> segmentLeaves(const FrontmatterSegment &segment, qsizetype start)
{
    // Text after the top-level colon means a scalar, so whatever follows it is not a map.
    if (!inlineValue(segment.lines.first()).isEmpty())
        return std::nullopt;
    QList<NumberedLine> numbered;
    numbered.reserve(segment.lines.size() - 1);
    for (qsizetype i = 1; i < segment.lines.size(); ++i)
        numbered.append(NumberedLine(start + i, segment.lines[i]));
    auto leaves = walk(numbered, {*segment.key});
    if (!leaves || leaves->isEmpty())
        return std::nullopt;
    return leaves;
}

// Finds the first segment of `key` and gives its leaves line numbers that fit the whole block.
// When that segment holds no map the search ends there; later segments of the same key are not
// tried.
std::optional<Located> located(const QString &key, const std::optional<QString> &raw)
{
    const auto inner = innerLines(raw);
    if (!inner)
        return std::nullopt;
    const QList<FrontmatterSegment> parts = segments(*inner);
    if (parts.isEmpty())
        return std::nullopt;
    qsizetype start = 1;
    for (const FrontmatterSegment &segment : parts) {
        if (segment.key && *segment.key == key) {
            const auto leaves = segmentLeaves(segment, start);
            if (!leaves)
                return std::nullopt;
            return Located{TextLines::split(*raw), *leaves};
        }
        start += segment.lines.size();
    }
    return std::nullopt;
}

// The pointer leads into `found` and is valid only while that lives. Of leaves with equal paths
// the first in the block is taken.
const LocatedLeaf *findLeaf(const Located &found, const QStringList &path)
{
    for (const LocatedLeaf &leaf : found.leaves) {
        if (leaf.leaf.path == path)
            return &leaf;
    }
    return nullptr;
}

} // namespace

std::optional<qsizetype> nestedKeyColon(const QString &line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] != u':')
            continue;
        if (i == line.size() - 1 || line[i + 1] == u' ' || line[i + 1] == u'\t')
            return i;
    }
    return std::nullopt;
}

// Covers more than the line feed at which the codec splits, so `settingNestedValue` also refuses a
// value with a lone carriage return.
bool containsLineBreak(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == 0x0A || u == 0x0D || u == 0x0B || u == 0x0C || u == 0x85 || u == 0x2028 || u == 0x2029;
    });
}

// Unlike `walk`, this goes one level deep and keeps comment lines as entries, since the result is
// for display and is not written back.
QList<Child> segmentChildren(const FrontmatterSegment &segment)
{
    QList<Child> result;
    QStringList content;
    for (qsizetype i = 1; i < segment.lines.size(); ++i) {
        if (!trimmed(segment.lines[i]).isEmpty())
            content.append(segment.lines[i]);
    }
    if (content.isEmpty())
        return result;
    if (!inlineValue(segment.lines.first()).isEmpty()) {
        // A block scalar: its lines, as indented as they are below the first one.
        const int width = indentWidth(content.first());
        // Only the first line's indentation is cut, so "  a" and "    b" come out as "a" and "  b"
        // and the relative indentation survives.
        for (const QString &line : std::as_const(content))
            result.append(Child{QString(), line.mid(std::min<qsizetype>(width, line.size())), false, {}});
        return result;
    }
    int m = indentWidth(content.first());
    for (const QString &line : std::as_const(content))
        m = std::min(m, indentWidth(line));
    for (const QString &line : std::as_const(content)) {
        if (indentWidth(line) == m) {
            const QString t = trimmed(line);
            const qsizetype colon = t.indexOf(QLatin1Char(':'));
            // A list item stays whole even with a colon in it: "- name: x" is one entry without a
            // key.
            if (colon < 0 || t.startsWith(u"- "))
                result.append(Child{QString(), t, false, {}});
            else
                result.append(Child{t.left(colon), trimmed(QStringView(t).mid(colon + 1)), false, {}});
        } else if (!result.isEmpty()) {
            // Deeper lines go to the entry above them. The check for an empty result is needed
            // because `last()` must not be called on an empty list.
            result.last().details.append(line.mid(m));
            result.last().hasDeeperContent = true;
        }
    }
    return result;
}

std::optional<QList<NestedLeaf>> segmentNestedLeaves(const FrontmatterSegment &segment)
{
    // The start can be 0 because the line numbers are dropped below.
    const auto leaves = segmentLeaves(segment, 0);
    if (!leaves)
        return std::nullopt;
    QList<NestedLeaf> plain;
    plain.reserve(leaves->size());
    for (const LocatedLeaf &leaf : *leaves)
        plain.append(leaf.leaf);
    return plain;
}

// A key the flat values can represent gives an empty list, even when it has list items below it.
QList<Child> children(const QString &key, const std::optional<QString> &raw)
{
    const auto inner = innerLines(raw);
    if (!inner || !unrepresentableKeys(raw).contains(key))
        return {};
    for (const FrontmatterSegment &segment : segments(*inner)) {
        if (segment.key && *segment.key == key)
            return segmentChildren(segment);
    }
    return {};
}

QHash<QString, QList<Child>> childrenByKey(const std::optional<QString> &raw)
{
    QHash<QString, QList<Child>> result;
    const auto inner = innerLines(raw);
    if (!inner)
        return result;
    const QSet<QString> unrepresentable = unrepresentableKeys(raw);
    for (const FrontmatterSegment &segment : segments(*inner)) {
        // The first segment of a key wins; one without children is still entered, as an empty
        // list, and so also shuts out later ones.
        if (segment.key && unrepresentable.contains(*segment.key) && !result.contains(*segment.key))
            result.insert(*segment.key, segmentChildren(segment));
    }
    return result;
}

QHash<QString, QList<NestedLeaf>> nestedLeavesByKey(const std::optional<QString> &raw)
{
    QHash<QString, QList<NestedLeaf>> result;
    const auto inner = innerLines(raw);
    if (!inner)
        return result;
    QSet<QString> seen;
    qsizetype start = 1;
    for (const FrontmatterSegment &segment : segments(*inner)) {
        // Only the first segment of a key counts, as for `nestedLeaves`.
        if (segment.key && !seen.contains(*segment.key)) {
            // Marked as seen before its leaves are read, so a first segment without a map still
            // keeps a later one from being used.
            seen.insert(*segment.key);
            if (const auto leaves = segmentLeaves(segment, start)) {
                QList<NestedLeaf> plain;
                plain.reserve(leaves->size());
                for (const LocatedLeaf &leaf : *leaves)
                    plain.append(leaf.leaf);
                result.insert(*segment.key, std::move(plain));
            }
        }
        start += segment.lines.size();
    }
    return result;
}

QList<NestedLeaf> nestedLeaves(const QString &key, const std::optional<QString> &raw)
{
    QList<NestedLeaf> leaves;
    if (const auto found = located(key, raw)) {
        for (const LocatedLeaf &leaf : found->leaves)
            leaves.append(leaf.leaf);
    }
    return leaves;
}

// Every refusal comes back as absent before anything is changed. A path needs two names, the
// top-level key and at least one below it.
std::optional<QString> settingNestedValue(const QString &value, const QStringList &path, const std::optional<QString> &raw)
{
    if (path.size() < 2 || containsLineBreak(value))
        return std::nullopt;
    const auto found = located(path.first(), raw);
    if (!found)
        return std::nullopt;
    const LocatedLeaf *leaf = findLeaf(*found, path);
    if (!leaf || !leaf->leaf.isEditable)
        return std::nullopt;
    // Returning the block as it stands keeps its spacing and quotes; setting an empty value over
    // '' leaves the quotes in place.
    if (leaf->leaf.value == value)
        return *raw;
    QStringList lines = found->blockLines;
    const QString &line = lines[leaf->line];
    const auto colon = nestedKeyColon(line);
    if (!colon)
        return std::nullopt;
    // The indentation, key and colon are kept and the rest of the line is replaced: in "  name:
    // Ann" the colon is at 6, so the first 7 characters stay and "Bob" gives "  name: Bob". An
    // empty value leaves no trailing space.
    lines[leaf->line] = line.left(*colon + 1) + (value.isEmpty() ? QString() : QLatin1Char(' ') + value);
    return lines.join(QLatin1Char('\n'));
}

// Works on read-only leaves too, as whole lines go. Parent keys stay, even when their last leaf is
// removed.
std::optional<QString> removingNested(const QStringList &path, const std::optional<QString> &raw)
{
    if (path.size() < 2)
        return std::nullopt;
    const auto found = located(path.first(), raw);
    if (!found)
        return std::nullopt;
    const LocatedLeaf *leaf = findLeaf(*found, path);
    if (!leaf)
        return std::nullopt;
    QStringList lines = found->blockLines;
    const qsizetype first = leaf->line;
    const int width = indentWidth(lines[first]);
    qsizetype last = first;
    for (qsizetype i = first + 1; i < lines.size() - 1; ++i) {
        if (trimmed(lines[i]).isEmpty())
            continue;
        if (indentWidth(lines[i]) <= width)
            break;
        last = i;
    }
    lines.remove(first, last - first + 1);
    return lines.join(QLatin1Char('\n'));
}

} // namespace FrontmatterCodec
